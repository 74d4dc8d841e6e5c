// What common/ may include, checked like the back-edges beside it: it has to build, or their
// failing would prove nothing.
#include "common/Failure.h"
