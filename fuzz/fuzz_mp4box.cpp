// The MP4 box reader on any bytes: it decides whether a file under an output name is a whole
// MP4 that a run may leave alone, so any file a user has there is its input.
#include "FuzzInput.h"
#include "convert/Mp4Check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzInput input;
    const int fd = input.descriptor(data, size);
    const Mp4Check::Mp4State state = Mp4Check::stateOf(fd);
    if ((size == 0) != (state == Mp4Check::Mp4State::Empty))
        std::abort();
    requireSaneDuration(Mp4Check::durationUs(fd));
    Mp4Check::mediaIsThere(fd);
    return 0;
}
