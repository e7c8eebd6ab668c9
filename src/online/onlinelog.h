#pragma once

#include <QLoggingCategory>

// Developer output of the online lookup (script errors, addresses, records read). Off unless
// enabled, e.g. QT_LOGGING_RULES="shelfkeep.online.debug=true": replies and page texts are
// not for the user's log.
Q_DECLARE_LOGGING_CATEGORY(lcOnline)
