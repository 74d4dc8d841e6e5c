// A back-edge past the include roots, from here to the repository's convert/: the compiler finds
// it, the include check may not let it pass.
#include "../../../convert/SourceResult.h"
