#include "chandovermessage.h"

#include "cstreamformat.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>

QByteArray CHandOverMessage::encode(const QStringList &arguments)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    CStreamFormat::apply(out);
    out << arguments;
    return payload;
}

QStringList CHandOverMessage::decode(const QByteArray &payload)
{
    QStringList list;
    QDataStream in(payload);
    CStreamFormat::apply(in);
    quint32 count = 0;
    in >> count;
    // Every string costs at least its 4-byte length, so the loop ends with the payload
    // whatever the count claims.
    for (quint32 i = 0; i < count && CStreamFormat::ok(in) && !in.atEnd(); ++i) {
        quint32 bytes = 0;
        in >> bytes;
        if (!CStreamFormat::ok(in))
            break;
        if (bytes == 0xFFFFFFFFu) {
            list.append(QString());
            continue;
        }
        if (bytes % 2 != 0 || !CStreamFormat::countFits(in, bytes, 1))
            break;
        QString text(int(bytes / 2), Qt::Uninitialized);
        if (in.readRawData(reinterpret_cast<char *>(text.data()), int(bytes)) != int(bytes))
            break;
        qFromBigEndian<quint16>(text.constData(), text.size(), text.data());
        list.append(text);
    }
    return list;
}

QStringList CHandOverMessage::resolveArguments(const QStringList &arguments,
                                               const QString &workingFolder)
{
    QStringList resolved = arguments;
    if (resolved.size() >= 2 && isCollectionPath(resolved.at(1)))
        resolved[1] = QFileInfo(QDir(workingFolder), resolved.at(1)).absoluteFilePath();
    return resolved;
}

bool CHandOverMessage::isCollectionPath(const QString &argument)
{
    return argument.endsWith(QLatin1String(".zfk"), Qt::CaseSensitive);
}

QString CHandOverMessage::requestedCollection(const QStringList &arguments)
{
    if (arguments.size() < 2 || !isCollectionPath(arguments.at(1)))
        return QString();
    // A relative path means nothing here: it was relative to the sender's working folder,
    // which the receiver does not know.
    if (QDir::isRelativePath(arguments.at(1)))
        return QString();
    return arguments.at(1);
}

bool CHandOverMessage::isOpenableCollection(const QString &path)
{
    if (path.size() > maxPathLength || !isCollectionPath(path))
        return false;
    const QFileInfo info(path);
    // isFile() follows links and is true for regular files only.
    return info.exists() && info.isFile();
}
