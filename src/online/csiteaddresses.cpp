#include "csiteaddresses.h"

#include <QStringList>

namespace {

QString origin(const QUrl &url)
{
    QString text = url.scheme().toLower() + QStringLiteral("://") + url.host().toLower();
    if (url.port() != -1)
        text += QLatin1Char(':') + QString::number(url.port());
    return text;
}

QMap<QString, QString> &addresses()
{
    static QMap<QString, QString> table = [] {
        QMap<QString, QString> result;
        const QStringList pairs = qEnvironmentVariable("SHELFKEEP_SITE_ADDRESSES")
                                          .split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (const QString &pair : pairs) {
            const int cut = pair.indexOf(QLatin1Char('='));
            if (cut > 0)
                result.insert(origin(QUrl(pair.left(cut).trimmed())), pair.mid(cut + 1).trimmed());
        }
        return result;
    }();
    return table;
}

} // namespace

void CSiteAddresses::setAddress(const QString &site, const QString &address)
{
    const QString key = origin(QUrl(site));
    if (address.isEmpty())
        addresses().remove(key);
    else
        addresses().insert(key, address);
}

void CSiteAddresses::clear()
{
    addresses().clear();
}

QMap<QString, QString> CSiteAddresses::table()
{
    return addresses();
}

QUrl CSiteAddresses::resolve(const QUrl &url)
{
    const auto found = addresses().constFind(origin(url));
    if (found == addresses().constEnd())
        return url;
    const QUrl base(found.value());
    QUrl result(url);
    result.setScheme(base.scheme());
    result.setHost(base.host());
    result.setPort(base.port());
    // A base with a path puts the site below it.
    QString prefix = base.path(QUrl::FullyEncoded);
    if (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    if (!prefix.isEmpty())
        result.setPath(prefix + url.path(QUrl::FullyEncoded), QUrl::TolerantMode);
    return result;
}
