#include "common/SystemCalls.h"

#include "common/MainPaths.h"
#include "common/RandomName.h"

int CreateExclusively(int folderFd, const std::function<QString(const QString& randomPart)>& nameFor, mode_t mode, QString* name,
                      const std::function<QString()>& randomPart)
{
    // A hundred names in the way means something else is wrong; give up with EEXIST then.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = nameFor(randomPart ? randomPart() : RandomNamePart());
        const int fd = RetryOnInterrupt([&] {
            return ::openat(folderFd, Main::NativePath(candidate).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            mode);
        });
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}
