#pragma once

#include <QString>

// Writes a report when the program crashes. Installed after the main window is shown and
// uninstalled when the event loop has ended.
class CCrashReporter
{
public:
    struct Settings
    {
        QString applicationName;
        QString version;
        // Where reports would be delivered. Ours is a setting so that it can be changed in
        // one place; the Linux reporter keeps its reports on this computer.
        QString uploadAddress;
        // Folder that receives the local reports.
        QString reportFolder;
    };

    // The program's values: its name, the version text and the report folder below the
    // per-user data folder.
    static Settings defaultSettings();
    // "5.12.11", built from the three version numbers.
    static QString versionText();
    static QString defaultUploadAddress();

    virtual ~CCrashReporter() = default;

    // False when the reporter could not be installed (lastError() says why); the program
    // then runs without crash reports.
    virtual bool install(const Settings &settings) = 0;
    virtual void uninstall() = 0;
    virtual bool isInstalled() const = 0;
    virtual QString lastError() const = 0;
};
