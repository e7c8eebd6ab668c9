#pragma once

#include <QByteArray>
#include <QFile>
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

// A field of /proc/self/status in kB ("VmRSS:" resident now, "VmHWM:" its peak); 0 when not
// found.
inline qint64 benchStatusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// The peak resident size starts again from the current size.
inline void benchResetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
