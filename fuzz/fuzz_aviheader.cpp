// The AVI header reader on any bytes: what a source declares is read from every file a user
// lists, whatever it holds.
#include "FuzzInput.h"
#include "convert/AviHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzInput input;
    const int fd = input.descriptor(data, size);
    const AviHeader::Declaration declaration = AviHeader::read(fd);
    requireSaneDuration(declaration.durationUs);
    if (declaration.heldBytes != 0 && declaration.heldBytes != int64_t(size))
        std::abort();
    if (declaration.declaredBytes < 0)
        std::abort();
    requireSaneDuration(AviHeader::picturesEndUs(fd));
    return 0;
}
