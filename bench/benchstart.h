#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <cstring>

// The common start of every benchmark program: "--help" (or "-h") prints the usage text and
// tells the caller to stop; otherwise the program is set to run without a display.
inline bool benchStart(int argc, char **argv, const char *usage)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return false;
        }
    }
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    return true;
}
