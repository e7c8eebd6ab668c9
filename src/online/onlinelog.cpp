/*
 * Defines the lookup's log category, which lets warnings and worse through.
 */
#include "onlinelog.h"

Q_LOGGING_CATEGORY(lcOnline, "shelfkeep.online", QtWarningMsg)
