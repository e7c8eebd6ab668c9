/*
 * Runs the authors window from the main window and checks that the collection file is not written
 * while that window is open. Before each test, init() saves a collection with one person to a
 * temporary folder and opens it in a fresh main window. The command returns only after its window
 * has closed, so a ModalScript is started first and its steps run inside the command. The tests
 * compare the bytes of the file, the modified flag and the busy flag during and after that time.
 */
#include "cappsettings.h"
#include "cdrawbutton.h"
#include "cimagemanager.h"
#include "cpersonsdlg.h"
#include "cpersonsdlgwin.h"
#include "cprogressdialog.h"
#include "cshelfkeep.h"
#include "ctab.h"
#include "cthemeresources.h"
#include "fs.h"
#include "skcollectionbuilder.h"
#include "skmainwindow.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using SkTest::ModalScript;

// The shell's Authors Manager command on an open collection.
class TestPersonsCommand : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FS> window;
    // Taken from window in init() and not owned here; use it only until cleanup() resets the
    // window.
    CShelfkeep *shelf = nullptr;
    QString path;

    static QByteArray bytes(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    // Fires the timer's signal by name, so a tick comes at once instead of after the 3 minutes set
    // in init().
    void tick() { QMetaObject::invokeMethod(shelf->autoSaveTimer, "timeout"); }

    // Gives null for any other kind of window, so checking the result also checks that the right
    // window opened.
    static CPersonsDlg *content(QWidget *dialog)
    {
        auto *host = qobject_cast<CPersonsDlgWin *>(dialog);
        return host ? host->content : nullptr;
    }

private slots:
    void initTestCase()
    {
        CThemeResources::install();
        CProgressDialog::install();
        CAppSettings settings;
        settings.save(); // no first start here
    }

    void init()
    {
        dir.reset(new QTemporaryDir);
        path = dir->filePath(QStringLiteral("authors.zfk"));
        {
            CDataFile file(nullptr, nullptr);
            SkCollectionBuilder builder(&file);
            builder.defaultTemplate(QStringLiteral("Authors"));
            builder.set(builder.addItem(), QStringLiteral("title"), QStringLiteral("Emma"));
            CPersonData austen;
            austen.firstName = QStringLiteral("Jane");
            austen.lastName = QStringLiteral("Austen");
            file.persons << austen;
            // Closes at the end of this block, which flushes the bytes to disk before OnOpenDoc()
            // reads the same path.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(SkCollectionBuilder::save(file));
        }
        window = SkTest::mainWindow();
        shelf = window->mainWidget;
        shelf->settings->autoSaveMinutes = 3;
        const QFileInfo info(path);
        // OnOpenDoc() is given no path here, so name and folder must both be set before the call.
        shelf->dataFile->fileName = info.fileName();
        shelf->dataFile->folder = info.absolutePath();
        shelf->OnOpenDoc(true);
        QCOMPARE(shelf->dataFile->persons.size(), 1);
        QVERIFY(!shelf->dataFile->modified);
    }

    void cleanup()
    {
        // The window goes first, while the folder of its open collection still exists.
        window.reset();
        dir.reset();
    }

    // The ribbon's Authors Manager button opens the window over the main window.
    void ribbonOpensManager()
    {
        CDrawButton *button = shelf->ribbon->authorsManagerButton;
        QVERIFY(button->isEnabled());
        ModalScript script;
        script.then([](QWidget *dialog) {
            QVERIFY(content(dialog));
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Authors Manager"));
            // The blank row 0 and Jane Austen in row 1.
            QCOMPARE(content(dialog)->personList->count(), 2);
            ModalScript::click("Close")(dialog);
        });
        script.start();
        button->click();
        SkTest::verifyFinished(script);
        QVERIFY(!shelf->busy);
    }

    // Autosave waits while the window is open: a photo stored but not yet applied to a
    // person would otherwise be swept away as an unused picture. The ticks that came
    // meanwhile save as soon as the window has closed, and the applied photo stays.
    void autosaveWaitsWhileOpen()
    {
        const QByteArray before = bytes(path);
        QString photoFile;
        ModalScript script;
        // photoFile is captured by reference: this step fills it inside OnAuthorsMgr(), and the
        // checks after the command read it.
        script.then([&](QWidget *dialog) {
            CPersonsDlg *dlg = content(dialog);
            QVERIFY(dlg);
            dlg->personList->setCurrentRow(1);
            QImage portrait(40, 60, QImage::Format_RGB32);
            portrait.fill(Qt::darkRed);
            // Goes straight into the image store, so at this point no person refers to the
            // picture.
            const CImageItem stored = shelf->dataFile->storage->addImage(portrait, "portrait");
            QVERIFY(stored.id > 0);
            dlg->photoManager->addImageItem(stored, false);
            photoFile = shelf->dataFile->storage->getImagePath(stored.id);
            QVERIFY(QFile::exists(photoFile));
            shelf->dataFile->modified = true; // an earlier Apply or Add
            tick();
            QVERIFY(QFile::exists(photoFile));
            QCOMPARE(bytes(path), before);
            // From here the photo belongs to the person, yet the next tick must still wait,
            // because the window is open.
            dlg->OnApply();
            tick();
            QCOMPARE(bytes(path), before);
            QVERIFY(shelf->busy);
            ModalScript::click("Close")(dialog);
        });
        script.start();
        shelf->OnAuthorsMgr();
        SkTest::verifyFinished(script);
        QVERIFY(!shelf->busy);
        QVERIFY(shelf->autoSaveTimer->isActive());
        // No tick is sent after closing, so a cleared flag and changed bytes show that the
        // postponed save ran within the command.
        QVERIFY(!shelf->dataFile->modified);
        QVERIFY(bytes(path) != before);
        QVERIFY(QFile::exists(photoFile));
        // Loading into a second collection shows that the photo reached the file and not just
        // memory.
        CDataFile reread(nullptr, nullptr);
        QCOMPARE(SkCollectionBuilder::load(reread, bytes(path)), 0);
        QCOMPARE(reread.persons.size(), 1);
        QCOMPARE(reread.persons.at(0).photos.size(), 1);
        QCOMPARE(reread.persons.at(0).photos.at(0).caption, QStringLiteral("portrait"));
    }

    // Without an open collection the command opens nothing.
    void nothingOpenNoWindow()
    {
        shelf->dataFile->clear();
        QVERIFY(shelf->dataFile->isNull());
        shelf->OnAuthorsMgr();
        // The main window is itself a top-level widget; this makes sure the loop below has
        // something to look at.
        QVERIFY(QApplication::topLevelWidgets().count() > 0);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<CPersonsDlgWin *>(w));
        QVERIFY(!shelf->busy);
    }
};

SK_TEST_MAIN(TestPersonsCommand)
#include "tst_personscommand.moc"
