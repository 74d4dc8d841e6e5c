// Widget code in the core: common/ may not include common/ui/.
#include "common/ui/QtDialogs.h"
