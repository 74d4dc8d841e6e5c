#include "filelist/Samples.h"

namespace Samples {

void RecordSampleFiles()
{
    // Recording arrives with the file list's sample support.
}

} // namespace Samples
