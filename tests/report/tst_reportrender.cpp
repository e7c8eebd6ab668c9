/*
 * Builds a small collection of five books, puts report elements on pages and checks what binding,
 * painting and walking those pages produce. A binding test places elements on a sReportPage, sets
 * recordIndex and calls bindRecord() before it reads or paints them. Painting usually goes through
 * renderPage(), whose image is then probed at chosen pixels, decoded as a barcode or saved to the
 * output folder. The walk tests use CReportPageRun instead, which hands out pages one at a time
 * with their record already set. The test functions share one Fixture, so the record numbers in
 * their tables are positions in books.
 */
#include "cdatafile.h"
#include "creportpagerun.h"
#include "creportpe.h"
#include "cstorage.h"
#include "reportfixtures.h"
#include "seditorpictures.h"
#include "skcollectionbuilder.h"
#include "sktestenv.h"
#include "sreportitem.h"
#include "sreportpage.h"
#include "sreportrenderflags.h"
#include "zbarreader.h"

#include <QPainter>
#include <QTemporaryDir>

#include <memory>

using namespace ReportFixture;

namespace {

struct Book
{
    const char *title;
    const char *isbn;
    const char *author;
    double price;
    QColor cover;
};

// The order and the number of books are part of the tests: record 1 must be Middlemarch, record 3
// costs 7.25, record 4 has the ISBN ending in 4088, and 5 is the first index past the end. Add or
// move an entry and those expected values have to change with it.
const Book books[] = {
        {"The Time Machine", "9780141439976", "H. G. Wells", 8.99, QColor(70, 110, 160)},
        {"Middlemarch", "9780141439549", "George Eliot", 12.5, QColor(160, 80, 60)},
        {"Moby-Dick", "9780142437247", "Herman Melville", 15.0, QColor(40, 120, 90)},
        {"Persuasion", "9780141439686", "Jane Austen", 7.25, QColor(180, 150, 60)},
        {"The Moonstone", "9780140434088", "Wilkie Collins", 10.0, QColor(110, 70, 140)},
};

// A book collection of five items with prices, ISBNs and two cover pictures each, its
// pictures in a scratch image store.
struct Fixture
{
    // Members are destroyed in reverse order: the data file goes first, then the storage it was
    // given, and last the folder that holds the pictures on disk. Keep this order of declaration.
    QTemporaryDir folder;
    std::unique_ptr<CStorage> storage;
    std::unique_ptr<CDataFile> file;

    // Makes the folders, then the storage, then the file, because each step takes what the one
    // before it made. The builder then fills the file through the raw pointer, which the fixture
    // goes on owning.
    Fixture()
    {
        CStorage::settings settings;
        settings.imageFolder = folder.path() + QStringLiteral("/images/");
        settings.cacheFolder = folder.path() + QStringLiteral("/cache/");
        QDir().mkpath(settings.imageFolder);
        QDir().mkpath(settings.cacheFolder);
        storage.reset(new CStorage(nullptr, settings));
        file.reset(new CDataFile(storage.get(), nullptr));
        SkCollectionBuilder builder(file.get());
        builder.defaultTemplate(QStringLiteral("Classics"));
        // The symbol and position chosen here lie behind the "$7.25" that binding() expects for
        // the price of record 3.
        file->currencySymbol = QStringLiteral("$");
        file->currencyPosition = 1;
        file->fields[file->findFieldByKey("price")].flags |= 1;
        for (const Book &book : books) {
            CDataFile::slinedata *item = builder.addItem();
            builder.set(item, "title", QString::fromUtf8(book.title));
            builder.set(item, "id", QString::fromLatin1(book.isbn));
            builder.set(item, "authors", QStringList {QString::fromUtf8(book.author)});
            builder.set(item, "price", book.price);
            QStringList images;
            for (int i = 0; i < 2; ++i) {
                QImage cover(300, 450, QImage::Format_RGB32);
                // The second cover is a lighter shade of the first, so the two pictures of a book
                // can be told apart in the saved images.
                cover.fill(i == 0 ? book.cover : book.cover.lighter(150));
                QPainter p(&cover);
                p.setPen(QPen(Qt::white, 8));
                p.drawRect(20, 20, 260, 410);
                p.setFont(QFont(QStringLiteral("DejaVu Serif"), 20, QFont::Bold));
                p.drawText(QRect(30, 60, 240, 300), Qt::AlignCenter | Qt::TextWordWrap,
                           QString::fromUtf8(book.title));
                // Ends painting before the image goes to the store, so that the drawing is
                // complete and no painter is still active on it.
                p.end();
                const CImageItem stored = storage->addImage(cover, QString());
                // An entry joins the stored picture's id and a title with a colon, the titles
                // being "cover 1" and "cover 2". fieldImageIndex() later compares an element's
                // imageId with the ids that came from these entries.
                images << QStringLiteral("%1:cover %2").arg(stored.id).arg(i + 1);
            }
            builder.set(item, "images", images);
        }
    }
};

// Paints a page into an image of the given size, with the whole image as the target. The caller
// binds records beforehand where a test needs them. Where page and image have the same size,
// element coordinates are also pixel coordinates, and several tests rely on that.
QImage renderPage(sReportPage *page, const sReportRenderFlags &flags, const QSize &size,
                  const sEditorPictures *pictures = nullptr)
{
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has undefined contents. The white fill gives the tests a known colour for
    // pixels that the page leaves unpainted.
    image.fill(Qt::white);
    QPainter painter(&image);
    page->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), &flags, pictures, true);
    painter.end();
    return image;
}

