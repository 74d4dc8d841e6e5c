#pragma once

#include <sys/stat.h>
#include <sys/types.h>

// Which file a path led to and what it held: the same device and inode, size and modification
// time mean it is still the file that was looked at then, not one written over it or put in its
// place since.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static FileIdentity of(const struct stat& info) { return {info.st_dev, info.st_ino, info.st_size, info.st_mtim}; }

    friend bool operator==(const FileIdentity& a, const FileIdentity& b)
    {
        return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec
            && a.modified.tv_nsec == b.modified.tv_nsec;
    }
};
