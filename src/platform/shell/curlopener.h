#pragma once

#include <QString>
#include <QUrl>

// Hands web pages, mail links, folders and files to the desktop (browser, mail program,
// file manager, the file's own application). Everything goes through QDesktopServices, so
// a test catches the requests with QDesktopServices::setUrlHandler.
class CUrlOpener
{
public:
    // A web address (http or https), parsed tolerantly.
    static bool openWebPage(const QString &address);
    // A complete "mailto:" link with its subject and body, parsed tolerantly.
    static bool openMailLink(const QString &link);
    // A local folder or file, by path; a relative path is taken from the working folder.
    static bool openFolder(const QString &path);
    static bool openFile(const QString &path);

    static bool open(const QUrl &url);
};
