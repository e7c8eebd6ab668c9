#pragma once

#include <QString>

// Steps of the program's start that come before the main window.
namespace Startup {
// The per-user data folder: the platform's application data location, without a trailing
// "BooksFolioShelfkeepPRO" folder name.
QString dataFolder();
// Shows the agreement when the data folder holds no settings file yet. True when the start may
// go on: a settings file exists, or the user pressed "Accept".
//
// For tests that drive the real program, the environment variable SHELFKEEP_TEST_AGREEMENT
// ("accept", "reject" or "close") answers the shown agreement through its own buttons or its
// window's close request.
bool agreementAccepted(const QString &dataFolder);
} // namespace Startup