QImage solid(int w, int h, const QColor &colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

// Binding an item into a page and painting pages: the binding table, picture elements,
// fitting into a target, barcodes read back, the output walk and a sample report.
class TestReportRender : public QObject
{
    Q_OBJECT

    Fixture fixture;

private slots:
    // Rows whose expected text is "typed" are those where binding must leave the element alone,
    // since binding() puts that text in first.
    void binding_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("expected");
        const int c = sReportItem::ITEM_CAPTION;
        const int f = sReportItem::ITEM_FIELD;
        QTest::newRow("page number") << c << "#pagenumber" << 1 << "3";
        QTest::newRow("collection name") << c << "#dbname" << 1 << "Classics";
        QTest::newRow("typed text stays") << c << "#text" << 1 << "typed";
        QTest::newRow("field title") << c << "publ" << 1 << "Publisher";
        QTest::newRow("date") << c << "#date" << 1
                              << QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
        QTest::newRow("field value") << f << "title" << 1 << "Middlemarch";
        QTest::newRow("currency value") << f << "price" << 3 << "$7.25";
        QTest::newRow("barcode value") << int(sReportItem::ITEM_BARCODE) << "id" << 4
                                       << "9780140434088";
        QTest::newRow("unknown key stays") << f << "nothing" << 1 << "typed";
        QTest::newRow("negative record binds nothing") << f << "title" << -1 << "typed";
        // The five records have the indexes 0 to 4, so 5 tests the first one out of range.
        QTest::newRow("record past the list binds nothing") << f << "title" << 5 << "typed";
    }
    // Binds one element and compares its text. The record and page number are set before
    // bindRecord(), because that call turns them into text: with pageNumber 3 the "#pagenumber"
    // caption becomes "3".
    void binding()
    {
        QFETCH(int, kind);
        QFETCH(QString, key);
        QFETCH(int, record);
        QFETCH(QString, expected);
        sReportPage page(nullptr, fixture.file.get());
        sReportItem *element = place(&page, kind, key, QRectF(0, 0, 100, 30));
        // A known text beforehand shows the difference between an element that was not bound and
        // one that was bound to an empty value.
        element->setText("typed");
        page.recordIndex = record;
        page.pageNumber = 3;
        page.bindRecord();
        QCOMPARE(element->text, expected);
    }

    void fieldImageIndex_data()
    {
        // The picture column is a position in the item's image list, or -1 when the element must
        // end up with no picture.
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("picture");
        QTest::newRow("first") << "images" << 0 << 0;
        QTest::newRow("second") << "images" << 1 << 1;
        QTest::newRow("past the list") << "images" << 2 << -1;
        QTest::newRow("negative") << "images" << -1 << -1;
        QTest::newRow("not an image list") << "title" << 0 << -1;
        QTest::newRow("no such field") << "none" << 0 << -1;
    }
    void fieldImageIndex()
    {
        QFETCH(QString, key);
        QFETCH(int, index);
        QFETCH(int, picture);
        sReportPage page(nullptr, fixture.file.get());
        sReportItem *element = place(&page, sReportItem::ITEM_FIELD_IMAGE, key, QRectF(0, 0, 100, 100));
        element->index = index;
        // A leftover id that binding has to replace in both outcomes: by the id of the chosen
        // picture, or by -1 when there is none. Without it, an element that binding never touched
        // could pass for one without a picture.
        element->imageId = 12345;
        page.recordIndex = 2;
        page.bindRecord();
        const CDataFile *file = fixture.file.get();
        // The stored value has no static type that tells what it holds. The cast to ImageList fits
        // only because the index comes from the "images" field.
        const auto *list = static_cast<const CDataFile::ImageList *>(
                file->records.at(2)->values.at(file->findFieldByKey("images")));
        QCOMPARE(element->imageId, picture < 0 ? -1 : list->at(picture).id);
    }

    // Record pictures: all side by side with 1-pixel gaps, or the N-th clamped to the last.
    void recordPictures_data()
    {
        QTest::addColumn<int>("number");
        // Holds the top left corner of the red, green and blue picture in the painted page; (-1,
        // -1) marks a picture whose place is not checked. In the first row each x is the one
        // before plus 10 pixels of picture and 1 of gap: 1, 12, 23. The tops follow from the
        // height of 22: (22 - 10) / 2 = 6 for red and blue, (22 - 20) / 2 = 1 for green.
        QTest::addColumn<QList<QPoint>>("redGreenBlue");
        // Red 10 x 10, green 10 x 20, blue 10 x 10: combined 35 x 22, smaller ones centred.
        QTest::newRow("all") << 0 << QList<QPoint> {{1, 6}, {12, 1}, {23, 6}};
        QTest::newRow("second") << 2 << QList<QPoint> {{-1, -1}, {0, 0}, {-1, -1}};
        // Numbers count from 1, as 0 stands for all pictures. The 5 is therefore brought down to
        // 3, which is the blue one.
        QTest::newRow("five of three is the third") << 5 << QList<QPoint> {{-1, -1}, {-1, -1}, {0, 0}};
    }
    void recordPictures()
    {
        QFETCH(int, number);
        QFETCH(QList<QPoint>, redGreenBlue);
        sReportPage page(nullptr, fixture.file.get());
        // The page is as large as the image painted below, so the scale is 1 and the expected
        // points can be read as pixels.
        page.setSize(QSizeF(200, 200));
        sReportItem *element = place(&page, sReportItem::ITEM_RECORD_PICTURES, "thumb", QRectF(0, 0, 100, 100));
        element->pictureMode = 0;
        element->pictureNumber = number;
        page.setRecordPictures({solid(10, 10, Qt::red), solid(10, 20, Qt::green), solid(10, 10, Qt::blue)});
        page.recordIndex = 0;
        page.bindRecord();
        QCOMPARE(element->recordIndex, 0);
        // Compares addresses: the element points at the page's own list and holds no copy. It
        // therefore depends on that page and on which of its lists is in use.
        QCOMPARE(element->recordPictures, &page.recordPictures);
        sReportRenderFlags flags(fixture.file.get());
        flags.dataMode = true;
        const QImage image = renderPage(&page, flags, QSize(200, 200));
        const QColor colours[3] = {Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < 3; ++i) {
            const QPoint at = redGreenBlue.at(i);
            if (at.x() < 0)
                continue;
            QCOMPARE(image.pixelColor(at), colours[i]);
            // Nine further right and down is the last pixel of a 10 x 10 picture, so the two
            // probes together check its place and its size. For the taller green picture the
            // second probe lies about halfway down.
            QCOMPARE(image.pixelColor(at + QPoint(9, 9)), colours[i]);
        }
        // Red covers the columns 1 to 10 and green starts at 12, which leaves 11 as the gap. With
        // a single picture, columns 0 to 9 are covered and 10 is the first one past it.
        if (number == 0)
            QCOMPARE(image.pixelColor(11, 10), QColor(Qt::white)); // the gap
        else
            QCOMPARE(image.pixelColor(10, 5), QColor(Qt::white)); // one picture only

        // Without record pictures the placeholders are bound; a key that is no Icon field
        // unbinds.
        page.clearRecordPictures();
        // Changing the page's pictures or an element's key is followed by another bindRecord(),
        // and the element is looked at only after that call.
        page.bindRecord();
        QCOMPARE(element->recordPictures, &page.placeholderPictures);
        element->key = "title";
        page.bindRecord();
        QCOMPARE(element->recordIndex, -1);
    }

    // Checks how a long text is shortened before it is laid out in a card: the result is a
    // beginning of the text whose length follows from the element's size and the font. A large
    // element keeps the whole text, and a short text survives even in an element of 1 x 1.
    void cardModeCutsLongTexts()
    {
        const QFont font(QStringLiteral("DejaVu Sans"), 10);
        const QString text(5000, QLatin1Char('w'));
        const QString small = sReportItem::cardModeText(text, font, QSizeF(60, 30));
        QVERIFY(small.size() > 200);
        QVERIFY(small.size() < 400);
        QVERIFY(text.startsWith(small));
        QCOMPARE(sReportItem::cardModeText(text, font, QSizeF(2000, 2000)), text);
        // Even when no dot fits, the 200 extra characters remain allowed, so five letters are
        // returned as they are.
        QCOMPARE(sReportItem::cardModeText("short", font, QSizeF(1, 1)), QString("short"));
        // As many dots as fit on a line times the lines plus one, and 200 more.
        const QFontMetrics metrics(font);
        const int n = (60 / metrics.horizontalAdvance('.')) * (30 / metrics.height() + 1);
        QCOMPARE(small.size(), n + 200);
    }

    // A card shows the lines of a long title that its element has room for, each whole: no
    // line is cut through its letters at the element's bottom.
    // A 400 x 300 page holding one title field, drawn with the item's values as a data page
    // or a card.
    static QImage renderTitleField(const QString &text, const QRect &inside, int alignment, bool card,
                                   bool bold = false)
    {
        // Although it stands among the private slots, Qt Test does not run this function as a
        // test, because it takes parameters. The page has no data file and nothing is bound, so
        // the text set below is what gets painted.
        sReportPage page(nullptr, nullptr);
        page.setSize(QSizeF(400, 300));
        sReportItem *element = place(&page, sReportItem::ITEM_FIELD, "title", inside);
        element->setText(text);
        element->alignment = alignment;
        element->font = QFont(QStringLiteral("DejaVu Sans"), 14);
        element->font.setBold(bold);
        sReportRenderFlags flags(nullptr);
        // Data mode is what makes the element paint its value; the card flag then chooses between
        // the two looks that the tests compare.
        flags.dataMode = true;
        flags.cardMode = card;
        return renderPage(&page, flags, QSize(400, 300));
    }

    void cardLinesShowWhole_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("alignment");
        // The alignments are values of Qt's flags: 1 is left and 4 is horizontally centred.
        QTest::newRow("room for one line and a half") << 30 << 1;
        QTest::newRow("room for two lines and a bit, centred") << 52 << 4;
    }
    void cardLinesShowWhole()
    {
        QFETCH(int, height);
        QFETCH(int, alignment);
        const QRect inside(100, 100, 200, height);
        const QImage image = renderTitleField(
            "The Voyage of the Dawn Treader and Other Tales of Far Islands", inside, alignment, true);
        // Saved before the checks, so that the picture is there to look at when one of them fails.
        image.save(SkTest::outputPath("reports") + QStringLiteral("/card-lines-%1.png").arg(height));
        // Tells whether a row of the element has any ink. The limit of 160 also catches the grey
        // edges of smoothed letters, which matters here because a line cut at the bottom may leave
        // only faint traces.
        auto inkInRow = [&](int y) {
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (qGray(image.pixel(x, y)) < 160)
                    return true;
            return false;
        };
        // Makes sure that a line was drawn at all; an empty element would otherwise pass the two
        // checks below.
        QVERIFY(inkInRow(inside.top() + 8));
        // The last two rows of the element are the gap under the last whole line.
        QVERIFY(!inkInRow(inside.bottom()));
        // QRect::bottom() is the last row inside the rectangle: with top 100 and height 30 it is
        // 129. The rows tested are thus 129 and 128.
        QVERIFY(!inkInRow(inside.bottom() - 1));
    }

    // Field values in the data and card looks, plain or with markup, show inside their
    // element and nowhere else.
    void fieldTextStaysInItsElement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("card");
        QTest::addColumn<int>("alignment");
        // 2000 characters, far more than an element of 200 x 80 can show, so the text would run
        // out at the bottom if it were not clipped or cut.
        const QString longText = QString("word ").repeated(400);
        QTest::newRow("plain") << "Middlemarch" << false << 1;
        QTest::newRow("plain, centred") << "Middlemarch" << false << 4;
        QTest::newRow("markup") << "<b>Middle</b> &amp; march" << false << 2;
        QTest::newRow("long plain text, card") << longText << true << 1;
        QTest::newRow("long markup, card") << "<i>" + longText + "</i>" << true << 4;
    }
    // Paints one field and counts the dark pixels inside and outside its rectangle. The count
    // inside must not be near zero, since a blank page would also have nothing outside.
    void fieldTextStaysInItsElement()
    {
        QFETCH(QString, text);
        QFETCH(bool, card);
        QFETCH(int, alignment);
        const QRect inside(100, 100, 200, 80);
        const QImage image = renderTitleField(text, inside, alignment, card);
        // Turns the row's name into a file name by replacing each run of other characters with one
        // dash: "plain, centred" becomes "field-plain-centred.png".
        image.save(SkTest::outputPath("reports") + "/field-" + QString(QTest::currentDataTag()).replace(QRegularExpression("[^a-z]+"), "-") + ".png");
        int dark = 0, outside = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    if (inside.contains(x, y))
                        ++dark;
                    else
                        ++outside;
                }
            }
        }
        QVERIFY(dark > 50);
        QCOMPARE(outside, 0);
        // A text taller than its element shows its beginning: ink right at the top.
        if (card) {
            bool inkAtTop = false;
            // Looks for ink over the full width a few rows below the top edge, since the exact
            // place of the letters depends on the font and the alignment.
            for (int x = inside.left(); x <= inside.right(); ++x)
                inkAtTop = inkAtTop || qGray(image.pixel(x, inside.top() + 4)) < 128;
            QVERIFY(inkAtTop);
        }
        // No markup shows as text: "<b>" would widen the line.
        if (text.startsWith("<b>")) {
            // The reference is the same words without markup, drawn in bold throughout. Both texts
            // are aligned right, so their right edges must agree to within 3 pixels, while tags
            // shown as text would push the left edge further left than in the reference.
            const QImage plain = renderTitleField("Middle & march", inside, alignment, card, true);
            // Finds the rightmost dark column, or 0 when there is no ink.
            auto inkRight = [](const QImage &im) {
                int right = 0;
                for (int y = 0; y < im.height(); ++y)
                    for (int x = 0; x < im.width(); ++x)
                        if (qGray(im.pixel(x, y)) < 128)
                            right = qMax(right, x);
                return right;
            };
            // Finds the leftmost dark column. It starts from the image width, so an image without
            // ink gives a value past the last column.
            auto inkLeft = [](const QImage &im) {
                int left = im.width();
                for (int y = 0; y < im.height(); ++y)
                    for (int x = 0; x < im.width(); ++x)
                        if (qGray(im.pixel(x, y)) < 128)
                            left = qMin(left, x);
                return left;
            };
            QVERIFY(qAbs(inkRight(image) - inkRight(plain)) <= 3);
            QVERIFY(inkLeft(image) > inkLeft(plain) - 3);
        }
    }

    // An A4 page into a 400 x 400 target: scale 400 / 1188, centred horizontally, whatever
    // the painter's transform was.
    void renderFitsAndCentres()
    {
        sReportPage page(nullptr, nullptr);
        page.pageBackground = {QColor(Qt::red), QImage(), 3};
        sReportRenderFlags flags(nullptr);
        QImage image(400, 400, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Moves and scales the painter on purpose. The target rectangle has to be taken in image
        // pixels, so the red page must land in the same place as with a fresh painter.
        painter.translate(150, 70);
        painter.scale(3, 3);
        page.render(&painter, QRectF(0, 0, 400, 400), &flags, nullptr, true);
        painter.end();
        const double s = 400.0 / 1188;
        // The page is 840 wide, which at this scale gives 282.83 pixels and leaves 117.17, half of
        // it on each side. The result is rounded to five decimals.
        const double dx = std::floor((400 - 840 * s) / 2 * 1e5 + 0.5) / 1e5; // 58.58586
        QCOMPARE(qRound(dx * 1000), 58586);
        // Gives left = 59 and right = 341. The probes keep a pixel or two away from the edges,
        // where a column is only partly covered: 57 and 343 must be white, 60 and 340 red.
        const int left = int(std::ceil(dx)), right = int(dx + 840 * s);
        QCOMPARE(image.pixelColor(left - 2, 200), QColor(Qt::white));
        // Red in the first and the last row shows that the height fills the target, so the page is
        // centred in the horizontal direction alone.
        QCOMPARE(image.pixelColor(left + 1, 0), QColor(Qt::red));
        QCOMPARE(image.pixelColor(left + 1, 399), QColor(Qt::red));
        QCOMPARE(image.pixelColor(right - 1, 200), QColor(Qt::red));
        QCOMPARE(image.pixelColor(right + 2, 200), QColor(Qt::white));
    }

    void gridNeedsBothSteps_data()
    {
        QTest::addColumn<double>("stepX");
        QTest::addColumn<double>("stepY");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("both above 1") << 20.0 << 20.0 << true;
        // A step of exactly 1 does not count as a grid. It also switches off the lines of the
        // other direction, although their step of 20 would do.
        QTest::newRow("x is 1") << 1.0 << 20.0 << false;
        QTest::newRow("y is 0") << 20.0 << 0.0 << false;
    }
    void gridNeedsBothSteps()
    {
        QFETCH(double, stepX);
        QFETCH(double, stepY);
        QFETCH(bool, drawn);
        sReportPage page(nullptr, nullptr);
        page.setSize(QSizeF(100, 100));
        sReportRenderFlags flags(nullptr);
        flags.gridStepX = stepX;
        flags.gridStepY = stepY;
        const QImage image = renderPage(&page, flags, QSize(100, 100));
        // The point (50, 20) lies on the horizontal line at y = 20 and between the vertical lines
        // at 40 and 60, so it is the horizontal line that colours it. The comparison yields a
        // bool, which lets one check serve the rows with and without a grid.
        QCOMPARE(image.pixelColor(50, 20) == QColor(222, 222, 222), drawn);
    }

    // A barcode element bound to the ISBN and a QR element bound to the title are read back.
    void barcodesDecodeToTheBoundValue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("record");
        QTest::newRow("EAN 13") << int(sReportItem::BARCODE_EAN13) << "id" << 0;
        QTest::newRow("QR Code") << int(sReportItem::BARCODE_QR) << "title" << 2;
        QTest::newRow("Code 128") << int(sReportItem::BARCODE_CODE128) << "title" << 3;
    }
    // Follows a value all the way: it is bound into the element, painted as a barcode, decoded
    // from the image and compared with the text that the file gives for the same field.
    void barcodesDecodeToTheBoundValue()
    {
        QFETCH(int, type);
        QFETCH(QString, key);
        QFETCH(int, record);
        sReportPage page(nullptr, fixture.file.get());
        page.setSize(QSizeF(400, 300));
        sReportItem *element = place(&page, sReportItem::ITEM_BARCODE, key, QRectF(20, 20, 360, 260));
        element->barcodeType = type;
        element->alignment = Qt::AlignHCenter;
        page.recordIndex = record;
        page.bindRecord();
        sReportRenderFlags flags(fixture.file.get());
        flags.dataMode = true;
        // Twice the page size in both directions, which gives the decoder bars and modules with
        // more pixels.
        const QImage image = renderPage(&page, flags, QSize(800, 600));
        image.save(SkTest::outputPath("reports") + QStringLiteral("/barcode-%1.png").arg(type));
        const CDataFile *file = fixture.file.get();
        const QString value = file->getValueText(file->records.at(record)->values,
                                                 file->findFieldByKey(key), true);
        QCOMPARE(element->text, value);
        const QList<QByteArray> found = zbarDecode(image, 40, type == sReportItem::BARCODE_QR);
        // Comparing with a list of one entry also fails when nothing was decoded or when more than
        // one symbol was found.
        QCOMPARE(found, QList<QByteArray> {value.toUtf8()});
    }

    void barcodePictures()
    {
        // A version-1 symbol: 21 modules, 10 pixels each.
        QCOMPARE(CReportPE::qrCodeImage("HELLO", Qt::black).size(), QSize(210, 210));
        // These types have no picture, and the caller gets a null image for them, so a caller has
        // to expect one.
        QVERIFY(CReportPE::barcodeImage(5, "12345", Qt::black).isNull());
        QVERIFY(CReportPE::barcodeImage(11, "12345", Qt::black).isNull());
        QVERIFY(CReportPE::barcodeImage(-1, "12345", Qt::black).isNull());

        // Alignment 0x84 (centre with vertical centring) places no picture.
        sReportPage page(nullptr, nullptr);
        page.setSize(QSizeF(300, 300));
        sReportItem *element = place(&page, sReportItem::ITEM_BARCODE, QString(), QRectF(0, 0, 300, 300));
        element->setText("HELLO");
        element->alignment = 0x84;
        sReportRenderFlags flags(nullptr);
        flags.dataMode = true;
        const QImage image = renderPage(&page, flags, QSize(300, 300));
        // Has the same size and format as the rendered image, because QImage's comparison takes
        // these into account along with the pixels.
        QImage white(300, 300, QImage::Format_ARGB32);
        white.fill(Qt::white);
        QCOMPARE(image, white);
        // The counterpart: the same element with a plain left alignment does leave marks, so the
        // white page above comes from the alignment and not from a missing text.
        element->alignment = Qt::AlignLeft;
        QVERIFY(renderPage(&page, flags, QSize(300, 300)) != white);
    }

    void previewFitsWithBorder()
    {
        sReportPage page(nullptr, nullptr);
        page.pageBackground = {QColor(Qt::green), QImage(), 3};
        page.updatePreview(true);
        QImage *preview = page.preview();
        QVERIFY(preview);
        // The page of 840 x 1188 is scaled to a height of 256, and 840 * 256 / 1188 = 181.01 gives
        // the width.
        QCOMPARE(preview->size(), QSize(181, 256));
        QCOMPARE(preview->pixelColor(0, 100), QColor(Qt::black));
        QCOMPARE(preview->pixelColor(180, 255), QColor(Qt::black));
        QCOMPARE(preview->pixelColor(90, 128), QColor(Qt::green));
        page.updatePreview(false);
        // Updating keeps the same image object and redraws it, so the pointer taken earlier shows
        // the new look: the black border is gone from the left edge.
        QCOMPARE(page.preview(), preview);
        QCOMPARE(preview->pixelColor(0, 100), QColor(Qt::green));
    }

    // Output pages and the items they take, as printing walks a report.
    void outputWalk_data()
    {
        // An expected page is written as name, colon and record index, so "p1:2" is the second
        // page of the group showing record 2.
        QTest::addColumn<QList<int>>("repeats");
        QTest::addColumn<QList<bool>>("withData");
        QTest::addColumn<int>("items");
        QTest::addColumn<QStringList>("pages");
        // A page without data elements shows the current item but does not use it up, which is why
        // p1 starts again at 0. The repeat count 0 on a page with data means going on until the
        // items are used up.
        QTest::newRow("no data, repeat 0: once, then on")
                << QList<int> {0, 0} << QList<bool> {false, true} << 3
                << QStringList {"p0:0", "p1:0", "p1:1", "p1:2"};
        // Page p0 uses records 0 to 2 and p1 takes record 3 once. Record 4 stays unused, because
        // the walk ends with the last page of the group.
        QTest::newRow("repeat 3 takes three items")
                << QList<int> {3, 1} << QList<bool> {true, true} << 5
                << QStringList {"p0:0", "p0:1", "p0:2", "p1:3"};
        // p1 needs no data, yet it is left out: p0 used both items, and the walk stops when none
        // is left.
        QTest::newRow("items run out: later pages are left out")
                << QList<int> {2, 0} << QList<bool> {true, false} << 2
                << QStringList {"p0:0", "p0:1"};
        QTest::newRow("no items: no pages") << QList<int> {0} << QList<bool> {false} << 0
                                            << QStringList {};
    }
    void outputWalk()
    {
        QFETCH(QList<int>, repeats);
        QFETCH(QList<bool>, withData);
        QFETCH(int, items);
        QFETCH(QStringList, pages);
        CReportPE report(fixture.file.get(), nullptr);
        QList<sReportPage *> group;
        for (int i = 0; i < repeats.size(); ++i) {
            // The report already comes with a page, which is used as the first one; just the
            // further pages are made here.
            sReportPage *page = i == 0 ? report.currentPage : new sReportPage(report.editorPictures, fixture.file.get());
            page->name = QStringLiteral("p%1").arg(i);
            page->repeatCount = repeats.at(i);
            place(page, withData.at(i) ? sReportItem::ITEM_FIELD : sReportItem::ITEM_CAPTION,
                  "title", QRectF(0, 0, 100, 20));
            group << page;
        }
        report.pageGroups = {group};
        QList<int> records;
        for (int i = 0; i < items; ++i)
            records << i;
        CReportPageRun run(&report, records);
        QStringList seen;
        while (sReportPage *page = run.next()) {
            // The page numbers count from 1. The new page is not yet in seen, hence the plus one.
            QCOMPARE(run.pageNumber(), seen.size() + 1);
            QCOMPARE(page->pageNumber, run.pageNumber());
            seen << QStringLiteral("%1:%2").arg(page->name).arg(page->recordIndex);
            // Ends the test if the walk should ever fail to stop; the rows above expect four pages
            // at most.
            QVERIFY(seen.size() < 100);
        }
        QCOMPARE(seen, pages);
        QVERIFY(!run.next());
    }

    // Blocks with orders 2, 0, 0 (a, b, c in page order) take items b, c, a; a block left
    // without an item is marked -1; a block without data elements takes none.
    void blocksTakeItemsInBlockOrder()
    {
        CReportPE report(fixture.file.get(), nullptr);
        auto *data = new sReportPage(report.editorPictures, fixture.file.get());
        auto *still = new sReportPage(report.editorPictures, fixture.file.get());
        report.blocks << data << still;
        place(data, sReportItem::ITEM_FIELD, "title", QRectF(0, 0, 100, 20));
        place(still, sReportItem::ITEM_TEXT, QString(), QRectF(0, 0, 100, 20));
        sReportPage *page = report.currentPage;
        page->repeatCount = 1;
        sReportItem *a = placeBlock(page, data, 2, QRectF(0, 0, 100, 50));
        sReportItem *b = placeBlock(page, data, 0, QRectF(0, 100, 100, 50));
        sReportItem *c = placeBlock(page, data, 0, QRectF(0, 200, 100, 50));
        sReportItem *d = placeBlock(page, still, 1, QRectF(0, 300, 100, 50));
        {
            // Five records, of which b takes 4, c takes 3 and a takes 2. Block d has no data
            // elements: it is given the first record, 4, and does not move the position on, which
            // therefore ends at 3.
            CReportPageRun run(&report, {4, 3, 2, 1, 0});
            QCOMPARE(run.next(), page);
            QCOMPARE(b->recordIndex, 4);
            QCOMPARE(c->recordIndex, 3);
            QCOMPARE(a->recordIndex, 2);
            QCOMPARE(d->recordIndex, 4);
            for (sReportItem *e : {a, b, c, d})
                QCOMPARE(e->index, 0);
            QCOMPARE(run.position(), 3);
            // The page's repeat count is 1, so there is no second page although two records are
            // left.
            QVERIFY(!run.next());
        }
        // With two records, b and c use them up and a gets none. The index of -1 is the mark for
        // that; its recordIndex holds the first record and does not mean that the block has an
        // item.
        CReportPageRun run(&report, {1, 0});
        QCOMPARE(run.next(), page);
        QCOMPARE(b->recordIndex, 1);
        QCOMPARE(c->recordIndex, 0);
        QCOMPARE(a->index, -1);
        QCOMPARE(a->recordIndex, 1);

        // Painting in data mode binds each block's own item into it.
        sReportRenderFlags flags(fixture.file.get());
        flags.dataMode = true;
        renderPage(page, flags, QSize(420, 594));
        // The blocks a, b and c share the one page data, so its element keeps the text of
        // whichever item was bound last. That is c's record 0, The Time Machine.
        QCOMPARE(data->items.first()->content->text, QString("The Time Machine"));
    }

    // A two-page report for the five books, rendered as printing renders it, for review.
    void sampleReport()
    {
        CDataFile *file = fixture.file.get();
        CReportPE report(file, nullptr);
        report.reportName = QStringLiteral("Book list");
        sReportPage *cover = report.currentPage;
        cover->name = QStringLiteral("Cover");
        // One repeat makes the cover take a single record, which leaves the other four for the
        // list.
        cover->repeatCount = 1;
        sReportItem *name = place(cover, sReportItem::ITEM_CAPTION, "#dbname", QRectF(60, 80, 720, 80));
        name->font = QFont(QStringLiteral("DejaVu Serif"), 40, QFont::Bold);
        name->alignment = Qt::AlignHCenter;
        name->boundCaption = true;
        sReportItem *first = place(cover, sReportItem::ITEM_FIELD, "title", QRectF(60, 200, 720, 60));
        first->font = QFont(QStringLiteral("DejaVu Sans"), 24);
        first->alignment = Qt::AlignHCenter;
        sReportItem *picture = place(cover, sReportItem::ITEM_FIELD_IMAGE, "images", QRectF(220, 300, 400, 600));
        picture->alignment = Qt::AlignHCenter;
        picture->frame = 1;
        sReportItem *qr = place(cover, sReportItem::ITEM_BARCODE, "title", QRectF(320, 960, 200, 160));
        qr->alignment = Qt::AlignHCenter;

        // A page used as a block: it is laid out once and put on the list page four times. Its
        // size of 760 x 200 is that of the rectangles that will hold it, so it is not scaled
        // there.
        auto *row = new sReportPage(report.editorPictures, file);
        row->name = QStringLiteral("Row");
        row->setSize(QSizeF(760, 200));
        report.blocks << row;
        // Index 1 picks the second, lighter cover, whereas the cover page shows the first.
        place(row, sReportItem::ITEM_FIELD_IMAGE, "images", QRectF(0, 0, 120, 190))->index = 1;
        sReportItem *t = place(row, sReportItem::ITEM_FIELD, "title", QRectF(130, 10, 420, 40));
        t->font = QFont(QStringLiteral("DejaVu Sans"), 16, QFont::Bold);
        place(row, sReportItem::ITEM_FIELD, "authors", QRectF(130, 60, 420, 40))->font = QFont(QStringLiteral("DejaVu Sans"), 13);
        place(row, sReportItem::ITEM_FIELD, "price", QRectF(130, 110, 200, 40))->font = QFont(QStringLiteral("DejaVu Sans"), 13);
        sReportItem *ean = place(row, sReportItem::ITEM_BARCODE, "id", QRectF(560, 20, 190, 150));
        ean->barcodeType = sReportItem::BARCODE_EAN13;
        ean->alignment = Qt::AlignRight;
        row->updatePreview(false);

        auto *list = new sReportPage(report.editorPictures, file);
        list->name = QStringLiteral("List");
        sReportItem *head = place(list, sReportItem::ITEM_CAPTION, "#text", QRectF(40, 30, 760, 50));
        head->freeText = true;
        head->setText(QStringLiteral("Books of the collection"));
        head->font = QFont(QStringLiteral("DejaVu Serif"), 22);
        // The loop variable is also the block order, so the books run from top to bottom. The tops
        // are 110, 360, 610 and 860; the last block ends at 1060, above the page number at 1120.
        for (int i = 0; i < 4; ++i)
            placeBlock(list, row, i, QRectF(40, 110 + i * 250, 760, 200))->frame = 1;
        sReportItem *number = place(list, sReportItem::ITEM_CAPTION, "#pagenumber", QRectF(380, 1120, 80, 40));
        number->alignment = Qt::AlignHCenter;
        number->font = QFont(QStringLiteral("DejaVu Sans"), 12);
        report.pageGroups.first() << list;

        // Through the file, as printing reads it.
        const QByteArray bytes = save(report);
        QFile kept(SkTest::outputPath("reports") + QStringLiteral("/sample.fsr"));
        // The copy on disk is for looking at. If it can't be opened the test goes on, since the
        // report is loaded from the bytes in memory.
        if (kept.open(QIODevice::WriteOnly))
            kept.write(bytes);
        CReportPE loaded(file, nullptr);
        QCOMPARE(load(loaded, bytes), 0);

        QList<int> records;
        for (int i = 0; i < file->records.size(); ++i)
            records << i;
        // Walks the loaded report and not the one built above, so whatever is lost in saving or
        // loading would show up in the pages.
        CReportPageRun run(&loaded, records);
        sReportRenderFlags flags(file);
        flags.dataMode = true;
        const QString folder = SkTest::outputPath("reports");
        int pages = 0;
        while (sReportPage *page = run.next()) {
            // These are the pixels of an A4 sheet at 150 dots per inch.
            const QImage image = renderPage(page, flags, QSize(1240, 1754));
            image.save(folder + QStringLiteral("/sample-page-%1.png").arg(run.pageNumber()));
            ++pages;
        }
        // The cover takes the first book, the list the other four in its four blocks.
        QCOMPARE(pages, 2);
        // One record for the cover and four for the list: the position is past the last of the
        // five books.
        QCOMPARE(run.position(), 5);
        // The design look with the program's own pictures when the build staged them.
        loaded.editorPictures->loadFrom(QCoreApplication::applicationDirPath() + "/fsdata/images");
        sReportRenderFlags canvas(file);
        canvas.gridStepX = canvas.gridStepY = 2 * loaded.gridStepX;
        sReportPage *listPage = loaded.pageGroups.first().at(1);
        // Data mode is not switched on for these flags, and the editor pictures are passed along,
        // unlike for the printed pages above.
        QImage design = renderPage(listPage, canvas, QSize(620, 877), loaded.editorPictures);
        {
            // The canvas's marks on the second block, drawn over the page as the canvas does.
            QPainter painter(&design);
            // The same fit that the page was painted with, so that the marks meet the block: the
            // width decides, with 620 / 840 = 0.7381 against 877 / 1188 = 0.7382.
            const double scale = qMin(620 / 840.0, 877 / 1188.0);
            painter.setTransform(QTransform::fromScale(scale, scale));
            // Item 0 is the heading and item 1 the first block, which makes item 2 the second
            // block.
            listPage->items.at(2)->paintSelection(&painter, loaded.editorPictures);
        }
        design.save(folder + QStringLiteral("/sample-design.png"));
        // preview() just hands out the image, so it has to be brought up to date first.
        loaded.pageGroups.first().first()->updatePreview(true);
        loaded.pageGroups.first().first()->preview()->save(folder + QStringLiteral("/sample-preview.png"));
    }
};

// The test class is defined in a source file and uses Q_OBJECT, so the output of moc has to be
// included after the class, as the next line does.
SK_TEST_MAIN_CORE(TestReportRender)
#include "tst_reportrender.moc"
