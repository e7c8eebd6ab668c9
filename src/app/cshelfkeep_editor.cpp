// The central widget's item commands.
#include "cshelfkeep.h"
