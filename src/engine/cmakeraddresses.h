#pragma once

#include <QString>

// The maker's web pages and mail address that the program hands to the desktop: the web site
// with its manual, welcome and change-log pages, and the support mail address. They live here
// and nowhere else. The environment variables SHELFKEEP_MAKER_SITE (the web site, ending with
// "/") and SHELFKEEP_SUPPORT_MAIL override them for a run; tests may set them directly.
class CMakerAddresses
{
public:
    static QString webSite();
    static QString manualPage();
    static QString firstRunPage();
    static QString changeLogPage();
    static QString supportAddress();

    static void setWebSite(const QString &address);
    static void setSupportAddress(const QString &address);
};
