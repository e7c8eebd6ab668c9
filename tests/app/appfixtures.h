#pragma once

#include "cappsettings.h"
#include "cdatafile.h"
#include "skcollectionbuilder.h"

#include <QFile>
#include <QString>

#include <functional>

// Writes a collection file with the default book template, `items` items and, when given, a
// password; `adjust` changes the collection before it is written. Returns the path.
inline QString writeCollectionFile(const QString &path,
                                   const QString &name,
                                   int items,
                                   const QString &password = QString(),
                                   const std::function<void(CDataFile &)> &adjust = nullptr)
{
    CDataFile file(nullptr, nullptr);
    SkCollectionBuilder builder(&file);
    builder.defaultTemplate(name);
    for (int i = 0; i < items; ++i)
        builder.set(builder.addItem(), QStringLiteral("title"), QStringLiteral("Book %1").arg(i));
    if (!password.isEmpty())
        file.setPassword(password);
    if (adjust)
        adjust(file);
    QFile out(path);
    if (out.open(QIODevice::WriteOnly))
        out.write(SkCollectionBuilder::save(file));
    return path;
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
