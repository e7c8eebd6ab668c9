#pragma once

// What the cloud backup tests share: a collection on disk with pictures, made through the
// engine, and a way to read a whole folder tree for comparison.

#include "cdatafile.h"
#include "skcollectionbuilder.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPainter>

namespace CloudFixture {

// Every file below a folder, as relative path -> content.
inline QMap<QString, QByteArray> tree(const QString &root)
{
    QMap<QString, QByteArray> files;
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files.insert(QDir(root).relativeFilePath(path), f.readAll());
    }
    return files;
}

inline QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes folder/<base>.zfk with `items` items, `pictures` JPEG pictures in the image folder
// folder/<base>, and one file in its "custom-files" sub-folder. Returns the collection path.
inline QString writeCollection(const QString &folder,
                               const QString &base,
                               const QString &name,
                               const QString &idText,
                               int items,
                               int pictures)
{
    QDir().mkpath(folder + QStringLiteral("/") + base + QStringLiteral("/custom-files"));
    CDataFile file(nullptr, nullptr);
    SkCollectionBuilder builder(&file);
    builder.defaultTemplate(name);
    file.idText = idText;
    for (int i = 0; i < items; ++i) {
        CDataFile::slinedata *item = builder.addItem();
        builder.set(item, QStringLiteral("title"), QStringLiteral("Book %1").arg(i));
        if (i < pictures)
            builder.set(item,
                        QStringLiteral("images"),
                        QStringList {QStringLiteral("%1:cover").arg(i + 1)});
    }
    for (int i = 0; i < pictures; ++i) {
        QImage image(48, 64, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 37) % 360, 200, 230));
        QPainter painter(&image);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
        painter.end();
        image.save(folder + QStringLiteral("/%1/img%2.jpg").arg(base).arg(i + 1, 8, 16, QLatin1Char('0')),
                   "JPG");
    }
    QFile custom(folder + QStringLiteral("/") + base + QStringLiteral("/custom-files/notes.txt"));
    custom.open(QIODevice::WriteOnly);
    custom.write("notes of " + name.toUtf8());
    custom.close();
    const QString path = folder + QStringLiteral("/") + base + QStringLiteral(".zfk");
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write(SkCollectionBuilder::save(file));
    return path;
}

} // namespace CloudFixture
