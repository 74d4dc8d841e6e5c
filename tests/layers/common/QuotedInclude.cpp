// A back-edge: common/ may not build on convert/. The test "layers" expects it not to build.
#include "convert/SourceResult.h"
