#pragma once

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

// The readers take a descriptor, as the program gives them its open files: each input becomes the
// whole content of one file in memory, reused from one input to the next.
class FuzzInput {
public:
    int descriptor(const uint8_t* data, size_t size)
    {
        if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0)
            std::abort();
        for (size_t done = 0; done < size;) {
            const ssize_t wrote = ::pwrite(m_fd, data + done, size - done, off_t(done));
            if (wrote <= 0)
                std::abort();
            done += size_t(wrote);
        }
        return m_fd;
    }

private:
    int m_fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
};

// A reader's figure that its callers subtract and compare: never below zero, and no longer than
// a century, so no arithmetic on it can overflow.
template <typename Optional>
void requireSaneDuration(const Optional& us)
{
    constexpr int64_t kCenturyUs = int64_t(100) * 366 * 24 * 3600 * 1'000'000;
    if (us && (*us < 0 || *us > kCenturyUs))
        std::abort();
}
