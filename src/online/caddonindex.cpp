#include "caddonindex.h"

#include "cparserdata.h"

#include <QBuffer>

namespace {

QString indexText(QByteArray body)
{
    body.replace('\0', QByteArray());
    return QString::fromLatin1(body);
}

} // namespace

bool CAddOnIndex::readPackageIndex(const QByteArray &body, Package *package)
{
    const QString first = indexText(body).split(QStringLiteral("[n]")).value(0);
    const QStringList fields = first.split(QStringLiteral("[,]"));
    if (fields.size() < 4 || !isPlainFileName(fields.at(3)))
        return false;
    if (package)
        *package = {fields.at(1), fields.at(2), fields.at(3)};
    return true;
}

QList<CAddOnIndex::Template> CAddOnIndex::readTemplateIndex(const QByteArray &body,
                                                            QStringList *refused)
{
    QList<Template> result;
    const QStringList entries = indexText(body).split(QStringLiteral("[#]"));
    for (const QString &entry : entries) {
        if (entry.trimmed().isEmpty())
            continue;
        const QStringList fields = entry.split(QStringLiteral("[,]"));
        Template item;
        item.fileName = fields.at(0);
        item.name = item.fileName.left(item.fileName.size() - 5);
        bool usable = item.fileName.endsWith(QLatin1String(".html")) && isPlainFileName(item.name)
                      && isPlainFileName(item.fileName);
        if (fields.size() > 1) {
            for (const QString &resource : fields.at(1).split(QStringLiteral("[|]"))) {
                if (resource.isEmpty())
                    continue;
                usable = usable && isPlainFileName(resource);
                item.resources.append(resource);
            }
        }
        if (usable)
            result.append(item);
        else if (refused)
            refused->append(item.fileName);
    }
    return result;
}

bool CAddOnIndex::isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name.size() > 200 || name.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
            || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return name.trimmed() == name;
}

int CAddOnIndex::compareVersions(const QString &a, const QString &b)
{
    const QStringList left = a.trimmed().split(QLatin1Char('.'));
    const QStringList right = b.trimmed().split(QLatin1Char('.'));
    const int count = qMax(left.size(), right.size());
    for (int i = 0; i < count; ++i) {
        const QString x = left.value(i, QStringLiteral("0"));
        const QString y = right.value(i, QStringLiteral("0"));
        bool xNumber = false;
        bool yNumber = false;
        const qulonglong xValue = x.toULongLong(&xNumber);
        const qulonglong yValue = y.toULongLong(&yNumber);
        if (xNumber && yNumber) {
            if (xValue != yValue)
                return xValue < yValue ? -1 : 1;
            continue;
        }
        const int text = QString::compare(x, y);
        if (text != 0)
            return text < 0 ? -1 : 1;
    }
    return 0;
}

bool CAddOnIndex::isReadablePackage(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return false;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    CParserData::read(&buffer, &ok);
    return ok;
}
