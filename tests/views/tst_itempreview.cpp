/*
 * Tests the item preview from the template text to the page on screen. Before each test init()
 * builds a collection with one item, its storage in a temporary folder and a CItemPreview over
 * them. Some tests set pageTemplate themselves and compare the text renderItem() returns; others
 * set up layouts and let OnTemplateChange() build the template first. Tests of scripts, loading
 * and clicks pass the item to setItem() and then wait, because the web view finishes its work in
 * the event loop. Markers name a field by key, followed by 0 for its title or 1 for its value.
 */
#include "cappsettings.h"
#include "cloopbackhttpserver.h"
#include "citempreview.h"
#include "clocationwidget.h"
#include "cpreviewnetwork.h"
#include "cpreviewview.h"
#include "cstorage.h"
#include "cthemeresources.h"
#include "curlrecorder.h"
#include "skcollectionbuilder.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "viewfixtures.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebElement>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

#include <memory>

using SkTest::ModalScript;

namespace {

const QString Nl = QStringLiteral("\r\n");

// The block the layout below writes for a plain field: Arial 10 names, Arial 12 values.
QString plainBlock(const QString &key, const QString &align, const QString &value)
{
    // The font sizes and colours repeat those set in entry(), so a change there has to be made
    // here as well. The sizes of the fonts come out as px values.
    const QString v = "<span style=\"font-family: 'Arial'; font-size:12px; color:#222222\">";
    const QString t = "<span style=\"font-family: 'Arial'; font-size:10px; color:#000080\">";
    return "<div align=\"" + align + "\">" + v + t + "%%%VAR" + key + ",0%%%: </span>" + v
           + value + "<br />\r\n</span></div>";
}

} // namespace

// The preview's pages: the built-in page and its blocks as text, each field type's value,
// hidden empty fields, user templates, and what a page may run, load and open.
class TestItemPreview : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    // The members are declared so that each one comes after those it uses: the file takes pointers
    // to the storage and the settings, and the preview takes one to the file.
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CStorage> storage;
    std::unique_ptr<CDataFile> file;
    std::unique_ptr<CItemPreview> preview;
    // Points to the item that init() adds to the file. It is not owned here, and it is only good
    // until cleanup() drops the file.
    CDataFile::slinedata *item = nullptr;

    // These are indexes into item->values and have to follow the order of the addField() calls in
    // init(). The tests cast the values without a check, so a shifted entry would have one type
    // read as another.
    enum { Title, Notes, Year, Added, Tags, Stars, Price, Authors, Pictures, Thumb, Place, Sum };

    // Makes a layout entry with neutral settings, from which the tests change single options.
    // Title and value visibility keep their defaults.
    static CDataFile::layoutItem entry(int area, const QString &key)
    {
        CDataFile::layoutItem e;
        e.area = area;
        e.key = key;
        e.titleFont = QFont("Arial", 10);
        e.valueFont = QFont("Arial", 12);
        e.titleColor = QColor("#000080");
        e.valueColor = QColor("#222222");
        e.namePosition = "none";
        e.alignment = "left";
        e.imagePosition = "hide";
        return e;
    }

    // A page template of only the given text: the markers in it are replaced as they stand.
    QString render(const QString &pageTemplate)
    {
        // Setting the template directly skips layouts and OnTemplateChange(), so the result
        // depends on the marker text and the item alone.
        preview->pageTemplate = pageTemplate;
        return preview->renderItem(file.get(), item);
    }

    // Returns the text as a reader sees it, with entities already decoded. Markup that was escaped
    // properly therefore turns up here with its angle brackets.
    QString pageText() const { return preview->view->page()->mainFrame()->toPlainText(); }

    // Puts a picture into the storage and also writes its preview file. The path depends on the id
    // that addImage() hands out, so the preview can only be written afterwards. The width of 120
    // is what the loading tests wait for.
    int addPicture(const QString &caption, const QColor &colour)
    {
        QImage picture(120, 90, QImage::Format_RGB32);
        picture.fill(colour);
        const CImageItem added = storage->addImage(picture, caption);
        const QString cached = storage->findPreviewFile(added.id, false);
        // Saving an image does not create missing folders, so the folder of the preview file is
        // made first.
        QDir().mkpath(QFileInfo(cached).path());
        picture.save(cached, "JPG");
        return added.id;
    }

