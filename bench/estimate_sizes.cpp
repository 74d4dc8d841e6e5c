// Prints the MP4 size the program expects for each file before converting it, for
// scripts/measure_size_estimate.sh, which sets it beside the size of the real MP4:
//   estimate_sizes QUALITY FILE...   one "BYTES<TAB>FILE" line per file
#include "convert/SizeEstimate.h"

#include <QString>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: estimate_sizes QUALITY FILE...\n");
        return 2;
    }
    const int quality = QString::fromLocal8Bit(argv[1]).toInt();
    for (int i = 2; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        std::printf("%lld\t%s\n", static_cast<long long>(SizeEstimate::mp4Bytes(SizeEstimate::read(path), quality)), argv[i]);
    }
    return 0;
}
