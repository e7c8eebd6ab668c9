#pragma once

#include <QByteArray>
#include <QtGlobal>

// The update service's answer: "latest version in hexadecimal;…", at least two fields split
// at ";". The version packs major, minor and patch into one byte each (0x050C0B is 5.12.11).
class CUpdateAnswer
{
public:
    // The version of this program.
    static constexpr quint32 builtInVersion = 0x050C0B;

    enum Outcome {
        // Not an answer this program can read (too few fields, no version number in it):
        // the check could not be made.
        Unreadable,
        UpToDate,
        NewerVersion
    };

    static Outcome read(const QByteArray &body, quint32 *latest = nullptr);
};
