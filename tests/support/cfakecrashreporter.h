#pragma once

#include "ccrashreporter.h"

#include <QList>

// Crash reporter double: records installs and uninstalls; can be told to fail.
class CFakeCrashReporter : public CCrashReporter
{
public:
    bool install(const Settings &settings) override
    {
        installs.append(settings);
        installed = !failInstall;
        return installed;
    }
    void uninstall() override
    {
        ++uninstalls;
        installed = false;
    }
    bool isInstalled() const override { return installed; }
    QString lastError() const override
    {
        return failInstall ? QStringLiteral("install refused by the test") : QString();
    }

    QList<Settings> installs;
    int uninstalls = 0;
    bool installed = false;
    bool failInstall = false;
};
