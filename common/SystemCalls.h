#pragma once

#include "common/UniqueFd.h"

#include <QString>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/types.h>

// Repeats a system call that a signal interrupted (-1 with EINTR) until it gives a real answer.
template <typename Call>
auto retryOnInterrupt(Call&& call)
{
    for (;;) {
        const auto result = call();
        if (!(result < 0 && errno == EINTR))
            return result;
    }
}

// Creates a file under a name of its own in the folder folderFd stands for (AT_FDCWD for a full
// path): nameFor turns a random part into the name, and while that name is taken another part is
// drawn. A name in the way is never opened, even when it is a link. The file is open for reading
// and writing with close-on-exec. Returns the descriptor, with the name chosen in *name; -1 with
// errno set when it cannot be created. randomPart draws the varying part (randomNamePart unless
// given; tests put names in the way with their own).
int createExclusively(int folderFd, const std::function<QString(const QString& randomPart)>& nameFor, mode_t mode, QString* name,
                      const std::function<QString()>& randomPart = {});
