#pragma once

#include <ctime>

// A file's access and modification times, in the order futimens takes them.
struct FileTimes {
    timespec accessed{};
    timespec modified{};
};
