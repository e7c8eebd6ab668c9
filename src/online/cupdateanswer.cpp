/*
 * Checks the form of the first field of an update answer, converts it and compares it with the
 * built-in version.
 */
#include "cupdateanswer.h"

#include <QString>
#include <QStringList>

CUpdateAnswer::Outcome CUpdateAnswer::read(const QByteArray &body, quint32 *latest)
{
    const QStringList fields = QString::fromLatin1(body).split(QLatin1Char(';'));
    if (fields.size() < 2)
        return Unreadable;
    const QString field = fields.at(0).trimmed();
    // At most three bytes, hexadecimal digits only (toUInt would also take "0x" and signs).
    if (field.isEmpty() || field.size() > 6)
        return Unreadable;
    for (const QChar c : field) {
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return Unreadable;
    }
    bool ok = false;
    const quint32 version = field.toUInt(&ok, 16);
    if (!ok)
        return Unreadable;
    // Reached after all checks, so the caller's value stays untouched when the answer is
    // Unreadable.
    if (latest)
        *latest = version;
    // Major stands in the highest byte, so plain number order is version order: 0x050C0C is newer
    // than 0x050C0B.
    return version > builtInVersion ? NewerVersion : UpToDate;
}
