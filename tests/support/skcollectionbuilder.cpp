#include "skcollectionbuilder.h"

#include "cdefaulttemplate.h"

#include <QBuffer>
#include <QDataStream>
#include <QPointF>

SkCollectionBuilder::SkCollectionBuilder(CDataFile *file)
    : file(file)
{ }

static void markOpen(CDataFile *file)
{
    file->folder = QStringLiteral("/fixture");
    file->fileName = QStringLiteral("fixture.zfk");
}

SkCollectionBuilder &SkCollectionBuilder::defaultTemplate(const QString &name)
{
    CDefaultTemplate::build(file, name, QImage(), QString());
    markOpen(file);
    return *this;
}

SkCollectionBuilder &SkCollectionBuilder::emptyTemplate(const QString &name)
{
    file->clear();
    file->name = name;
    file->idText = QStringLiteral("f1");
    if (file->defaultRecord)
        file->initRecord(file->defaultRecord);
    markOpen(file);
    return *this;
}

int SkCollectionBuilder::addField(int type, const QString &key, const QStringList &values, int flags)
{
    CDataFile::sfielddata field;
    field.type = type;
    field.key = key;
    field.title = key;
    field.values = values.toVector();
    field.flags = flags;
    file->fields.append(field);
    if (file->defaultRecord)
        file->defaultRecord->values.append(file->newValue(type));
    return file->fields.size() - 1;
}

CDataFile::slinedata *SkCollectionBuilder::addItem()
{
    auto *item = new CDataFile::slinedata;
    file->initRecord(item);
    if (file->defaultRecord)
        file->copyRecord(file->defaultRecord->values, item->values);
    file->records.append(item);
    return item;
}

void SkCollectionBuilder::set(CDataFile::slinedata *item, const QString &key, const QVariant &value)
{
    const int index = file->findFieldByKey(key);
    Q_ASSERT(index >= 0 && index < item->values.size());
    void *target = item->values[index];
    switch (CDataFile::valueKind(file->fields.at(index).type)) {
    case CDataFile::VK_DOUBLE:
        *static_cast<double *>(target) = value.toDouble();
        break;
    case CDataFile::VK_FORMULA:
        static_cast<CDataFile::sformulavalue *>(target)->number = value.toDouble();
        break;
    case CDataFile::VK_INT:
        *static_cast<int *>(target) = value.toInt();
        break;
    case CDataFile::VK_TEXT:
        *static_cast<QString *>(target) = value.toString();
        break;
    case CDataFile::VK_AUTHORS:
        *static_cast<QStringList *>(target) = value.toStringList();
        break;
    case CDataFile::VK_TAGS: {
        auto *tags = static_cast<QList<int> *>(target);
        tags->clear();
        for (const QVariant &tag : value.toList())
            tags->append(tag.toInt());
        break;
    }
    case CDataFile::VK_LOCATION: {
        const QPointF point = value.toPointF();
        auto *location = static_cast<CDataFile::slocationvalue *>(target);
        location->latitude = point.x();
        location->longitude = point.y();
        break;
    }
    case CDataFile::VK_IMAGELIST: {
        auto *images = static_cast<CDataFile::ImageList *>(target);
        images->clear();
        for (const QString &entry : value.toStringList()) {
            CImageItem image;
            image.id = entry.section(QLatin1Char(':'), 0, 0).toInt();
            image.caption = entry.section(QLatin1Char(':'), 1);
            images->append(image);
        }
        break;
    }
    default:
        break;
    }
}

QByteArray SkCollectionBuilder::save(CDataFile &file, bool structureOnly)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QDataStream stream(&buffer);
    file.save(stream, QString(), QStringLiteral("fixture.zfk"), structureOnly, true);
    return bytes;
}

int SkCollectionBuilder::load(CDataFile &file, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream stream(&buffer);
    return file.load(stream,
                     QStringLiteral("/fixture/"),
                     QStringLiteral("/fixture/fixture.zfk"),
                     nullptr);
}
