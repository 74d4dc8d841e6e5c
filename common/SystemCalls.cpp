/*
 * Creates a file under a fresh random name inside a folder descriptor, drawing again while the
 * name is taken.
 */
#include "common/SystemCalls.h"

#include "common/Paths.h"
#include "common/RandomName.h"

int createExclusively(int folderFd, const std::function<QString(const QString& randomPart)>& nameFor, mode_t mode, QString* name,
                      const std::function<QString()>& randomPart)
{
    // A hundred names in the way means something else is wrong; give up with EEXIST then.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A new random part is drawn on each attempt. O_EXCL turns an existing name into EEXIST,
        // the only error that leads to another try. Any other error returns at once with openat's
        // errno.
        const QString candidate = nameFor(randomPart ? randomPart() : randomNamePart());
        const int fd = retryOnInterrupt([&] {
            return ::openat(folderFd, Paths::nativePath(candidate).constData(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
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
