#include "cdbcreatormanager.h"
#include "cdbcreatormanagerwin.h"
#include "cnewfiledlg.h"
#include "cnewfiledlgwin.h"
#include "skcollectionbuilder.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "uitestsettings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

using SkTest::ModalScript;

// The new-collection wizard and the Create New chooser.
class TestNewFileDlg : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<CDataFile> open;
    QString folder;

    // The collection that is open while the wizard runs: the wizard may touch it only when
    // Create succeeds with the standard template.
    void makeOpenCollection()
    {
        open.reset(new CDataFile(nullptr, settings.get()));
        SkCollectionBuilder builder(open.get());
        builder.defaultTemplate(QStringLiteral("Open one"));
        builder.addItem();
        builder.addItem();
        open->fileName = QStringLiteral("open.zfk");
        open->folder = dir->path();
    }
    void verifyOpenUntouched()
    {
        QCOMPARE(open->name, QStringLiteral("Open one"));
        QCOMPARE(open->records.size(), 2);
        QCOMPARE(open->fileName, QStringLiteral("open.zfk"));
    }

    std::unique_ptr<CNewFileDlgWin> wizard(int mode = 0, const QByteArray *bytes = nullptr)
    {
        std::unique_ptr<CNewFileDlgWin> window(
                new CNewFileDlgWin(open.get(), settings.get(), nullptr, mode, bytes));
        window->content->folderEdit->setText(folder);
        window->content->fileNameEdit->clear();
        window->content->makeDefaultFileName();
        window->content->nameEdit->setText(QStringLiteral("My books"));
        return window;
    }

    static QStringList itemTexts(const QListWidget *list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    static ModalScript::Step expectMessage(const QString &text)
    {
        return ModalScript::expectMessage(QStringLiteral("Error"), text, QStringLiteral("Ok"));
    }

    static void finish(ModalScript &script) { SkTest::verifyFinished(script); }

    QByteArray templateBytes(int previewCount, const QImage &icon)
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder(&file).defaultTemplate(QStringLiteral("Template"));
        file.previewCount = uchar(previewCount);
        file.icon = icon;
        return SkCollectionBuilder::save(file);
    }

