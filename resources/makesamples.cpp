// Makes the sample collection at build time from the table in sampleclassics.h, through the
// collection engine itself: the standard book template, a person for every author, the items
// with their values, and a cover for every item drawn here and stored in the collection's
// picture folder by the image store. The start-up copies the samples folder into the user's
// documents folder on the first start.
#include "cdatafile.h"
#include "cdefaulttemplate.h"
#include "cstorage.h"
#include "sampleclassics.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QSaveFile>

#include <cstdio>

namespace {

// Problems met while filling the collection are counted here instead of ending the run, so one
// build can report several. A count above 0 makes main remove the collection folder and return 1.
int failures = 0;

void fail(const QString &text)
{
    std::fprintf(stderr, "makesamples: %s\n", qPrintable(text));
    ++failures;
}

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// The first number goes above bit 15, the second into bits 8 to 15 and the third into bits 0 to 7,
// so {1900, 5, 3} becomes 124518400 + 1280 + 3 = 124519683. The second and third must stay below
// 256, or they would run into the number above them.
int packDate(const int date[3])
{
    return (date[0] << 16) | (date[1] << 8) | date[2];
}

QFont serif(int pixels, bool bold)
{
    QFont font(QStringLiteral("Liberation Serif"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The largest font, from `largest` down, at which the text fits the box with word wrapping.
QFont fittedFont(const QString &text, const QRect &box, int largest, bool bold)
{
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    // From 46 this tries 46, 44 and so on down to 14. The width is tested as well as the height
    // because word wrapping cannot break a single long word.
    for (int pixels = largest; pixels > 12; pixels -= 2) {
        const QFont font = serif(pixels, bold);
        const QRect needed = QFontMetrics(font).boundingRect(box, flags, text);
        if (needed.width() <= box.width() && needed.height() <= box.height())
            return font;
    }
    // The smallest size is returned without measuring, so a very long text may still be larger
    // than the box.
    return serif(12, bold);
}

// A plain typographic cover: the book's colour, a gold frame, the title, an ornament, the
// author and the year of the first edition.
QImage paintCover(const SampleClassics::Book &book)
{
    const int w = 400;
    const int h = 600;
    // A new QImage holds undefined pixels; the background below covers the whole picture, so no
    // separate fill is needed.
    QImage image(w, h, QImage::Format_RGB32);
    const QColor colour(QLatin1String(book.colour));
    const QColor gold(226, 203, 142);
    const QColor paper(248, 243, 228);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient background(0, 0, 0, h);
    background.setColorAt(0, colour.lighter(118));
    background.setColorAt(1, colour.darker(135));
    painter.fillRect(image.rect(), background);
    // The spine's shadow on the left.
    QLinearGradient spine(0, 0, 22, 0);
    spine.setColorAt(0, QColor(0, 0, 0, 90));
    spine.setColorAt(1, QColor(0, 0, 0, 0));
    // The shadow fades out at x = 22, before the outer frame begins, so the gold lines keep an
    // even colour.
    painter.fillRect(QRect(0, 0, 22, h), spine);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(gold, 3));
    painter.drawRect(QRectF(26, 26, w - 52, h - 52));
    painter.setPen(QPen(gold, 1));
    painter.drawRect(QRectF(34, 34, w - 68, h - 68));

    const QString title = utf8(book.title);
    // With w = 400 the box is 288 wide and leaves 56 on both sides, inside the inner frame. It
    // ends at y = 330, above the ornament at 368; the author box starts below that at 396.
    const QRect titleBox(56, 80, w - 112, 250);
    painter.setPen(paper);
    painter.setFont(fittedFont(title, titleBox, 46, true));
    painter.drawText(titleBox, Qt::AlignCenter | Qt::TextWordWrap, title);

    // Ornament: two rules and a diamond.
    const qreal y = 368;
    painter.setPen(QPen(gold, 2));
    // The rules run from 110 to 184 and from 216 to 290. The diamond reaches 8 to either side of x
    // = 200, which leaves a gap of 8 between it and each rule.
    painter.drawLine(QPointF(110, y), QPointF(w / 2.0 - 16, y));
    painter.drawLine(QPointF(w / 2.0 + 16, y), QPointF(w - 110, y));
    painter.setBrush(gold);
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygonF({QPointF(w / 2.0, y - 8),
                                   QPointF(w / 2.0 + 8, y),
                                   QPointF(w / 2.0, y + 8),
                                   QPointF(w / 2.0 - 8, y)}));

    // The table separates several authors with a bar, so "A|B" is painted as "A, B". addBook
    // splits the same text at the bar to get the single names.
    const QString author = utf8(book.authors).replace(QLatin1Char('|'), QStringLiteral(", "));
    const QRect authorBox(56, 396, w - 112, 90);
    painter.setPen(gold);
    QFont authorFont = fittedFont(author.toUpper(), authorBox, 24, false);
    authorFont.setLetterSpacing(QFont::PercentageSpacing, 108);
    painter.setFont(authorFont);
    painter.drawText(authorBox, Qt::AlignCenter | Qt::TextWordWrap, author.toUpper());

    painter.setPen(paper);
    painter.setFont(serif(18, false));
    painter.drawText(QRect(56, h - 110, w - 112, 40), Qt::AlignCenter, QString::number(book.year));
    painter.end();
    return image;
}

// Fills a collection that already has its template fields and default record. addAuthors has to
// run before addBook, which reports any author it cannot find among the persons. The file and the
// storage are only borrowed and must outlive this object.
class SampleMaker
{
public:
    SampleMaker(CDataFile *file, CStorage *storage)
        : file(file)
        , storage(storage)
    { }

    void addAuthors()
    {
        for (const SampleClassics::Author &entry : SampleClassics::authors) {
            const QString name = utf8(entry.name);
            file->resolveAuthor(name);
            // The lookup gives the entry inside file->persons, so the assignments below change the
            // stored person and not a copy.
            CPersonData *person = findPerson(name);
            if (!person) {
                fail(QStringLiteral("no person made for %1").arg(name));
                continue;
            }
            person->born = packDate(entry.born);
            person->died = packDate(entry.died);
            person->gender = entry.gender;
            person->country = utf8(entry.country);
        }
    }

    void addBook(const SampleClassics::Book &book, int number)
    {
        auto *item = new CDataFile::slinedata;
        // The record needs a value slot for each field before anything can be set: value() reports
        // a missing slot as a failure. The defaults are copied first, so fields not named below
        // keep them.
        file->initRecord(item);
        file->copyRecord(file->defaultRecord->values, item->values);
        file->records.append(item);
        // Ids as the program gives them: never 0, different for every item.
        item->uniqueId = Q_UINT64_C(0x436c617373000000) + quint64(number);

        text(item, "title", utf8(book.title));
        text(item, "publ", utf8(book.publisher));
        text(item, "date", QString::number(book.year));
        text(item, "id", utf8(book.isbn));
        listed(item, "format", QStringLiteral("Hardcover"));
        listed(item, "lang", utf8(book.language));
        listed(item, "country", utf8(book.country));
        text(item, "plot", utf8(book.plot));
        tags(item, "genre", utf8(book.genres).split(QLatin1Char('|')));
        tags(item, "subj", {QStringLiteral("Fiction"), QStringLiteral("Literature")});

        QStringList names;
        for (const QString &name : utf8(book.authors).split(QLatin1Char('|'))) {
            // This test has to come before resolveAuthor. addAuthors relies on that call to
            // provide a person, so testing afterwards could hide a name that is missing from the
            // author table.
            if (!findPerson(name))
                fail(QStringLiteral("%1: author %2 is not in the author table")
                             .arg(book.title, name));
            names << file->resolveAuthor(name);
        }
        if (void *target = value(item, "authors"))
            *static_cast<QStringList *>(target) = names;

        const CImageItem cover = storage->addImage(paintCover(book),
                                                   utf8(SampleClassics::coverCaption));
        if (cover.id < 0)
            fail(QStringLiteral("%1: cover not stored").arg(book.title));
        if (auto *images = static_cast<CDataFile::ImageList *>(value(item, "images")))
            *images = {cover};
    }

private:
    // The name must match exactly as first name, one space and last name. The result is null if no
    // person matches, and the first one wins if several do.
    CPersonData *findPerson(const QString &name)
    {
        for (CPersonData &person : file->persons) {
            if (person.firstName + QLatin1Char(' ') + person.lastName == name)
                return &person;
        }
        return nullptr;
    }

    // Values are untyped pointers, so the caller must cast to the type that the field really
    // holds: QString, QStringList, QList<int> or ImageList. A null result has already been
    // reported, and callers only need to skip the assignment.
    void *value(CDataFile::slinedata *item, const char *key)
    {
        const int index = file->findFieldByKey(QLatin1String(key));
        if (index < 0 || index >= item->values.size() || !item->values.at(index)) {
            fail(QStringLiteral("the template has no field %1").arg(QLatin1String(key)));
            return nullptr;
        }
        return item->values[index];
    }

    void text(CDataFile::slinedata *item, const char *key, const QString &text)
    {
        if (void *target = value(item, key))
            *static_cast<QString *>(target) = text;
    }

    // A category value that must be one of the field's own list, so that the sample's values
    // group with what the user picks later.
    void listed(CDataFile::slinedata *item, const char *key, const QString &text)
    {
        const int index = file->findFieldByKey(QLatin1String(key));
        // An unknown key skips this test, because text() below reports it through value(); that
        // gives one message instead of two. An unlisted text is still stored, but the counted
        // failure discards the collection at the end.
        if (index >= 0 && !file->fields.at(index).values.contains(text))
            fail(QStringLiteral("%1 is not a value of %2").arg(text, QLatin1String(key)));
        this->text(item, key, text);
    }

    void tags(CDataFile::slinedata *item, const char *key, const QStringList &names)
    {
        const int index = file->findFieldByKey(QLatin1String(key));
        // Tags are stored as positions in the field's value list, not as texts. With the values A,
        // B, C the names {C, A} give {2, 0}. A list that is not null also proves that index is not
        // negative, so the loop may use it.
        auto *list = static_cast<QList<int> *>(value(item, key));
        if (!list)
            return;
        // Drops the tags that came with the copy of the default record.
        list->clear();
        for (const QString &name : names) {
            const int tag = file->fields.at(index).values.indexOf(name);
            if (tag < 0)
                fail(QStringLiteral("%1 is not a value of %2").arg(name, QLatin1String(key)));
            else
                list->append(tag);
        }
    }

    CDataFile *file;
    CStorage *storage;
};

} // namespace

int main(int argc, char *argv[])
{
    // Fonts and text painting in Qt need the application object, so it comes before everything
    // else.
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: makesamples <samples folder> <program pictures folder>\n");
        return 2;
    }
    // Without fonts every title would be painted as nothing at all.
    if (QFontDatabase().families().isEmpty()) {
        std::fprintf(stderr, "makesamples: no fonts installed\n");
        return 1;
    }
    const QString samplesFolder = QString::fromLocal8Bit(argv[1]);
    const QString imagesFolder = QString::fromLocal8Bit(argv[2]);
    const QString base = utf8(SampleClassics::baseName);
    // The collection sits in a folder of its own name, as new collections do.
    const QString wrapper = samplesFolder + QLatin1Char('/') + base + QStringLiteral(".zfk");
    // With the base name Books and the folder out, the collection file is out/Books.zfk/Books.zfk
    // and its pictures go to out/Books.zfk/Books/.
    const QString path = wrapper + QLatin1Char('/') + base + QStringLiteral(".zfk");
    // The old folder goes first, so that pictures from an earlier build cannot remain beside the
    // new ones.
    if (!CDataFile::removeDirRecursive(wrapper) || !QDir().mkpath(wrapper)) {
        std::fprintf(stderr, "makesamples: cannot make %s\n", qPrintable(wrapper));
        return 1;
    }

