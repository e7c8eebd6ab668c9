#pragma once

#include "cappsettings.h"
#include "cprogressdialog.h"
#include "cthemeresources.h"

#include <memory>

// A settings object that owns a real theme, built on the pictures staged beside the test.
inline std::unique_ptr<CAppSettings> makeUiSettings(double scale = 1.0)
{
    static const bool installed = [] {
        CThemeResources::install();
        CProgressDialog::install();
        return true;
    }();
    Q_UNUSED(installed);
    std::unique_ptr<CAppSettings> settings(new CAppSettings);
    settings->uiScale = scale;
    return settings;
}
