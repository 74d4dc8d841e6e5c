// Writes the folder tree the file-list benchmark walks: 10,000 folders (10, then 9 in each, then
// 110 in each of those) with 10 empty files apiece, 3 of them AVI files in varying letter case.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kNames[] = {"clip.avi",   "CAPTURE.AVI",  "Holiday.Avi", "notes.txt",     "clip.mp4",
                              "poster.jpg", "clip.avi.bak", "clip.avix",   "subtitles.srt", "info.nfo"};

bool makeFolderWithFiles(const std::string& folder, int index)
{
    if (::mkdir(folder.c_str(), 0755) != 0)
        return false;
    for (const char* name : kNames) {
        const std::string path = folder + "/" + std::to_string(index) + "-" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

int fail(const std::string& folder)
{
    std::perror(folder.c_str());
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s EMPTY-FOLDER\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    ::mkdir(root.c_str(), 0755); // an existing empty folder is fine too
    int folders = 0;
    for (int a = 0; a < 10; ++a) {
        const std::string levelA = root + "/Season " + std::to_string(a);
        if (!makeFolderWithFiles(levelA, folders++))
            return fail(levelA);
        for (int b = 0; b < 9; ++b) {
            const std::string levelB = levelA + "/Disc " + std::to_string(b);
            if (!makeFolderWithFiles(levelB, folders++))
                return fail(levelB);
            for (int c = 0; c < 110; ++c) {
                const std::string levelC = levelB + "/Take " + std::to_string(c);
                if (!makeFolderWithFiles(levelC, folders++))
                    return fail(levelC);
            }
        }
    }
    std::printf("%d folders, %d files\n", folders, folders * 10);
    return 0;
}
