#include "curlopener.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {
bool openChecked(const QString &text, std::initializer_list<const char *> schemes)
{
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid())
        return false;
    for (const char *scheme : schemes) {
        if (url.scheme().compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0)
            return CUrlOpener::open(url);
    }
    return false;
}

bool openLocal(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Never "file://" + path: names with '#', '%' or '?' would lose their tail.
    return CUrlOpener::open(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}
} // namespace

bool CUrlOpener::openWebPage(const QString &address)
{
    return openChecked(address, {"http", "https"});
}

bool CUrlOpener::openMailLink(const QString &link)
{
    return openChecked(link, {"mailto"});
}

bool CUrlOpener::openFolder(const QString &path)
{
    return openLocal(path);
}

bool CUrlOpener::openFile(const QString &path)
{
    return openLocal(path);
}

bool CUrlOpener::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
