#pragma once

#include "ccrashreporter.h"

// Crash reports on Linux: handlers for the fatal signals write a small text file (program,
// version, signal, fault address, process id, time and a backtrace) into the report folder,
// then let the signal take its usual course. Nothing is uploaded and no screenshot is taken:
// a signal handler cannot safely talk to the window system.
//
// Signal handlers belong to the process, so at most one reporter is installed at a time.
class CLinuxCrashReporter : public CCrashReporter
{
public:
    CLinuxCrashReporter() = default;
    ~CLinuxCrashReporter() override;
    CLinuxCrashReporter(const CLinuxCrashReporter &) = delete;
    CLinuxCrashReporter &operator=(const CLinuxCrashReporter &) = delete;

    bool install(const Settings &settings) override;
    void uninstall() override;
    bool isInstalled() const override { return installed; }
    QString lastError() const override { return error; }

private:
    bool installed = false;
    QString error;
};
