// Starts a program with pidfd_open refused to it, as kernels before 5.3 and some container
// profiles refuse it: `without_pidfd PROGRAM ARGUMENTS...`. The program keeps this process's id.
#include "RefusedPidfd.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: without_pidfd PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    if (!refusePidfdForGood()) {
        std::perror("without_pidfd: seccomp");
        return 127;
    }
    ::execv(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
