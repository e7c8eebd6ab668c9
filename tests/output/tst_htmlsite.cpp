#include "chtmlsiteexport.h"
#include "outputfixtures.h"
#include "smallvolume.h"
#include "sktestenv.h"
#include "uitestsettings.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>

// The HTML site of the collection: the index, the item pages and their pictures, checked by
// an outside validator and by following every link; collection texts stay text; a stopped
// export leaves nothing of its own behind.
class TestHtmlSite : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;

    // A page template as the preview makes them: value markers between "%%%".
    static QString pageTemplate()
    {
        return QStringLiteral(
                "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
                "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>Item</title></head><body>\n"
                "<h1>%%%VARtitle,1%%%</h1>\n<p>%%%VARnotes,0%%%: %%%VARnotes,1%%%</p>\n"
                "<p>%%%VARrating,1%%% %%%VARtags,1%%%</p>\n"
                "<div>%%%VARimages,1,1,200,200,,top,<br />%%%</div>\n</body></html>\n");
    }

    static QString read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Every local link and picture of the page, resolved from the page's folder.
    static QStringList brokenLinks(const QString &page, const QString &root)
    {
        QStringList broken;
        const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
        const QString html = read(page);
        const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
        auto it = link.globalMatch(html);
        while (it.hasNext()) {
            const QString target = it.next().captured(1);
            if (target.startsWith(QLatin1String("http://")) || target.startsWith(QLatin1String("https://"))
                || target.startsWith(QLatin1String("ftp://")))
                continue;
            const QString path = QFileInfo(QFileInfo(page).absolutePath() + QLatin1Char('/') + target).canonicalFilePath();
            if (path.isEmpty() || !path.startsWith(canonicalRoot + QLatin1Char('/')))
                broken << QFileInfo(page).fileName() + QStringLiteral(" -> ") + target;
        }
        return broken;
    }

    static int tidy(const QString &path, QString *report)
    {
        QProcess process;
        process.start(QStringLiteral("tidy"), {QStringLiteral("-q"), QStringLiteral("-e"), path});
        if (!process.waitForFinished(20000))
            return -1;
        *report = QString::fromLocal8Bit(process.readAllStandardError());
        return process.exitCode();
    }

    static QStringList filesBelow(const QString &folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(folder).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    static QList<int> allRows(const QTableWidget &grid)
    {
        QList<int> rows;
        for (int r = 0; r < grid.rowCount(); ++r)
            rows << r;
        return rows;
    }

private slots:
    void initTestCase() { settings = makeUiSettings(); }

    // Twenty books: the index lists them with thumbnails and links, each gets its page, and
    // the validator and a walk over every link find nothing wrong.
    void site()
    {
        OutputFixture fixture(settings.get(), 20);
        QTemporaryDir out;
        const QString folder = out.path() + QStringLiteral("/new/site");
        CHtmlSiteExport site(fixture.data.get(), &fixture.grid, folder);
        site.pageTemplate = pageTemplate();
        double last = -1;
        site.progress = [&last](double value) { last = value; };
        QCOMPARE(site.run(allRows(fixture.grid)), int(CHtmlSiteExport::EXPORT_DONE));
        QVERIFY(qAbs(last - 100.0) < 0.01);

        const QString index = read(folder + QStringLiteral("/index.html"));
        int at = 0;
        for (int i = 0; i < 20; ++i) {
            const int found = index.indexOf(OutputFixture::bookTitle(i).toHtmlEscaped(), at);
            QVERIFY2(found > at, qPrintable(OutputFixture::bookTitle(i)));
            at = found;
            QVERIFY(QFile::exists(folder + QStringLiteral("/items/item%1.html").arg(100 + i)));
        }
        // Record 1, picture 0 and the no-image picture for the books without a cover.
        QVERIFY(index.contains(QStringLiteral("src=\"items/images/thumb1_0.jpg\"")));
        QVERIFY(index.contains(QStringLiteral("thumb-noimage.png")));
        QVERIFY(index.contains(QStringLiteral("<a href=\"items/item105.html\">")));
        QVERIFY(index.contains(QStringLiteral("&#9734;&#9734;&#9734;")));

        for (const QString &page : {folder + QStringLiteral("/index.html"), folder + QStringLiteral("/items/item100.html")}) {
            QString report;
            const int code = tidy(page, &report);
            QVERIFY2(code == 0, qPrintable(QFileInfo(page).fileName() + QStringLiteral(": ") + report));
            const QStringList broken = brokenLinks(page, folder);
            QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QStringLiteral(", "))));
        }
        const QString item = read(folder + QStringLiteral("/items/item100.html"));
        QVERIFY(item.contains(QStringLiteral("<h1>Book 00 Emma</h1>")));
        QVERIFY(item.contains(QStringLiteral("Notes: Notes of book 0")));
        QVERIFY(item.contains(QStringLiteral("Red; Blue; ")));
        QVERIFY(item.contains(QStringLiteral("Cover 0<br>")));
    }

    // Texts of the collection show as text wherever they go: in cells, headers, the title and
    // the item pages, as element text and inside attributes.
    void valuesStayText()
    {
        OutputFixture fixture(settings.get(), 2);
        const QString hostile = QStringLiteral("<script>alert(\"x\")</script> & <b>bold</b>");
        SkCollectionBuilder b(fixture.data.get());
        b.set(fixture.data->records.at(0), QStringLiteral("title"), hostile);
        b.set(fixture.data->records.at(0), QStringLiteral("notes"),
              QStringLiteral("See http://example.org/a?b=1&c=\"2\" and javascript:alert(1)\nfile:///home/me/secret/plan.txt"));
        SkCollectionBuilder::value<CDataFile::ImageList>(fixture.data->records.at(0), fixture.images).first().caption = hostile;
        fixture.grid.horizontalHeaderItem(0)->setText(QStringLiteral("T<i>itle"));
        fixture.fillGrid();
        fixture.grid.horizontalHeaderItem(0)->setText(QStringLiteral("T<i>itle"));

        QTemporaryDir out;
        CHtmlSiteExport site(fixture.data.get(), &fixture.grid, out.path());
        site.pageTemplate = pageTemplate();
        QCOMPARE(site.run({0, 1}), int(CHtmlSiteExport::EXPORT_DONE));
        for (const QString &name : {QStringLiteral("index.html"), QStringLiteral("items/item100.html")}) {
            const QString html = read(out.path() + QLatin1Char('/') + name);
            QVERIFY2(!html.contains(QLatin1String("<script")), qPrintable(name));
            QVERIFY2(!html.contains(QLatin1String("<b>")), qPrintable(name));
            QVERIFY2(!html.contains(QLatin1String("<i>")), qPrintable(name));
            // The index shows the grid's text of the notes; no page links to a local file.
            QVERIFY2(!html.contains(QLatin1String("href=\"file")), qPrintable(name));
            QVERIFY2(html.contains(QLatin1String("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &lt;b&gt;")), qPrintable(name));
            QString report;
            QVERIFY2(tidy(out.path() + QLatin1Char('/') + name, &report) == 0, qPrintable(name + QStringLiteral(": ") + report));
        }
        const QString item = read(out.path() + QStringLiteral("/items/item100.html"));
        QVERIFY(item.contains(QStringLiteral("<a href=\"http://example.org/a?b=1&amp;c=%222%22\">")));
        QVERIFY(!item.contains(QStringLiteral("href=\"javascript")));
        QVERIFY(item.contains(QStringLiteral("[plan.txt]")));
        QVERIFY(!item.contains(QStringLiteral("/home/me")));
        QVERIFY(read(out.path() + QStringLiteral("/index.html")).contains(QStringLiteral("<title>Shelf &amp; &lt;Friends&gt;</title>")));
    }

    void textWithLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::newRow("link then words") << "see http://a.org/x more" << "see <a href=\"http://a.org/x\">http://a.org/x</a> more";
        QTest::newRow("link at the end") << "at https://a.org/y" << "at <a href=\"https://a.org/y\">https://a.org/y</a>";
        QTest::newRow("upper-case ftp") << "FTP://a.org/f\nnext" << "<a href=\"ftp://a.org/f\">FTP://a.org/f</a><br />next";
        QTest::newRow("local file") << "file:///tmp/doc%20a.pdf x" << "[doc a.pdf] x";
        QTest::newRow("two links") << "http://a http://b" << "<a href=\"http://a\">http://a</a> <a href=\"http://b\">http://b</a>";
        QTest::newRow("markup") << "a<b>&\"" << "a&lt;b&gt;&amp;&quot;";
        QTest::newRow("not an address") << "http://x\"onclick=\"y" << "http://x&quot;onclick=&quot;y";
        QTest::newRow("quote in the query") << "http://x/?q=\"a\"" << "<a href=\"http://x/?q=%22a%22\">http://x/?q=&quot;a&quot;</a>";
    }
    void textWithLinks()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(CHtmlSiteExport::textWithLinks(text), html);
    }

    // The rules of the value markers, field by field.
    void markers_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("page");
        QTest::newRow("value") << "%%%VARtitle,1%%%" << "Book 00 Emma";
        QTest::newRow("title") << "%%%VARtitle,0%%%" << "Title";
        QTest::newRow("other mode kept") << "%%%VARtitle,5%%%" << "VARtitle,5";
        QTest::newRow("rating 3") << "[%%%VARrating,1%%%]" << "[***]";
        QTest::newRow("tags") << "%%%VARtags,1%%%" << "Red; Blue; ";
        QTest::newRow("pictures with seven arguments") << "[%%%VARimages,1,1,200,200,,top%%%]" << "[]";
        QTest::newRow("unknown key") << "%%%VARnothing,1%%%" << "VARnothing,1";
        QTest::newRow("longer key taken by the shorter") << "%%%VARtitlex,1%%%" << "Book 00 Emma";
    }
    void markers()
    {
        QFETCH(QString, marker);
        QFETCH(QString, page);
        OutputFixture fixture(settings.get(), 4);
        SkCollectionBuilder::value<int>(fixture.data->records.at(3), fixture.rating) = 3;
        QTemporaryDir out;
        CHtmlSiteExport site(fixture.data.get(), &fixture.grid, out.path());
        const int record = marker.contains(QLatin1String("rating")) ? 3 : 0;
        QCOMPARE(site.itemPage(marker, record), page);
    }

    // A template's folder is copied into the site; a template name from the collection that
    // would reach out of the site is not followed.
    void templateFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("copied");
        QTest::newRow("plain") << "shelf.html" << true;
        QTest::newRow("parent") << "../shelf.html" << false;
        QTest::newRow("dot-dot") << "...html" << false;
        QTest::newRow("absolute") << "/tmp/shelf.html" << false;
    }
    void templateFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, copied);
        OutputFixture fixture(settings.get(), 1);
        QTemporaryDir root;
        const QString templates = root.path() + QStringLiteral("/templatePreview.zfk/");
        QDir().mkpath(templates + QStringLiteral("shelf/img"));
        QFile css(templates + QStringLiteral("shelf/img/a.css"));
        QVERIFY(css.open(QIODevice::WriteOnly));
        css.write("p {}");
        css.close();
        // What a wrong name would hit: a folder beside the export with a file of the user's.
        const QString out = root.path() + QStringLiteral("/export");
        QDir().mkpath(root.path() + QStringLiteral("/export/items"));
        QDir().mkpath(root.path() + QStringLiteral("/shelf"));
        QFile mine(root.path() + QStringLiteral("/shelf/keep.txt"));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.close();

        CHtmlSiteExport site(fixture.data.get(), &fixture.grid, out);
        site.templateName = name;
        site.templateRoot = templates;
        site.pageTemplate = QStringLiteral("<link href=\"") + QUrl::fromLocalFile(templates).toString()
                            + QStringLiteral("shelf/img/a.css\" />");
        const QString page = site.prepareTemplate();
        QVERIFY(site.placeStaged());
        QCOMPARE(QFile::exists(out + QStringLiteral("/items/shelf/img/a.css")), copied);
        QCOMPARE(page == QStringLiteral("<link href=\"shelf/img/a.css\" />"), copied);
        QVERIFY(QFile::exists(root.path() + QStringLiteral("/shelf/keep.txt")));
    }

    // Stop after the third row: what the export wrote is gone, the user's own files in the
    // chosen folder are kept.
    void stop_data()
    {
        QTest::addColumn<int>("stopAt");
        QTest::newRow("in the index") << 3;
        QTest::newRow("in the item pages") << 25;
    }
    void stop()
    {
        QFETCH(int, stopAt);
        OutputFixture fixture(settings.get(), 20);
        QTemporaryDir out;
        QFile mine(out.path() + QStringLiteral("/notes.txt"));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
        mine.close();
        const QStringList before = filesBelow(out.path());
        CHtmlSiteExport site(fixture.data.get(), &fixture.grid, out.path());
        site.pageTemplate = pageTemplate();
        int checks = 0;
        site.stopRequested = [&checks, stopAt] { return ++checks >= stopAt; };
        QCOMPARE(site.run(allRows(fixture.grid)), int(CHtmlSiteExport::EXPORT_CANCELLED));
        QCOMPARE(checks, stopAt);
        QCOMPARE(filesBelow(out.path()), before);
        QVERIFY(!QFileInfo::exists(out.path() + QStringLiteral("/items")));
    }

    // An index that cannot be written is reported, and no item page follows.
    void indexNotWritable()
    {
        OutputFixture fixture(settings.get(), 2);
        QTemporaryDir out;
        QDir().mkpath(out.path() + QStringLiteral("/index.html"));
        CHtmlSiteExport site(fixture.data.get(), &fixture.grid, out.path());
        site.pageTemplate = pageTemplate();
        QCOMPARE(site.run({0, 1}), int(CHtmlSiteExport::EXPORT_INDEX_FAILED));
        QVERIFY(!QFile::exists(out.path() + QStringLiteral("/items/item100.html")));
    }

    // A disk that runs full while the item pages are written: the export says so with the
    // system's reason, and the earlier site in the folder keeps every byte (the index is not
    // rewritten in place); nothing of this run is left, working files included.
    void fullDisk()
    {
        OutputFixture fixture(settings.get(), 60);
        SmallVolume volume;
        const QString folder = volume.filePath(QStringLiteral("site"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/items/images")));
        const QByteArray index("<html><body>the earlier index</body></html>");
        const QByteArray page("<html><body>an earlier page</body></html>");
        {
            QFile file(folder + QStringLiteral("/index.html"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(index);
            QFile item(folder + QStringLiteral("/items/item100.html"));
            QVERIFY(item.open(QIODevice::WriteOnly));
            item.write(page);
        }
        const QStringList before = volume.files();
        CHtmlSiteExport site(fixture.data.get(), &fixture.grid, folder);
        site.pageTemplate = pageTemplate();
        // Room for the index, its pictures and the first pages, not for all of them: a first
        // run that is stopped at its first item page shows how much that is.
        qint64 room = 4096;
        if (volume.isMounted()) {
            const qint64 free = volume.freeSpace();
            site.progress = [&](double value) {
                if (value > 30.0 && room == 4096)
                    room = free - volume.freeSpace() + 8 * 1024;
            };
            site.stopRequested = [&room] { return room != 4096; };
            QCOMPARE(site.run(allRows(fixture.grid)), int(CHtmlSiteExport::EXPORT_CANCELLED));
            QCOMPARE(volume.files(), before);
            site.stopRequested = nullptr;
        }
        double reached = 0;
        site.progress = [&reached](double value) { reached = value; };
        volume.fill(room);
        const int result = site.run(allRows(fixture.grid));
        volume.release();
        // A size limit in place of a full disk may already stop the index.
        QVERIFY(result == CHtmlSiteExport::EXPORT_FAILED
                || (!volume.isMounted() && result == CHtmlSiteExport::EXPORT_INDEX_FAILED));
        if (volume.isMounted())
            QVERIFY2(reached > 30.0 && reached < 90.0, qPrintable(QString::number(reached)));
        QVERIFY2(site.errorText.contains(volume.reason()), qPrintable(site.errorText));
        QCOMPARE(volume.files(), before);
        QCOMPARE(read(folder + QStringLiteral("/index.html")).toUtf8(), index);
        QCOMPARE(read(folder + QStringLiteral("/items/item100.html")).toUtf8(), page);

        // With room again the same export replaces the site whole.
        QCOMPARE(site.run(allRows(fixture.grid)), int(CHtmlSiteExport::EXPORT_DONE));
        QVERIFY(read(folder + QStringLiteral("/index.html")).contains(OutputFixture::bookTitle(59).toHtmlEscaped()));
        QVERIFY(read(folder + QStringLiteral("/items/item100.html")).contains(OutputFixture::bookTitle(0)));
        QVERIFY(volume.files().filter(QStringLiteral(".part")).isEmpty());
    }

    // A row whose first shown cell is empty links from its next cell; a row naming no item
    // is listed without a link, so that no link leads nowhere.
    void rowsWithoutCellsOrItems()
    {
        OutputFixture fixture(settings.get(), 3);
        fixture.grid.horizontalHeader()->moveSection(1, 0); // rating first
        delete fixture.grid.takeItem(0, 1);
        fixture.grid.item(2, 0)->setData(Qt::UserRole, 999);
        QTemporaryDir out;
        CHtmlSiteExport site(fixture.data.get(), &fixture.grid, out.path());
        site.pageTemplate = pageTemplate();
        QCOMPARE(site.run({0, 1, 2}), int(CHtmlSiteExport::EXPORT_DONE));
        const QString index = read(out.path() + QStringLiteral("/index.html"));
        QVERIFY(index.contains(QStringLiteral("<tr><td>&nbsp;</td><td><a href=\"items/item100.html\">Book 00 Emma</a>")));
        QVERIFY(!index.contains(QStringLiteral("item999")));
        QVERIFY(index.contains(QStringLiteral("Book 02 Ubik")));
        QVERIFY(!QFile::exists(out.path() + QStringLiteral("/items/item102.html")));
        QVERIFY(brokenLinks(out.path() + QStringLiteral("/index.html"), out.path()).isEmpty());
    }
};

SK_TEST_MAIN(TestHtmlSite)
#include "tst_htmlsite.moc"
