// Naming many same-named sources: a whole archive of camera cards brings thousands of
// "MVI_0001". Prints the time to name 10,000 and 100,000 of them and the ratio of the two, which
// is about 10 when naming is linear. Goal: 100,000 in about a second.
#include "convert/OutputNames.h"

#include <QElapsedTimer>
#include <cstdio>

namespace {

double secondsToName(int count)
{
    QElapsedTimer clock;
    clock.start();
    OutputNames names;
    for (int i = 0; i < count; ++i)
        names.claim(QStringLiteral("/out/clip.mp4"));
    return double(clock.nsecsElapsed()) / 1e9;
}

} // namespace

int main()
{
    const double small = secondsToName(10'000);
    const double large = secondsToName(100'000);
    std::printf(
        "naming same-named sources: 10,000 in %.3f s, 100,000 in %.3f s (goal about 1 s), ratio %.1f (linear: about 10)\n", small,
        large, large / small);
    return 0;
}