    CStorage::settings storageSettings;
    storageSettings.imageFolder = wrapper + QLatin1Char('/') + base + QLatin1Char('/');
    CStorage storage(nullptr, storageSettings);
    CDataFile file(&storage, nullptr);
    // The template must be in place before the books are added, since addBook finds its fields by
    // key.
    CDefaultTemplate::build(&file, utf8(SampleClassics::collectionName), QImage(), imagesFolder);
    if (file.icon.isNull())
        fail(QStringLiteral("no collection icon in %1").arg(imagesFolder));
    // A fixed id rather than a random one: every build ships the same collection.
    file.idText = QStringLiteral("c1a5");
    file.rowHeight = 64;

    SampleMaker maker(&file, &storage);
    maker.addAuthors();
    int number = 0;
    for (const SampleClassics::Book &book : SampleClassics::books)
        maker.addBook(book, ++number);

    // QSaveFile writes to a temporary file and puts it at the final path only on commit. The
    // stream status is tested first, so after a write error commit is not called and no partial
    // collection file appears.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        fail(QStringLiteral("cannot write %1").arg(path));
    } else {
        QDataStream stream(&out);
        file.save(stream, wrapper + QLatin1Char('/'), path, false, true);
        if (stream.status() != QDataStream::Ok || !out.commit())
            fail(QStringLiteral("cannot write %1").arg(path));
    }
    // The pictures were stored while the books were added, so the whole folder is removed, not
    // just the collection file.
    if (failures)
        CDataFile::removeDirRecursive(wrapper);
    return failures == 0 ? 0 : 1;
}
