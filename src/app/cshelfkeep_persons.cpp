// The central widget's authors manager commands.
#include "cshelfkeep.h"