private slots:
    void initTestCase() { CThemeResources::install(); }

    // Runs before each test function and each data row, so changes that a test makes to the item,
    // the layouts or the template do not reach the next one.
    void init()
    {
        dir.reset(new QTemporaryDir);
        settings.reset(new CAppSettings);
        settings->dataRoot = dir->path();
        CStorage::settings s;
        s.imageFolder = dir->path() + "/books/";
        s.cacheFolder = dir->path() + "/cache/";
        s.tempFolder = dir->path() + "/temp/";
        // The folders have to exist before the storage is created on them.
        for (const QString &f : {s.imageFolder, s.cacheFolder, s.tempFolder})
            QDir().mkpath(f);
        storage.reset(new CStorage(nullptr, s));
        file.reset(new CDataFile(storage.get(), settings.get()));
        SkCollectionBuilder b(file.get());
        b.emptyTemplate("Preview");
        b.addField(CDataFile::FT_STRING, "title");
        b.addField(CDataFile::FT_TEXT, "notes");
        b.addField(CDataFile::FT_INTEGER, "year");
        b.addField(CDataFile::FT_DATE, "added");
        b.addField(CDataFile::FT_TAGS, "tags", {"Art", "Artists", "Poetry"});
        b.addField(CDataFile::FT_RATING, "stars");
        b.addField(CDataFile::FT_NUMBER, "price", {}, 1);
        b.addField(CDataFile::FT_AUTHORS, "authors");
        b.addField(CDataFile::FT_IMAGELIST, "pictures");
        b.addField(CDataFile::FT_ICON, "thumb");
        b.addField(CDataFile::FT_LOCATION, "place");
        b.addField(CDataFile::FT_FORMULA, "sum");
        // Makes each title from its key with a capital first letter, so "year" becomes "Year". The
        // tests rely on this when they look for a name on the page.
        for (CDataFile::sfielddata &field : file->fields)
            field.title = field.key.at(0).toUpper() + field.key.mid(1);
        // The collection sits beside the "books" folder that the storage uses, and customFiles()
        // expects its addresses below that folder.
        file->folder = dir->path();
        file->fileName = "books.zfk";
        item = b.addItem();
        // Notes, price, pictures, thumb and sum are not set here. Tests that need a value write it
        // into item->values, and the tests of empty fields rely on notes and price being unset.
        b.set(item, "title", "Dune");
        b.set(item, "year", 1965);
        b.set(item, "added", SkCollectionBuilder::packDate(2024, 3, 0));
        b.set(item, "tags", tagsValue({0, 2}));
        b.set(item, "stars", 3);
        b.set(item, "authors", QStringList {"Frank Herbert"});
        b.set(item, "place", QPointF(48.5, 2.25));
        // This mask differs from the month-first one that a new collection has, so a date shown as
        // 2024/03/- proves that the collection's own format is used.
        file->dateFormat = "YYYY/MM/DD";
        preview.reset(new CItemPreview(file.get(), nullptr));
        preview->resize(700, 500);
    }

    // Takes things down in the opposite order of init(), so nothing outlives what it points to.
    // The temporary folder goes last, after the storage that works in it.
    void cleanup()
    {
        preview.reset();
        file.reset();
        storage.reset();
        settings.reset();
        dir.reset();
    }

    // The built-in page as a text, at two scales; with slots and markers filled it is a page
    // that tidy and xmllint read without errors.
    void builtInPage()
    {
        const QString page = CItemPreview::builtInPage(1.0);
        QVERIFY(page.startsWith("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                                "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">"));
        QVERIFY(page.contains("<html xmlns=\"http://www.w3.org/1999/xhtml\">"));
        QVERIFY(page.contains(
                "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"));
        // The rules are listed in the order in which the page has to contain them, which the loop
        // below relies on.
        const QStringList rules = {
                "body { font-family: Arial, Helvetica, sans-serif; font-size: 14px; color: #222222; }",
                "h2 { font-size: 24px; line-height: 20px; color: #111122; margin-left: 16px; }",
                ".ratingstyle { font-family: 'Arial Unicode MS'; color: #337711; }",
                ".thumbnail {position: relative; z-index: 0;}",
                ".thumbnail:hover{background-color: transparent;z-index: 10;}",
                ".thumbnail span {position: absolute; background-color: #F0F0F0; padding: 1px; "
                "border: 1px dashed gray; visibility: hidden; color: black; text-decoration: none; }",
                ".thumbnail span img{ border-width: 0; padding: 1px; }",
                ".thumbnail:hover span img{ width: 350px; }",
                ".thumbnail:hover span{ position: fixed; visibility: visible; top: 1%; left: 250px; }"};
        int at = page.indexOf("<style type=\"text/css\">");
        QVERIFY(at > 0);
        for (const QString &rule : rules) {
            // Each search starts where the previous rule was found, and the hit must lie beyond
            // that point. A rule that is present but out of order fails just like a missing one.
            const int next = page.indexOf(rule, at);
            QVERIFY2(next > at, qPrintable(rule));
            at = next;
        }
        QVERIFY(page.endsWith(
                "<body><!-- WKSTYLE --><table width=\"100%\"><tr><td>%%POS4%%</td><td "
                "align=\"right\">%%POS5%%</td></tr></table><hr><table width=\"100%\" "
                "cellspacing=\"7\"><tr valign=\"top\"><td>%%POS3%%</td><td "
                "width=\"50%\">%%POS0%%</td><td align=\"right\">%%POS1%%</td></tr><tr><td "
                "colspan=\"3\">%%POS2%%</td></tr></table></body></html>"));
        // The scale applies to the enlarged picture's width: 350 times 1.5 is 525.
        QVERIFY(CItemPreview::builtInPage(1.5).contains(".thumbnail:hover span img{ width: 525px; }"));

        // A full item on the built-in page, as the user sees it.
        CDataFile::layoutType layout;
        layout.name = "Full";
        layout.templateName = "default";
        const QStringList keys = {"title", "notes", "year", "added", "tags", "stars", "price",
                                  "authors", "pictures", "place", "sum"};
        // The remainder by 6 spreads the eleven fields over the areas 0 to 5, so that each slot of
        // the built-in page is filled.
        for (int i = 0; i < keys.size(); ++i)
            layout.items << entry(i % 6, keys.at(i));
        // Index 8 is the pictures field in the list of keys above.
        layout.items[8].imagePosition = "bottom";
        file->layouts = {layout};
        // The storage is new, and the image list set below refers to this first picture as id 1.
        addPicture("Cover", Qt::darkBlue);
        *static_cast<CDataFile::ImageList *>(item->values[Pictures]) = {CImageItem {1, "Cover"}};
        *static_cast<QString *>(item->values[Notes]) = "See http://example.org/a & <b>";
        // Builds the page template from the layout just set; renderItem() then only fills in the
        // item's values.
        preview->OnTemplateChange(nullptr);
        const QString rendered = preview->renderItem(file.get(), item);
        QTemporaryDir out;
        const QString path = out.filePath("page.html");
        QFile page2(path);
        QVERIFY(page2.open(QIODevice::WriteOnly));
        page2.write(rendered.toUtf8());
        page2.close();
        // Both programs have to be installed on the machine. If one cannot be started, waiting for
        // it returns false and the test fails with the program's name.
        for (const QStringList &command : {QStringList {"tidy", "-q", "-e", path},
                                           QStringList {"xmllint", "--html", "--noout", path}}) {
            QProcess run;
            // The checkers write their messages to the error channel, so the channels are merged
            // to let one read catch them.
            run.setProcessChannelMode(QProcess::MergedChannels);
            run.start(command.first(), command.mid(1));
            QVERIFY2(run.waitForFinished(30000), qPrintable(command.first()));
            const QString said = QString::fromUtf8(run.readAll());
            // tidy exits 1 for warnings only, 2 for errors.
            QVERIFY2(run.exitCode() < 2 && !said.contains("Error"),
                     qPrintable(command.first() + ": " + said));
        }
    }

    // One block per field type and option, as text.
    void positionBlock_data()
    {
        QTest::addColumn<QString>("key");
        // The option is a word known to this test only; positionBlock() translates it into
        // settings of the layout entry.
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("expected");
        const QString v = "<span style=\"font-family: 'Arial'; font-size:12px; color:#222222\">";
        const QString t = "<span style=\"font-family: 'Arial'; font-size:10px; color:#000080\">";
        QTest::newRow("string") << "title" << "" << plainBlock("title", "left", "%%%VARtitle,1%%%");
        // The rating's name is followed by two blanks, and its value is wrapped in the class that
        // the built-in page styles for stars.
        QTest::newRow("rating")
                << "stars" << ""
                << "<div align=\"left\">" + v + t + "%%%VARstars,0%%%:  </span>" + v
                           + "<span class=\"ratingstyle\">%%%VARstars,1%%%</span><br />\r\n</span></div>";
        // The first marker carries the picture's size limits, the caption position and the
        // separator. The second one, of kind 2, is written only when captions are shown, as the
        // next row confirms.
        QTest::newRow("pictures below")
                << "pictures" << "bottom"
                << "<div align=\"left\">" + v + t + "%%%VARpictures,0%%%: </span>" + v
                           + "%%%VARpictures,1,1,200,200,,bottom,<br>%%%\r\n<br>%%%VARpictures,2%%%"
                             "<br />\r\n</span></div>";
        QTest::newRow("pictures without captions")
                << "pictures" << "hide"
                << "<div align=\"left\">" + v + t + "%%%VARpictures,0%%%: </span>" + v
                           + "%%%VARpictures,1,1,200,200,,hide,<br>%%%\r\n<br />\r\n</span></div>";
        // An icon has no text form, so neither its name nor its value gets a marker and only the
        // empty wrapping remains.
        QTest::newRow("icon") << "thumb" << "" << "<div align=\"left\">" + v + t + "</span></div>";
        QTest::newRow("line above") << "title" << "above"
                                    << "<div align=\"left\">" + v + t + "<br>\r\n%%%VARtitle,0%%%: </span>"
                                               + v + "%%%VARtitle,1%%%<br />\r\n</span></div>";
        QTest::newRow("line below") << "title" << "below"
                                    << "<div align=\"left\">" + v + t + "%%%VARtitle,0%%%: </span>" + v
                                               + "%%%VARtitle,1%%%<br />\r\n<br>\r\n</span></div>";
        QTest::newRow("bold italic name")
                << "title" << "bold"
                << "<div align=\"left\">" + v + t + "<b><i>%%%VARtitle,0%%%: </b></i></span>" + v
                           + "%%%VARtitle,1%%%<br />\r\n</span></div>";
        QTest::newRow("name hidden") << "title" << "noname"
                                     << "<div align=\"left\">" + v + t + "</span>" + v
                                                + "%%%VARtitle,1%%%<br />\r\n</span></div>";
        QTest::newRow("both hidden") << "title" << "none"
                                     << "<div align=\"left\">" + v + t + "</span>" + v + "</span></div>";
        // The stored alignment ends up inside an attribute, so a text that is not a known
        // alignment is replaced by "none" and not copied into the page.
        QTest::newRow("stored alignment that is no alignment")
                << "title" << "hostile" << plainBlock("title", "none", "%%%VARtitle,1%%%");
        // A layout may name a field that the collection does not have. Such an entry adds nothing,
        // not even an empty div.
        QTest::newRow("key of no field") << "gone" << "" << QString();
    }

    void positionBlock()
    {
        QFETCH(QString, key);
        QFETCH(QString, option);
        QFETCH(QString, expected);
        CDataFile::layoutItem e = entry(3, key);
        if (option == "bottom" || option == "hide")
            e.imagePosition = option;
        if (option == "above" || option == "below")
            e.namePosition = option;
        if (option == "bold") {
            e.titleFont.setBold(true);
            e.titleFont.setItalic(true);
        }
        if (option == "noname" || option == "none")
            e.titleVisible = false;
        if (option == "none")
            e.valueVisible = false;
        if (option == "hostile")
            e.alignment = "\"><script>x()</script>";
        CDataFile::layoutType layout;
        // The first entry lies in area 0, so the comparison also shows that the block for area 3
        // leaves it out.
        layout.items = {entry(0, "year"), e};
        QCOMPARE(preview->buildPositionBlock(3, &layout), expected);
        // Another area takes none of it.
        QVERIFY(!preview->buildPositionBlock(4, &layout).contains("VAR" + key + ","));
    }

    // The value of each field type, as the page gets it.
    void values_data()
    {
        QTest::addColumn<QString>("marker");
        // An empty stored text leaves the notes field alone; otherwise the text becomes its value
        // before the marker is filled.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title of a field") << "%%%VARyear,0%%%" << "" << "Year";
        QTest::newRow("string") << "%%%VARtitle,1%%%" << "" << "Dune";
        QTest::newRow("integer") << "%%%VARyear,1%%%" << "" << "1965";
        QTest::newRow("partial date") << "%%%VARadded,1%%%" << "" << "2024/03/-";
        // The item holds the tag indexes 0 and 2 of Art, Artists, Poetry. The separator follows
        // the last tag as well.
        QTest::newRow("tags") << "%%%VARtags,1%%%" << "" << "Art; Poetry; ";
        QTest::newRow("rating") << "%%%VARstars,1%%%" << "" << QString(3, QChar(0x2605));
        QTest::newRow("authors") << "%%%VARauthors,1%%%" << "" << "Frank Herbert";
        // The link joins the coordinates with a comma, while the visible text uses a semicolon.
        // The ampersand in the address is escaped because it stands in an attribute.
        QTest::newRow("location") << "%%%VARplace,1%%%" << ""
                                  << "<a href=\"https://maps.google.com/maps?f=q&amp;q=48.5,2.25\">48.5; 2.25</a>";
        // A marker that cannot be filled loses its percent signs, but its inner text stays on the
        // page. The same holds for an unknown kind and an unknown key in the next two rows.
        QTest::newRow("icon stays") << "%%%VARthumb,1%%%" << "" << "VARthumb,1";
        QTest::newRow("kind 2 stays") << "%%%VARtitle,2%%%" << "" << "VARtitle,2";
        QTest::newRow("no such field") << "a%%%VARnone,1%%%b" << "" << "aVARnone,1b";
        // The address ends at the first blank, so the "y" after it stays ordinary text.
        QTest::newRow("text: link between blanks")
                << "%%%VARnotes,1%%%" << "see http://a.org/x y"
                << "see <a href=\"http://a.org/x\">http://a.org/x</a> y";
        QTest::newRow("text: link at the end")
                << "%%%VARnotes,1%%%" << "at https://a.org"
                << "at <a href=\"https://a.org\">https://a.org</a>";
        // An address directly after a quotation mark is not turned into a link, and the quotation
        // marks themselves are escaped.
        QTest::newRow("text: quoted address")
                << "%%%VARnotes,1%%%" << "\"ftp://a.org\" and \"file:///x\""
                << "&quot;ftp://a.org&quot; and &quot;file:///x&quot;";
        QTest::newRow("text: no scheme") << "%%%VARnotes,1%%%" << "www.a.org" << "www.a.org";
        QTest::newRow("text: line feeds") << "%%%VARnotes,1%%%" << "one\ntwo" << "one<br />two";
        // A file link shows only the file's name in brackets, with %20 decoded to a blank, while
        // the address keeps its encoded form.
        QTest::newRow("text: file link")
                << "%%%VARnotes,1%%%" << "file:///tmp/some%20thing.pdf ok"
                << "<a href=\"file:///tmp/some%20thing.pdf\">[some thing.pdf]</a> ok";
        QTest::newRow("text: markup shows as text")
                << "%%%VARnotes,1%%%" << "<img src=x onerror=\"go()\"> & <script>x()</script>"
                << "&lt;img src=x onerror=&quot;go()&quot;&gt; &amp; &lt;script&gt;x()&lt;/script&gt;";
    }

    void values()
    {
        QFETCH(QString, marker);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        if (!stored.isEmpty())
            *static_cast<QString *>(item->values[Notes]) = stored;
        // The map host is shared by the whole class and not tied to this preview, so it is set to
        // the one that the location row expects.
        CLocationWidget::setMapHost("https://maps.google.com");
        QCOMPARE(render(marker), expected);
    }

    // Custom files of the collection become file addresses inside its own folder.
    void customFiles()
    {
        *static_cast<QString *>(item->values[Notes]) = "custom-files:///report.pdf";
        // The address is built encoded, as the page contains it. No file is created, so the link
        // is made without looking whether the file exists.
        const QString folder = QUrl::fromLocalFile(dir->path() + "/books/custom-files/").toEncoded();
        QCOMPARE(render("%%%VARnotes,1%%%"),
                 "<a href=\"" + folder + "report.pdf\">[report.pdf]</a>");
    }

    // Values a collection marks empty drop their whole block, name included, only when the
    // collection hides empty fields; a rating of 0 and a zero number are never dropped.
    void hiddenEmptyFields_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("empty string") << "notes" << true << true;
        QTest::newRow("empty string shown") << "notes" << false << false;
        QTest::newRow("no tags") << "tags" << true << true;
        // A date counts as empty when its packed value is 0, meaning that year, month and day are
        // all unknown.
        QTest::newRow("date of zeros") << "added" << true << true;
        QTest::newRow("formula nan") << "sum" << true << true;
        QTest::newRow("rating 0") << "stars" << true << false;
        QTest::newRow("number 0") << "price" << true << false;
    }

    void hiddenEmptyFields()
    {
        QFETCH(QString, key);
        QFETCH(bool, hide);
        QFETCH(bool, dropped);
        *static_cast<QList<int> *>(item->values[Tags]) = {};
        *static_cast<int *>(item->values[Added]) = 0;
        *static_cast<int *>(item->values[Stars]) = 0;
        // The formula keeps a number and a text side by side, so both are set to the state of a
        // result that is not a number.
        auto *sum = static_cast<CDataFile::sformulavalue *>(item->values[Sum]);
        sum->number = qQNaN();
        sum->text = "nan";
        file->hideEmptyFields = hide;
        CDataFile::layoutType layout;
        // The tested field stands between two filled ones, so cutting too much on either side
        // would show up in the checks below.
        layout.items = {entry(0, "title"), entry(0, key), entry(0, "year")};
        preview->pageTemplate = "<p>" + preview->buildPositionBlock(0, &layout) + "</p>";
        const QString page = preview->renderItem(file.get(), item);
        // The name with its colon must disappear together with the value; a name left without its
        // value would fail here.
        QCOMPARE(page.contains(file->fields.at(file->findFieldByKey(key)).title + ": "), !dropped);
        // Each of the three entries makes one div, so two are left after a drop. The next check
        // makes sure that a cut removes an opening tag together with its closing one.
        QCOMPARE(page.count("<div"), dropped ? 2 : 3);
        QCOMPARE(page.count("<div"), page.count("</div>"));
        QVERIFY(page.contains("Dune") && page.contains("1965"));
    }

    // A user template with a div of its own before an empty field keeps that div: only the
    // field's own block goes.
    void cutEmptyBlockInUserTemplate()
    {
        file->hideEmptyFields = true;
        // The notes are empty, so the inner div goes along with its "Notes: " text. The outer card
        // div opened earlier and has to survive with its closing tag.
        const QString page = render("<div class=\"card\"><h1>%%%VARtitle,1%%%</h1>"
                                    "<div class=\"f\">Notes: %%%VARnotes,1%%%</div>"
                                    "<p>%%%VARyear,1%%%</p></div>");
        QCOMPARE(page, QString("<div class=\"card\"><h1>Dune</h1><p>1965</p></div>"));
        // Chunk 1 is the empty marker. The chunk before it is cut from its last opening div,
        // leaving "a<div>b", and the chunk after it is cut up to and including its first closing
        // div, leaving "e</div>".
        QStringList chunks = {"a<div>b<div x>c", "VARnotes,1", "d</div>e</div>"};
        CItemPreview::cutEmptyBlock(chunks, 1);
        QCOMPARE(chunks, QStringList({"a<div>b", "", "e</div>"}));
        // There are only three chunks, so index 7 is out of range and the list stays as it was.
        CItemPreview::cutEmptyBlock(chunks, 7);
        QCOMPARE(chunks, QStringList({"a<div>b", "", "e</div>"}));
    }

    // Two pictures with their captions below: two thumbnail divs, each followed by its caption,
    // then the block's own line break; other positions and an empty list.
    void pictures_data()
    {
        QTest::addColumn<QString>("position");
        QTest::addColumn<bool>("empty");
        QTest::newRow("bottom") << "bottom" << false;
        QTest::newRow("top") << "top" << false;
        QTest::newRow("hide") << "hide" << false;
        QTest::newRow("empty list") << "bottom" << true;
    }

    void pictures()
    {
        QFETCH(QString, position);
        QFETCH(bool, empty);
        const int a = addPicture("Front <1>", Qt::red);
        const int b = addPicture("Back", Qt::green);
        auto *images = static_cast<CDataFile::ImageList *>(item->values[Pictures]);
        if (!empty)
            *images = {CImageItem {a, "Front <1>"}, CImageItem {b, "Back"}};
        // Builds the expected markup for one picture: a wide copy shown on hover, then the small
        // one limited to 200 by 200. The path's leading slash is dropped because the address
        // prefix already ends in one.
        auto thumb = [this](int id) {
            const QString src = "file://localhost/" + storage->findPreviewFile(id, false).mid(1);
            return "<div class=\"thumbnail\"><span><img width = 1 src=\"" + src
                   + "\" /></span><img style=\"max-width: 200px; max-height: 200px;\" src=\"" + src
                   + "\" /></div>";
        };
        const QString marker = "%%%VARpictures,1,1,200,200,," + position + ",<br>%%%<br>%%%VARpictures,2%%%";
        QString expected;
        if (!empty) {
            // The first caption contains angle brackets, which have to be escaped on the page.
            for (const auto &[id, caption] : {qMakePair(a, QString("Front &lt;1&gt;")), qMakePair(b, QString("Back"))}) {
                if (position == "top")
                    expected += caption + "<br>";
                expected += thumb(id);
                if (position == "bottom")
                    expected += caption + "<br>";
                // Each picture ends with a line break of its own, in addition to the one that
                // belongs to a visible caption.
                expected += "<br>";
            }
        }
        // This is the break written between the two markers. The second marker adds nothing, and
        // for an empty list this break is the whole result.
        expected += "<br>";
        QCOMPARE(render(marker), expected);
    }

    // A template file replaces the built-in page: its own sub-folder's files are addressed in
    // the template folder, other attributes stay; a missing file gives the built-in page.
    void templateFile()
    {
        const QString folder = preview->templateFolder();
        QVERIFY(QDir().mkpath(folder + "shelf"));
        QFile page(folder + "shelf.html");
        QVERIFY(page.open(QIODevice::WriteOnly));
        // Two addresses begin with the template's sub-folder and are to be rewritten. The third
        // contains the same folder name further inside and must stay as it is.
        page.write("<html><head><link href=\"shelf/look.css\" rel=\"stylesheet\"></head><body>"
                   "<!-- WKSTYLE --><img src=\"shelf/logo.png\"><a href=\"other/shelf/x\">x</a>"
                   "<h1>%%%VARtitle,1%%%</h1>%%POS0%%</body></html>");
        page.close();
        CDataFile::layoutType layout;
        layout.name = "Shelf";
        layout.templateName = "shelf.html";
        layout.items = {entry(0, "year")};
        file->layouts = {layout};
        preview->OnTemplateChange(nullptr);
        const QString prefix = QUrl::fromLocalFile(folder).toString();
        QVERIFY2(preview->pageTemplate.contains("href=\"" + prefix + "shelf/look.css\""),
                 qPrintable(preview->pageTemplate));
        QVERIFY(preview->pageTemplate.contains("src=\"" + prefix + "shelf/logo.png\""));
        QVERIFY(preview->pageTemplate.contains("href=\"other/shelf/x\""));
        // The template file has no style element of its own, so the one found here was put in
        // place of the WKSTYLE comment.
        QVERIFY(preview->pageTemplate.contains("<style>"));
        QVERIFY(!preview->pageTemplate.contains("WKSTYLE"));
        // The base address is the template folder for a file template and is cleared again for the
        // built-in page, as checked further down.
        QCOMPARE(preview->baseUrl, QUrl::fromLocalFile(folder));
        QVERIFY(preview->renderItem(file.get(), item).contains("<h1>Dune</h1>"));
        // The year comes from the layout's area 0 and fills the POS0 slot, while the title above
        // came from a marker in the file itself.
        QVERIFY(preview->renderItem(file.get(), item).contains("1965"));

        file->layouts[0].templateName = "missing.html";
        preview->OnTemplateChange(nullptr);
        QVERIFY(preview->pageTemplate.startsWith("<!DOCTYPE html"));
        QCOMPARE(preview->baseUrl, QUrl());
        // A name that leads out of the template folder is no template.
        file->layouts[0].templateName = "../shelf.html";
        preview->OnTemplateChange(nullptr);
        QVERIFY(preview->pageTemplate.startsWith("<!DOCTYPE html"));
    }

    // The Layout menu has one entry per layout; a stored index out of range checks and builds
    // the first one, and choosing an entry selects its layout.
    void layoutMenu()
    {
        CDataFile::layoutType first;
        first.name = "Default";
        first.templateName = "default";
        first.items = {entry(0, "title")};
        CDataFile::layoutType second = first;
        second.name = "Years";
        second.items = {entry(1, "year")};
        file->layouts = {first, second};
        // Two layouts exist, so 5 is out of range. Filling the menu has to correct the stored
        // index to 0 and build that layout's template at once.
        file->currentLayout = 5;
        preview->fillTemplateMenu();
        QCOMPARE(preview->layoutActions.size(), 2);
        QCOMPARE(file->currentLayout, 0u);
        QVERIFY(preview->layoutActions.at(0)->isChecked());
        QVERIFY(preview->pageTemplate.contains("%%%VARtitle,1%%%"));
        // Triggering the action has to change the stored index and rebuild the template, so the
        // first layout's title marker is gone afterwards.
        preview->layoutActions.at(1)->trigger();
        QCOMPARE(file->currentLayout, 1u);
        QVERIFY(preview->pageTemplate.contains("%%%VARyear,1%%%"));
        QVERIFY(!preview->pageTemplate.contains("%%%VARtitle,1%%%"));
        file->layouts.clear();
        preview->fillTemplateMenu();
        QVERIFY(preview->layoutActions.isEmpty());
    }

    // No item, or no template: an empty page. Without layouts nothing is built.
    void emptyPages()
    {
        preview->pageTemplate = "x%%%VARtitle,1%%%";
        QCOMPARE(preview->renderItem(file.get(), nullptr), QString());
        preview->pageTemplate.clear();
        QCOMPARE(preview->renderItem(file.get(), item), QString());
        file->layouts.clear();
        // The signal tells how far OnTemplateChange() gets. Without layouts it is still sent once,
        // with an empty template; once the fields are gone too, the call returns without sending
        // it and the count stays at 1.
        QSignalSpy built(preview.get(), &CItemPreview::signalLoadTemplate);
        preview->OnTemplateChange(nullptr);
        QCOMPARE(built.count(), 1);
        QVERIFY(preview->pageTemplate.isEmpty());
        file->fields.clear();
        preview->OnTemplateChange(nullptr);
        QCOMPARE(built.count(), 1);
    }

    // A value never runs as script, even on a page that would run scripts: it shows as text.
    // The same page runs a template's own script (so the check would see one run), and the
    // pane's own page runs none at all.
    void valuesRunNothing()
    {
        QWebSettings *s = preview->view->page()->settings();
        QVERIFY(!s->testAttribute(QWebSettings::JavascriptEnabled));
        QVERIFY(!s->testAttribute(QWebSettings::PluginsEnabled));
        QVERIFY(!s->testAttribute(QWebSettings::LocalContentCanAccessFileUrls));
        // The same text is stored in a string and in a text field, because the two are turned into
        // page text in different ways. It tries both a script element and an event handler.
        const QString hostile = "<script>document.title='value ran'</script>"
                                "<img src=x onerror=\"document.title='value ran'\">";
        *static_cast<QString *>(item->values[Title]) = hostile;
        *static_cast<QString *>(item->values[Notes]) = hostile;
        const QString own = "<html><head><title>page</title></head><body>%%%VARtitle,1%%% "
                            "%%%VARnotes,1%%%<script>document.title='template ran'</script></body></html>";
        // Scripts are switched on just for this check. With them off, a value that reached the
        // page as markup would go unnoticed.
        s->setAttribute(QWebSettings::JavascriptEnabled, true);
        preview->pageTemplate = own;
        preview->setItem(file.get(), item);
        QTRY_COMPARE(preview->view->title(), QString("template ran"));
        // An error handler on an image would run only after its load had failed, so the title is
        // checked again a little later.
        QTest::qWait(100);
        QCOMPARE(preview->view->title(), QString("template ran"));
        QVERIFY(pageText().contains("<script>document.title='value ran'</script>"));
        QVERIFY(pageText().contains("<img src=x onerror="));
        // The stored img tags must not have become elements; there is not a single image in the
        // page.
        QVERIFY(preview->view->page()->mainFrame()->findAllElements("img").count() == 0);

        s->setAttribute(QWebSettings::JavascriptEnabled, false);
        preview->setItem(file.get(), item);
        QTest::qWait(100);
        // With scripts off again, the title stays the one in the template's head, so the
        // template's own script did not run either.
        QCOMPARE(preview->view->title(), QString("page"));
    }

    // The page loads its own previews and nothing else: no web address (a loopback server
    // sees no request) and no other local file.
    void pageLoadsOnlyItsFiles()
    {
        CLoopbackHttpServer server;
        QVERIFY(server.listen());
        server.setDefaultResponse(CLoopbackHttpServer::Response());
        const int id = addPicture("Cover", Qt::darkGreen);
        *static_cast<CDataFile::ImageList *>(item->values[Pictures]) = {CImageItem {id, "Cover"}};
        QFile secret(dir->filePath("secret.png"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        // The width of 50 differs from the preview's 120, so the last check can tell from the size
        // whether this file was shown.
        QImage(50, 50, QImage::Format_RGB32).save(&secret, "PNG");
        secret.close();
        const QString web = QString("http://127.0.0.1:%1/x.png").arg(server.port());
        const QString local = QUrl::fromLocalFile(secret.fileName()).toString();
        preview->pageTemplate = "<html><body><img id=\"web\" src=\"" + web + "\"><img id=\"local\" src=\""
                                + local + "\"><p>%%%VARpictures,1,1,200,200,,hide,%%%</p></body></html>";
        preview->setItem(file.get(), item);
        QWebFrame *frame = preview->view->page()->mainFrame();
        // Of the three images only the collection's own has a style attribute. Once it is 120 wide
        // it has loaded, and the short wait after it gives the other two time to send a request.
        QTRY_COMPARE(frame->findFirstElement("img[style]").geometry().width(), 120);
        QTest::qWait(200);
        QVERIFY(server.requests().isEmpty());
        // The network object keeps the addresses it turned down, which shows that both loads were
        // tried and refused, not simply left out.
        QVERIFY(preview->view->network->refused.contains(web));
        QVERIFY(preview->view->network->refused.contains(local));
        QVERIFY(frame->findFirstElement("#local").geometry().width() != 50);
    }

    // Links go out only as web pages and mail links; a file link only for a file kept with
    // the collection, after the user agreed.
    void links()
    {
        // The recorder has to exist before the first link is followed; the addresses that the
        // preview opens are collected in its list.
        CUrlRecorder recorder;
        QDir().mkpath(preview->userFilesFolder());
        QFile kept(preview->userFilesFolder() + "report.pdf");
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();
        preview->OnLink(QUrl("https://example.org/a"));
        preview->OnLink(QUrl("mailto:me@example.org"));
        preview->OnLink(QUrl("javascript:alert(1)"));
        preview->OnLink(QUrl("ftp://example.org/a"));
        // No dialog is scripted at this point, so a file outside the collection's folder has to be
        // turned down without a question. The next address starts in that folder but climbs out of
        // it.
        preview->OnLink(QUrl::fromLocalFile("/etc/hostname"));
        preview->OnLink(QUrl::fromLocalFile(preview->userFilesFolder() + "../../books.zfk"));
        QCOMPARE(recorder.urls,
                 QList<QUrl>({QUrl("https://example.org/a"), QUrl("mailto:me@example.org")}));
        for (const QString &answer : {QString("No"), QString("Yes")}) {
            ModalScript script;
            // The answer is prepared before the call because the question is modal and OnLink()
            // does not return until it is closed.
            script.then(ModalScript::click(answer));
            script.start();
            preview->OnLink(QUrl::fromLocalFile(kept.fileName()));
            SkTest::verifyFinished(script);
        }
        // Two web and mail links plus the one file that was answered with Yes; the answer No added
        // nothing.
        QCOMPARE(recorder.urls.size(), 3);
        // The file is opened by its canonical path, so the expected path is resolved too, in case
        // the temporary folder is reached through a symbolic link.
        QCOMPARE(recorder.urls.last().toLocalFile(), QFileInfo(kept).canonicalFilePath());
    }

    // The page has no context menu; a double click on a picture opens the full picture.
    void doubleClickOpensPicture()
    {
        CUrlRecorder recorder;
        const int id = addPicture("Cover", Qt::darkRed);
        *static_cast<CDataFile::ImageList *>(item->values[Pictures]) = {CImageItem {id, "Cover"}};
        preview->pageTemplate = "<html><body style=\"margin:0\">%%%VARpictures,1,1,200,200,,hide,%%%"
                                "<p>text</p></body></html>";
        // The view needs its real size before the page is laid out, because the click positions
        // below come from the elements' geometry.
        preview->show();
        preview->updateSize();
        preview->setItem(file.get(), item);
        QWebFrame *frame = preview->view->page()->mainFrame();
        // Before the picture has loaded, its geometry would not give a usable point to click.
        QTRY_COMPARE(frame->findFirstElement("img[style]").geometry().width(), 120);
        const QPoint text = frame->findFirstElement("p").geometry().center();
        // A double click on plain text must open nothing. It comes first, so that the single
        // address counted below can only come from the picture.
        QTest::mouseDClick(preview->view, Qt::LeftButton, Qt::NoModifier, text);
        QVERIFY(recorder.urls.isEmpty());
        const QPoint on = frame->findFirstElement("img[style]").geometry().center();
        QTest::mouseDClick(preview->view, Qt::LeftButton, Qt::NoModifier, on);
        QCOMPARE(recorder.urls.size(), 1);
        // The address opened is the stored picture itself, not the smaller preview file that the
        // page shows.
        QCOMPARE(recorder.urls.first().toLocalFile(), storage->getImagePath(id));
    }
};

// As in the grid tests, the class is defined in the source file, and its moc code has to follow
// it.
SK_TEST_MAIN(TestItemPreview)
#include "tst_itempreview.moc"