private slots:
    void initTestCase() { settings = makeUiSettings(); }

    void init()
    {
        dir.reset(new QTemporaryDir);
        folder = dir->path() + QLatin1Char('/');
        makeOpenCollection();
    }

    // "mybookcollection" while it is free, else the first number for which neither the
    // collection file nor a folder of that name exists; a folder without a trailing separator
    // is read as if it had one.
    void proposedName_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<bool>("separator");
        QTest::addColumn<QString>("expected");
        const QString base = QStringLiteral("mybookcollection");
        QTest::newRow("empty folder") << QStringList() << QStringList() << true << base;
        QTest::newRow("only a plain folder of the name")
                << QStringList() << QStringList {base} << true << base;
        QTest::newRow("file taken")
                << QStringList {base + ".zfk"} << QStringList() << true << base + "1";
        QTest::newRow("wrapper folder taken")
                << QStringList() << QStringList {base + ".zfk"} << true << base + "1";
        QTest::newRow("1 taken as file") << QStringList {base + ".zfk", base + "1.zfk"}
                                         << QStringList() << true << base + "2";
        QTest::newRow("1 taken as folder")
                << QStringList {base + ".zfk"} << QStringList {base + "1"} << true << base + "2";
        QTest::newRow("no separator")
                << QStringList {base + ".zfk"} << QStringList() << false << base + "1";
    }
    void proposedName()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(bool, separator);
        QFETCH(QString, expected);
        for (const QString &name : files) {
            QFile file(folder + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        for (const QString &name : folders)
            QVERIFY(QDir(folder).mkpath(name));
        CNewFileDlgWin window(open.get(), settings.get(), nullptr, 0, nullptr);
        CNewFileDlg *dlg = window.content;
        dlg->folderEdit->setText(separator ? folder : dir->path());
        dlg->fileNameEdit->clear();
        dlg->makeDefaultFileName();
        QCOMPARE(dlg->fileNameEdit->text(), expected);

        // A name in the field already stays; a name preset for a restored collection is tested.
        dlg->fileNameEdit->setText(QStringLiteral("mybookcollection"));
        dlg->makeDefaultFileName();
        QCOMPARE(dlg->fileNameEdit->text(), QStringLiteral("mybookcollection"));
        dlg->mode = 2;
        dlg->makeDefaultFileName();
        QCOMPARE(dlg->fileNameEdit->text(), expected);
    }

    // "books" and "books.zfk" give the same place: a wrapper folder named like the file
    // holding the file; Create fills the collection with the standard template and leaves no
    // test file behind.
    void create_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("path");
        QTest::newRow("without extension") << "books"
                                           << "books.zfk/books.zfk";
        QTest::newRow("with extension") << "books.zfk"
                                        << "books.zfk/books.zfk";
        QTest::newRow("other letter case") << "Books.ZFK"
                                           << "Books.ZFK.zfk/Books.ZFK.zfk";
        QTest::newRow("leading blanks in the name") << "  spaced"
                                                    << "  spaced.zfk/  spaced.zfk";
    }
    void create()
    {
        QFETCH(QString, typed);
        QFETCH(QString, path);
        auto window = wizard();
        CNewFileDlg *dlg = window->content;
        dlg->fileNameEdit->setText(typed);
        dlg->nameEdit->setText(QStringLiteral("  x"));
        dlg->iconList->setCurrentRow(3);
        dlg->previewQualityBox->setCurrentIndex(2);
        dlg->OnOk();
        QCOMPARE(dlg->result, 0);
        QCOMPARE(dlg->resultPath, folder + path);
        QCOMPARE(dlg->folderEdit->text(), folder + path.section('/', 0, 0) + "/");
        QVERIFY(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
        QCOMPARE(open->name, QStringLiteral("  x"));
        QCOMPARE(open->fields.size(), 34);
        QCOMPARE(open->records.size(), 0);
        QCOMPARE(open->icon.size(), QSize(96, 96));
        QCOMPARE(open->icon, dlg->currentIcon());
        QCOMPARE(qAlpha(open->icon.pixel(0, 0)), 0);
    }

    // Taken places, missing names and an unwritable folder are refused with their messages;
    // nothing is written and the open collection stays as it was, also after Cancel.
    void refused_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const QString exists = "Files or folders for new collection already exists!\r\nUse "
                               "another file name!";
        QTest::newRow("wrapper folder exists") << "dir books.zfk"
                                               << "books"
                                               << "Name" << exists;
        QTest::newRow("collection file exists") << "file books.zfk/books.zfk"
                                                << "books.zfk"
                                                << "Name" << exists;
        QTest::newRow("image folder exists") << "dir books.zfk/books"
                                             << "books"
                                             << "Name" << exists;
        QTest::newRow("wrapper is a file") << "file books.zfk"
                                           << "books"
                                           << "Name" << exists;
        QTest::newRow("no file name") << ""
                                      << ""
                                      << "Name"
                                      << "Wrong database file name!";
        QTest::newRow("blank collection name") << ""
                                               << "books"
                                               << "   "
                                               << "Wrong collection name!";
        QTest::newRow("unwritable folder")
                << "unwritable"
                << "books"
                << "Name"
                << "Bad DB name or destination folder is write-protected!\r\nUse another file "
                   "name!";
    }
    void refused()
    {
        QFETCH(QString, setup);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, message);
        if (setup.startsWith("dir "))
            QVERIFY(QDir(folder).mkpath(setup.mid(4)));
        if (setup.startsWith("file ")) {
            const QString path = folder + setup.mid(5);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Even root cannot create files here.
        const QString target = setup == "unwritable" ? QStringLiteral("/proc/") : folder;
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        auto window = wizard();
        CNewFileDlg *dlg = window->content;
        dlg->folderEdit->setText(target);
        dlg->fileNameEdit->setText(typed);
        dlg->nameEdit->setText(name);
        ModalScript script;
        script.then(expectMessage(message)).then(ModalScript::click("Cancel"));
        script.start();
        QTimer::singleShot(0, dlg, &CNewFileDlg::OnOk);
        window->exec();
        finish(script);
        QCOMPARE(dlg->result, -1);
        QVERIFY(dlg->resultPath.isEmpty());
        QCOMPARE(dlg->folderEdit->text(), target);
        if (target == folder)
            QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        else
            QVERIFY(!QFileInfo::exists(target + "books.zfk"));
        verifyOpenUntouched();
    }

    // Cancel and the title bar close the wizard with -1 and the open collection as it was.
    void cancelled_data()
    {
        QTest::addColumn<bool>("titleBar");
        QTest::newRow("Cancel") << false;
        QTest::newRow("title bar") << true;
    }
    void cancelled()
    {
        QFETCH(bool, titleBar);
        auto window = wizard();
        ModalScript script;
        script.then(titleBar ? ModalScript::closeWindow() : ModalScript::click("Cancel"));
        script.start();
        window->exec();
        finish(script);
        QCOMPARE(window->content->result, -1);
        verifyOpenUntouched();
        QCOMPARE(window->windowTitle(), QStringLiteral("New Collection"));
        QCOMPARE(window->size(), QSize(800, 580));
    }

    // Built-in icons are "Books 1" to "Books 16", 96x96 with the mask's rounded corners; a
    // custom picture of any shape is stretched to 96x96 and becomes the current icon.
    void icons()
    {
        auto window = wizard();
        CNewFileDlg *dlg = window->content;
        QStringList expected;
        for (int n = 1; n <= 16; ++n)
            expected << QStringLiteral("Books %1").arg(n);
        QCOMPARE(itemTexts(dlg->iconList), expected);
        QCOMPARE(dlg->iconList->currentRow(), 0);
        const QImage first = dlg->currentIcon();
        QCOMPARE(first.size(), QSize(96, 96));
        QCOMPARE(qAlpha(first.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(first.pixel(48, 48)), 255);
        // What the picture leaves clear stays clear inside the outline too.
        QImage clear(96, 96, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        clear.setPixel(48, 48, qRgba(0, 0, 255, 255));
        const QString hole = dir->filePath("hole.png");
        QVERIFY(clear.save(hole));

        QImage wide(300, 30, QImage::Format_RGB32);
        wide.fill(Qt::red);
        const QString picture = dir->filePath("wide.png");
        QVERIFY(wide.save(picture));
        ModalScript script;
        script.then(ModalScript::choosePath(picture));
        script.start();
        dlg->OnCustomIcon();
        finish(script);
        QCOMPARE(dlg->iconList->count(), 17);
        QCOMPARE(dlg->iconList->currentItem()->text(), QStringLiteral("Custom 17"));
        const QImage custom = dlg->currentIcon();
        QCOMPARE(custom.size(), QSize(96, 96));
        QCOMPARE(QColor(custom.pixel(48, 90)), QColor(Qt::red));
        QCOMPARE(qAlpha(custom.pixel(0, 95)), 0);

        ModalScript holeScript;
        holeScript.then(ModalScript::choosePath(hole));
        holeScript.start();
        dlg->OnCustomIcon();
        finish(holeScript);
        QCOMPARE(qAlpha(dlg->currentIcon().pixel(20, 20)), 0);
        QCOMPARE(dlg->iconList->count(), 18);

        // A file that is no picture changes nothing.
        ModalScript none;
        QFile text(dir->filePath("notes.png"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("no picture");
        text.close();
        none.then(ModalScript::choosePath(text.fileName()));
        none.start();
        dlg->OnCustomIcon();
        finish(none);
        QCOMPARE(dlg->iconList->count(), 18);
    }

    // With a template collection the wizard shows the template's icon and preview count,
    // Show All adds the built-in icons once, and Create leaves the open collection alone: the
    // caller writes and opens the template's copy.
    void templateMode()
    {
        QImage icon(96, 96, QImage::Format_ARGB32);
        icon.fill(Qt::blue);
        const QByteArray bytes = templateBytes(3, icon);
        auto window = wizard(1, &bytes);
        CNewFileDlg *dlg = window->content;
        QVERIFY(dlg->showAllButton->isVisibleTo(dlg));
        QCOMPARE(dlg->iconList->count(), 1);
        QCOMPARE(dlg->iconList->item(0)->text(), QString());
        QCOMPARE(QColor(dlg->currentIcon().pixel(48, 48)), QColor(Qt::blue));
        QCOMPARE(dlg->previewCountBox->currentIndex(), 2);

        dlg->slotShowAllIcon();
        QVERIFY(!dlg->showAllButton->isEnabled());
        QStringList expected {QString()};
        for (int n = 2; n <= 17; ++n)
            expected << QStringLiteral("Custom %1").arg(n);
        QCOMPARE(itemTexts(dlg->iconList), expected);
        QCOMPARE(dlg->iconList->currentRow(), 0);

        dlg->fileNameEdit->setText(QStringLiteral("copy"));
        dlg->OnOk();
        QCOMPARE(dlg->result, 0);
        QCOMPARE(dlg->resultPath, folder + "copy.zfk/copy.zfk");
        verifyOpenUntouched();

        // Bytes that are no collection give an empty icon; the wizard still works.
        const QByteArray junk("not a collection");
        auto other = wizard(1, &junk);
        QCOMPARE(other->content->iconList->count(), 1);
        QVERIFY(other->content->currentIcon().isNull()
                || qAlpha(other->content->currentIcon().pixel(48, 48)) == 0);
    }

    // The chooser reads the chosen collection and the ".jpg" files at the top of its image
    // folder, whatever their letter case, and nothing else.
    void readTemplate()
    {
        CDataFile file(nullptr, nullptr);
        SkCollectionBuilder builder(&file);
        builder.defaultTemplate(QStringLiteral("Source"));
        builder.addItem();
        const QByteArray bytes = SkCollectionBuilder::save(file);
        const QString path = dir->filePath("source.zfk");
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        QDir images(dir->filePath("source"));
        QVERIFY(images.mkpath("sub"));
        const QList<QPair<QString, QByteArray>> files {{"img00000001.jpg", "one"},
                                                       {"IMG00000002.JPG", "two"},
                                                       {"notes.txt", "text"},
                                                       {"sub/img00000003.jpg", "three"}};
        for (const auto &entry : files) {
            QFile f(images.filePath(entry.first));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(entry.second);
        }

        QByteArray data = "old";
        TemplateImageFiles pictures {{"old.jpg", "old"}};
        QVERIFY(CDBCreatorManager::readTemplate(path, &data, &pictures));
        QCOMPARE(data, bytes);
        QCOMPARE(pictures.size(), 2);
        QCOMPARE(pictures.at(0).fileName, QStringLiteral("img00000001.jpg"));
        QCOMPARE(pictures.at(0).data, QByteArray("one"));
        QCOMPARE(pictures.at(1).fileName, QStringLiteral("IMG00000002.JPG"));
        QCOMPARE(pictures.at(1).data, QByteArray("two"));

        // A file that does not load as a whole collection gives nothing.
        QFile cut(dir->filePath("cut.zfk"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() / 2));
        cut.close();
        for (const QString &bad : {dir->filePath("cut.zfk"), dir->filePath("missing.zfk")}) {
            QVERIFY(!CDBCreatorManager::readTemplate(bad, &data, &pictures));
            QVERIFY(data.isEmpty());
            QVERIFY(pictures.isEmpty());
        }
    }

    // Each button closes the chooser and asks for its command; a cancelled file choice keeps
    // it open with the template members emptied, and a file that is no collection is
    // refused with a message and starts nothing.
    void chooser_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("online gallery") << "Browse On-line Templates"
                                        << ""
                                        << "gallery";
        QTest::newRow("standard") << "Generate standard Template"
                                  << ""
                                  << "standard";
        QTest::newRow("existing") << "Use existing DB as Template"
                                  << "good"
                                  << "template";
        QTest::newRow("existing, cancelled") << "Use existing DB as Template"
                                             << "cancel"
                                             << "open";
        QTest::newRow("existing, no collection") << "Use existing DB as Template"
                                                 << "bad"
                                                 << "open";
    }
    void chooser()
    {
        QFETCH(QString, button);
        QFETCH(QString, file);
        QFETCH(QString, expected);
        const QString good = dir->filePath("good.zfk");
        {
            QFile out(good);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(templateBytes(1, QImage()));
        }
        const QString bad = dir->filePath("bad.zfk");
        {
            QFile out(bad);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("BooksFolio but no collection");
        }

        QByteArray data = "stale";
        TemplateImageFiles pictures {{"stale.jpg", "stale"}};
        CDBCreatorManagerWin window(open.get(), settings.get(), nullptr);
        window.content->templateData = &data;
        window.content->templateImages = &pictures;
        QCOMPARE(window.windowTitle(), QStringLiteral("Create New"));
        QCOMPARE(window.size(), QSize(604, 180));
        QSignalSpy gallery(window.content, &CDBCreatorManager::loadTemplateRequested);
        QSignalSpy newDoc(window.content, &CDBCreatorManager::newDocRequested);
        bool stillOpen = false;

        ModalScript script;
        script.then(ModalScript::click(button));
        if (file == "good")
            script.then(ModalScript::choosePath(good));
        else if (file == "cancel")
            script.then(ModalScript::choosePath(QString()));
        else if (file == "bad")
            script.then(ModalScript::choosePath(bad))
                    .then(expectMessage("Can't open file!\r\nThe file is damaged or is no "
                                        "collection file."));
        if (expected == "open")
            script.then([&stillOpen](QWidget *dialog) {
                stillOpen = dialog->windowTitle() == QStringLiteral("Create New");
                dialog->close();
            });
        script.start();
        window.exec();
        finish(script);

        QCOMPARE(gallery.count(), expected == "gallery" ? 1 : 0);
        QCOMPARE(newDoc.count(), expected == "standard" || expected == "template" ? 1 : 0);
        if (!newDoc.isEmpty())
            QCOMPARE(newDoc.first().first().toBool(), expected == "template");
        QCOMPARE(stillOpen, expected == "open");
        if (expected == "template")
            QCOMPARE(data, fileBytes(good));
        if (file == "cancel" || file == "bad") {
            QVERIFY(data.isEmpty());
            QVERIFY(pictures.isEmpty());
        }
    }

private:
    static QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

SK_TEST_MAIN(TestNewFileDlg)
#include "tst_newfiledlg.moc"
