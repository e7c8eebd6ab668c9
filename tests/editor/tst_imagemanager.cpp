#include "cdatafile.h"
#include "cdefaulttemplate.h"
#include "ceditmarker.h"
#include "celistwidget.h"
#include "centrydlg.h"
#include "centrydlgwin.h"
#include "cimagemanager.h"
#include "cimgadj.h"
#include "cimgadjwin.h"
#include "cstorage.h"
#include "editortestsettings.h"
#include "skcollectionbuilder.h"
#include "sklookcheck.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/types.h>

using SkTest::ModalScript;

namespace {

QImage picture(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    {
        QPainter painter(&image);
        painter.setBrush(colour.darker(160));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
    }
    return image;
}

// Answers a multi-selection file chooser with several files of one folder.
ModalScript::Step chooseFiles(const QStringList &paths)
{
    return [paths](QWidget *dialog) {
        auto *chooser = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(chooser);
        QCOMPARE(chooser->fileMode(), QFileDialog::ExistingFiles);
        chooser->setDirectory(QFileInfo(paths.first()).path());
        QStringList names;
        for (const QString &path : paths)
            names << QLatin1Char('"') + QFileInfo(path).fileName() + QLatin1Char('"');
        chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(names.join(' '));
        QMetaObject::invokeMethod(chooser, "accept");
    };
}

QStringList captions(const CImageManager &m)
{
    QStringList out;
    for (const CImageItem &item : m.images)
        out << item.caption;
    return out;
}

QStringList itemTexts(const CImageManager &m)
{
    QStringList out;
    for (int i = 0; i < m.imageList->count(); ++i)
        out << m.imageList->item(i)->text();
    return out;
}

} // namespace

// The picture list of Image List and Icon fields and of persons: adding files (chooser and
// drops) into the image store with the count limits, refusing what is no picture, deleting
// with the remembered answer, moving, renaming, reordering by dragging, and adjusting a
// picture through the Edit Image window.
class TestImageManager : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CStorage> storage;
    std::unique_ptr<CDataFile> data;
    std::unique_ptr<EditorStage> stage;

    CImageManager *make(int maxCount, const QSize &size = QSize(500, 140))
    {
        auto *m = new CImageManager(nullptr, stage->page, maxCount, storage.get(), settings.get(),
                                    stage.get(), 1.0);
        m->dataFile = data.get();
        m->setGeometry(QRect(QPoint(10, 10), size));
        stage->show();
        m->show();
        return m;
    }

    QString file(const QString &name, const QImage &image = picture(120, 90, Qt::darkCyan))
    {
        const QString path = dir->filePath(QStringLiteral("in/") + name);
        QDir().mkpath(QFileInfo(path).path());
        if (!image.save(path))
            return QString();
        return path;
    }

    int storedFiles() const
    {
        return QDir(storage->storageSettings.imageFolder).entryList(QDir::Files).size();
    }

    void fill(CImageManager *m, int n)
    {
        const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow, Qt::magenta};
        for (int i = 0; i < n; ++i)
            QVERIFY(m->addFile(file(QStringLiteral("%1.png").arg(i + 1),
                                    picture(90 + 20 * i, 120, colours[i % 5]))));
    }

    // A drag entering the list: drops go to the widget that took the entry.
    static void enterList(QWidget *viewport, QMimeData *mime)
    {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
    }

    static void dropUrls(CImageManager *m, const QList<QUrl> &urls)
    {
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m, &drop);
    }

private slots:
    void initTestCase() { settings = makeEditorSettings(); }

    void init()
    {
        dir.reset(new QTemporaryDir);
        CStorage::settings s;
        s.imageFolder = dir->path() + QStringLiteral("/store/");
        s.cacheFolder = dir->path() + QStringLiteral("/cache/");
        storage.reset(new CStorage(nullptr, s));
        data.reset(new CDataFile(storage.get(), settings.get()));
        stage.reset(new EditorStage(settings.get(), QSize(640, 360)));
        settings->folderMemory.clear();
    }

    void cleanup()
    {
        stage.reset();
        data.reset();
        storage.reset();
        dir.reset();
    }

    // An Icon holds one picture: Clear and Move to First are hidden, Edit Image keeps its
    // fourth slot, and once a picture is there Add is greyed out and a dropped second file is
    // refused with the message.
    void iconHoldsOne()
    {
        CImageManager *m = make(1, QSize(300, 110));
        QVERIFY(m->clearButton->isHidden() && m->firstButton->isHidden());
        QCOMPARE(m->editButton->pos(), QPoint(4, 4 + 3 * 25));
        QVERIFY(m->addButton->isEnabled());
        QVERIFY(!m->delButton->isEnabled() && !m->editButton->isEnabled());
        QVERIFY(m->addFile(file(QStringLiteral("first.png"))));
        QVERIFY(!m->addButton->isEnabled());
        QVERIFY(m->delButton->isEnabled() && m->editButton->isEnabled());
        ModalScript script;
        script.then(ModalScript::expectMessage("Error", "You have added max number of images!", "Ok"));
        script.start();
        dropUrls(m, {QUrl::fromLocalFile(file(QStringLiteral("second.png")))});
        SkTest::verifyFinished(script);
        QCOMPARE(m->images.size(), 1);
        QCOMPARE(storedFiles(), 1);
    }

    // Sizes follow the scale, truncated: a wide widget has its buttons in a column at the
    // left (the list's x takes the scale twice), a square one in a row above the thumbnails.
    void layoutFollowsScale_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("del");
        QTest::addColumn<QRect>("list");
        QTest::addColumn<QRect>("line");
        QTest::newRow("wide at 1") << 1.0 << QSize(600, 200) << QPoint(4, 29)
                                   << QRect(39, 4, 557, 190) << QRect(28, 4, 1, 191);
        QTest::newRow("wide at 1.5") << 1.5 << QSize(600, 200) << QPoint(4, 41)
                                     << QRect(61, 4, 535, 190) << QRect(42, 4, 1, 191);
        QTest::newRow("square at 1.5") << 1.5 << QSize(300, 300) << QPoint(41, 4)
                                       << QRect(4, 58, 292, 235) << QRect(4, 42, 291, 1);
    }
    void layoutFollowsScale()
    {
        QFETCH(double, scale);
        QFETCH(QSize, size);
        QFETCH(QPoint, del);
        QFETCH(QRect, list);
        QFETCH(QRect, line);
        auto *m = new CImageManager(nullptr, stage->page, 50, storage.get(), settings.get(),
                                    nullptr, scale);
        stage->show();
        m->resize(size);
        m->show();
        QCOMPARE(m->addButton->size(), QSize(int(20 * scale), int(20 * scale)));
        QCOMPARE(m->delButton->pos(), del);
        QCOMPARE(m->imageList->geometry(), list);
        QCOMPARE(m->separator->geometry(), line);
        QCOMPARE(m->imageList->iconSize(), QSize(int(80 * scale), int(80 * scale)));
        QCOMPARE(m->imageList->gridSize(), QSize(int(80 * scale) + 8, int(80 * scale) + 32));
    }

    // Add with the list full says so instead of opening the chooser: persons hold 3, Image
    // List fields 50.
    void addWhenFull_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::newRow("photos of a person") << 3;
        QTest::newRow("image list") << 50;
    }
    void addWhenFull()
    {
        QFETCH(int, maximum);
        CImageManager *m = make(maximum);
        const QString one = file(QStringLiteral("one.png"), picture(16, 16, Qt::red));
        for (int i = 0; i < maximum; ++i)
            QVERIFY(m->addFile(one));
        QCOMPARE(m->images.size(), maximum);
        QVERIFY(!m->addButton->isEnabled());
        ModalScript script;
        script.then(ModalScript::expectMessage("Error", "You have added max number of images!", "Ok"));
        script.start();
        m->OnAddImage();
        SkTest::verifyFinished(script);
        QCOMPARE(m->images.size(), maximum);
    }

    // Five files chosen for room for two: two are stored and shown, the third says the list
    // is full and the last two are not tried. The chooser starts in the remembered folder and
    // remembers the new one (a backslash in a file name is part of the name, not a folder).
    void batchIntoRoomForTwo()
    {
        CImageManager *m = make(3);
        fill(m, 1);
        QStringList paths;
        for (int i = 0; i < 5; ++i)
            paths << file(QStringLiteral("batch%1.v2\\x.png").arg(i), picture(60, 40, Qt::darkBlue));
        settings->folderMemory.insert(QStringLiteral("openImage"), dir->path() + QStringLiteral("/in/"));
        ModalScript script;
        script.then([](QWidget *dialog) {
            auto *chooser = qobject_cast<QFileDialog *>(dialog);
            QVERIFY(chooser);
            QVERIFY(chooser->directory().path().endsWith(QStringLiteral("/in")));
            QCOMPARE(chooser->windowTitle(), QStringLiteral("Open Image"));
        });
        script.then(chooseFiles(paths));
        script.then(ModalScript::expectMessage("Error", "You have added max number of images!", "Ok"));
        script.start();
        m->addButton->click();
        SkTest::verifyFinished(script);
        QCOMPARE(captions(*m), (QStringList {"1", "batch0", "batch1"}));
        QCOMPARE(itemTexts(*m), captions(*m));
        QCOMPARE(storedFiles(), 3);
        QCOMPARE(m->imageList->currentRow(), 2);
        QCOMPARE(settings->folderMemory.value(QStringLiteral("openImage")),
                 dir->path() + QStringLiteral("/in/"));
    }

    // A damaged picture stops the batch with the message; the pictures before it stay, the
    // ones after it are not tried.
    void damagedFileStopsBatch()
    {
        CImageManager *m = make(50);
        const QString good1 = file(QStringLiteral("a.png"));
        const QString good2 = file(QStringLiteral("b.png"));
        const QString damaged = file(QStringLiteral("c.png"));
        QFile cut(damaged);
        QVERIFY(cut.open(QIODevice::ReadWrite));
        QByteArray bytes = cut.readAll();
        bytes.truncate(60);
        bytes[20] = 'X';
        cut.resize(0);
        cut.write(bytes);
        cut.close();
        const QString good3 = file(QStringLiteral("d.png"));
        ModalScript script;
        script.then(chooseFiles({good1, good2, damaged, good3}));
        script.then(ModalScript::expectMessage(QApplication::applicationDisplayName(),
                                               "The file " + damaged + " corrupted or is too large!",
                                               "Ok"));
        script.start();
        m->OnAddImage();
        SkTest::verifyFinished(script);
        QCOMPARE(captions(*m), (QStringList {"a", "b"}));
        QCOMPARE(storedFiles(), 2);
    }

    // Names that are no plain file are refused with the same message and without waiting: a
    // pipe named like a picture would otherwise keep the reader waiting forever.
    void notPlainFilesRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("folder") << "folder";
        QTest::newRow("missing") << "missing";
    }
    void notPlainFilesRefused()
    {
        QFETCH(QString, kind);
        CImageManager *m = make(50);
        const QString path = dir->filePath(QStringLiteral("odd.png"));
        if (kind == QLatin1String("pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(path));
        ModalScript script;
        script.then(ModalScript::expectMessage(QApplication::applicationDisplayName(),
                                               "The file " + path + " corrupted or is too large!",
                                               "Ok"));
        script.start();
        dropUrls(m, {QUrl::fromLocalFile(path), QUrl::fromLocalFile(file(QStringLiteral("after.png")))});
        SkTest::verifyFinished(script);
        QVERIFY(m->images.isEmpty());
        QCOMPARE(storedFiles(), 0);
    }

    // Dropped files: picture endings in any case are taken, other files and addresses that
    // are no local file are passed over silently.
    void droppedFiles()
    {
        CImageManager *m = make(50);
        const QString upper = file(QStringLiteral("SCAN.JPG"));
        const QString bmp = file(QStringLiteral("back.Bmp"));
        QFile text(dir->filePath(QStringLiteral("in/notes.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("words");
        text.close();
        dropUrls(m, {QUrl::fromLocalFile(upper), QUrl::fromLocalFile(text.fileName()),
                     QUrl(QStringLiteral("http://127.0.0.1:9/cover.png")), QUrl::fromLocalFile(bmp)});
        QCOMPARE(captions(*m), (QStringList {"SCAN", "back"}));
        QCOMPARE(storedFiles(), 2);

        QMimeData plain;
        plain.setText(QStringLiteral("cover.png"));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
        enter.setAccepted(false);
        QApplication::sendEvent(m, &enter);
        QVERIFY(!enter.isAccepted());
    }

    // An Icon's picture is scaled down to fit 64 x 64 before it is stored; a smaller one is
    // stored as it is.
    void iconIsFitted_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("2000 x 1000") << QSize(2000, 1000) << QSize(64, 32);
        QTest::newRow("300 x 900") << QSize(300, 900) << QSize(21, 64);
        QTest::newRow("40 x 20") << QSize(40, 20) << QSize(40, 20);
    }
    void iconIsFitted()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, stored);
        CImageManager *m = make(1);
        m->fitOnAdd = true;
        m->fitSize = QSize(64, 64);
        QVERIFY(m->addFile(file(QStringLiteral("big.png"), picture(size.width(), size.height(), Qt::red))));
        QCOMPARE(m->images.size(), 1);
        QCOMPARE(QImage(storage->getImagePath(m->images.at(0).id)).size(), stored);
    }

    // Deleting asks unless the collection remembers "skip_ask"; the box ticked on Yes makes it
    // remember, Yes without it writes the empty answer, No changes nothing.
    void deleteAsks_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<int>("left");
        QTest::addColumn<QVariant>("after");
        QTest::newRow("yes, do not ask again") << "" << "Yes" << true << 1 << QVariant("skip_ask");
        QTest::newRow("yes") << "" << "Yes" << false << 1 << QVariant("");
        QTest::newRow("no") << "" << "No" << true << 2 << QVariant();
        QTest::newRow("remembered") << "skip_ask" << "" << false << 1 << QVariant("skip_ask");
    }
    void deleteAsks()
    {
        QFETCH(QString, before);
        QFETCH(QString, answer);
        QFETCH(bool, tick);
        QFETCH(int, left);
        QFETCH(QVariant, after);
        CImageManager *m = make(50);
        fill(m, 2);
        if (!before.isEmpty())
            data->options.insert(QStringLiteral("askDeleteImage"), before);
        m->imageList->setCurrentRow(0);
        ModalScript script;
        if (!answer.isEmpty()) {
            script.then([](QWidget *dialog) {
                bool found = false;
                for (QLabel *label : dialog->findChildren<QLabel *>())
                    found = found || label->text().contains("Do You want to Delete selected Image?");
                QVERIFY(found);
            });
            script.then(ModalScript::tick(0, tick));
            script.then(ModalScript::click(answer));
        }
        script.start();
        m->delButton->click();
        SkTest::verifyFinished(script);
        QCOMPARE(m->images.size(), left);
        QCOMPARE(m->imageList->count(), left);
        if (left == 1)
            QCOMPARE(captions(*m), QStringList {"2"});
        if (after.isValid())
            QCOMPARE(data->options.value(QStringLiteral("askDeleteImage")), after.toString());
        else
            QVERIFY(!data->options.contains(QStringLiteral("askDeleteImage")));
        // The picture file stays in the store until the collection is saved.
        QCOMPARE(storedFiles(), 2);
    }

    // Clear asks first; Move to First moves the current picture, and does nothing for the
    // first one or without a current one; an in-place rename changes the caption only.
    void clearMoveRename()
    {
        CImageManager *m = make(50);
        fill(m, 4);
        m->imageList->setCurrentRow(2);
        m->firstButton->click();
        QCOMPARE(captions(*m), (QStringList {"3", "1", "2", "4"}));
        QCOMPARE(itemTexts(*m), captions(*m));
        m->firstButton->click();
        QCOMPARE(captions(*m), (QStringList {"3", "1", "2", "4"}));
        m->imageList->setCurrentRow(-1);
        m->OnMoveFirst();
        QCOMPARE(captions(*m), (QStringList {"3", "1", "2", "4"}));

        // Renamed in place as a user does: a click on the selected thumbnail opens the
        // caption, Return closes it.
        const int id = m->images.at(1).id;
        QWidget *viewport = m->imageList->viewport();
        const QPoint at = m->imageList->visualItemRect(m->imageList->item(1)).center();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QLineEdit *caption = nullptr;
        QTRY_VERIFY((caption = m->imageList->findChild<QLineEdit *>()) != nullptr);
        caption->selectAll();
        QTest::keyClicks(caption, QStringLiteral("back cover"));
        QTest::keyClick(caption, Qt::Key_Return);
        QTRY_COMPARE(m->images.at(1).caption, QStringLiteral("back cover"));
        QTRY_VERIFY(!m->imageList->findChild<QLineEdit *>());
        QCoreApplication::processEvents();
        QCOMPARE(m->images.at(1).caption, QStringLiteral("back cover"));
        QCOMPARE(m->imageList->item(1)->text(), QStringLiteral("back cover"));
        QCOMPARE(m->images.at(1).id, id);
        QVERIFY(QFile::exists(storage->getImagePath(id)));

        ModalScript script;
        script.then(ModalScript::expectMessage("Question", "Do You want to Delete All Images?", "No"));
        script.then(ModalScript::expectMessage("Question", "Do You want to Delete All Images?", "Yes"));
        script.start();
        m->clearButton->click();
        QCOMPARE(m->images.size(), 4);
        m->clearButton->click();
        SkTest::verifyFinished(script);
        QVERIFY(m->images.isEmpty());
        QCOMPARE(m->imageList->count(), 0);
        QVERIFY(!m->delButton->isEnabled());
    }

    // A thumbnail dragged onto another one moves its picture there: the third onto the first
    // gives 3, 1, 2, 4; the first onto the third gives 2, 3, 1, 4. A drop on empty space or on
    // itself changes nothing.
    void dragReorders_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("onto");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("3 onto 1") << 2 << 0 << QStringList {"3", "1", "2", "4"};
        QTest::newRow("1 onto 3") << 0 << 2 << QStringList {"2", "3", "1", "4"};
        QTest::newRow("4 onto 2") << 3 << 1 << QStringList {"1", "4", "2", "3"};
        QTest::newRow("onto empty space") << 1 << -1 << QStringList {"1", "2", "3", "4"};
        QTest::newRow("onto itself") << 1 << 1 << QStringList {"1", "2", "3", "4"};
    }
    void dragReorders()
    {
        QFETCH(int, from);
        QFETCH(int, onto);
        QFETCH(QStringList, order);
        CImageManager *m = make(50, QSize(600, 160));
        fill(m, 4);
        QMap<QString, int> ids;
        for (const CImageItem &item : m->images)
            ids.insert(item.caption, item.id);
        QWidget *viewport = m->imageList->viewport();
        const QPoint press = m->imageList->visualItemRect(m->imageList->item(from)).center();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, press);
        QCOMPARE(m->pressedRow, from);

        const QPoint at = onto < 0 ? QPoint(viewport->width() - 5, viewport->height() - 5)
                                   : m->imageList->visualItemRect(m->imageList->item(onto)).center();
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray());
        enterList(viewport, &mime);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        // The end of a drag: the drag object, a child of the list, goes away.
        delete new QObject(m->imageList);
        QCOMPARE(captions(*m), order);
        QCOMPARE(itemTexts(*m), order);
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(m->images.at(k).id, ids.value(order.at(k)));
            QCOMPARE(m->imageList->item(k)->data(Qt::UserRole).toInt(), ids.value(order.at(k)));
        }
        QCOMPARE(m->pressedRow, -1);
    }

    // In a batch, a Control-click on a button only puts the field back to untouched; a plain
    // click marks it edited and acts.
    void batchMarking()
    {
        bool ctrl = false;
        auto *m = new CImageManager(&ctrl, stage->page, 50, storage.get(), settings.get(),
                                    stage.get(), 1.0);
        m->dataFile = data.get();
        m->setGeometry(10, 10, 500, 140);
        stage->show();
        fill(m, 2);
        data->options.insert(QStringLiteral("askDeleteImage"), QStringLiteral("skip_ask"));
        CEditMarker::set(m, CEditMarker::edited());
        m->imageList->setCurrentRow(1);
        ctrl = true;
        m->delButton->click();
        QCOMPARE(m->images.size(), 2);
        QCOMPARE(CEditMarker::value(m), CEditMarker::untouched());
        ctrl = false;
        m->delButton->click();
        QCOMPARE(m->images.size(), 1);
        QCOMPARE(CEditMarker::value(m), CEditMarker::edited());
        // The list follows the widget's marker when painted.
        m->repaint();
        QCOMPARE(CEditMarker::value(m->imageList), CEditMarker::edited());
    }

    // Thumbnails of another list are not taken in.
    void foreignThumbnailsRefused()
    {
        CImageManager *m = make(50);
        fill(m, 2);
        QWidget *viewport = m->imageList->viewport();
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray());
        enterList(viewport, &mime);
        QDropEvent drop(m->imageList->visualItemRect(m->imageList->item(0)).center(),
                        Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QVERIFY(!drop.isAccepted());
        QCOMPARE(itemTexts(*m), (QStringList {"1", "2"}));
    }

    // Edit Image opens the picture on the crop page; Ok stores the adjusted picture as a new
    // one under the old caption (the old file stays), Cancel changes nothing.
    void editImage()
    {
        CImageManager *m = make(50);
        fill(m, 2);
        m->imageList->setCurrentRow(1);
        const CImageItem old = m->images.at(1);
        const QSize size = QImage(storage->getImagePath(old.id)).size();

        ModalScript script;
        script.then([](QWidget *dialog) {
            auto *window = qobject_cast<CImgAdjWin *>(dialog);
            QVERIFY(window);
            QCOMPARE(window->content->mode, 3);
            window->content->cancelButton->click();
        });
        script.then([](QWidget *dialog) {
            auto *window = qobject_cast<CImgAdjWin *>(dialog);
            QVERIFY(window);
            window->content->OnBut54();
            window->content->okButton->click();
        });
        script.then([](QWidget *dialog) {
            auto *window = qobject_cast<CImgAdjWin *>(dialog);
            QVERIFY(window);
            ModalScript::closeWindow()(window);
        });
        script.start();
        m->editButton->click();
        QCOMPARE(m->images.at(1).id, old.id);
        m->editButton->click();
        // A double click opens the window too; its close button returns nothing.
        const int adjusted = m->images.at(1).id;
        m->OnItemDoubleClicked(m->imageList->item(1));
        SkTest::verifyFinished(script);
        QCOMPARE(m->images.at(1).id, adjusted);
        const CImageItem now = m->images.at(1);
        QVERIFY(now.id != old.id);
        QCOMPARE(now.caption, old.caption);
        QCOMPARE(QImage(storage->getImagePath(now.id)).size(), size.transposed());
        QVERIFY(QFile::exists(storage->getImagePath(old.id)));
        QCOMPARE(m->imageList->item(1)->text(), old.caption);
        QCOMPARE(storedFiles(), 3);
    }

    // Without an image store (the template editor's sample) nothing can be added.
    void noStoreNoAdding()
    {
        auto *m = new CImageManager(nullptr, stage->page, 50, nullptr, settings.get(), nullptr, 1.0);
        m->setGeometry(10, 10, 300, 120);
        QVERIFY(!m->addButton->isEnabled());
        m->OnAddImage();
        QVERIFY(m->images.isEmpty());
    }

    // The list with pictures, wide (buttons in a column) and tall (buttons in a row), in two
    // colour themes, photographed for review.
    void pictures_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<QSize>("size");
        for (int theme : {0, 3}) {
            QTest::newRow(qPrintable(QStringLiteral("wide theme %1").arg(theme))) << theme << QSize(560, 130);
            QTest::newRow(qPrintable(QStringLiteral("tall theme %1").arg(theme))) << theme << QSize(300, 300);
        }
    }
    void pictures()
    {
        QFETCH(int, theme);
        QFETCH(QSize, size);
        settings->theme->setTheme(theme);
        stage.reset(new EditorStage(settings.get(), size + QSize(20, 20)));
        CImageManager *m = make(50, size);
        settings->theme->applyStyle(m->imageList, 4);
        fill(m, 5);
        m->imageList->item(2)->setText(QStringLiteral("back cover"));
        m->OnEditImageName();
        m->imageList->setCurrentRow(1);
        QVERIFY(QTest::qWaitForWindowExposed(stage.get()));
        if (size.width() > size.height())
            QCOMPARE(m->imageList->pos(), QPoint(39, 4));
        else
            QCOMPARE(m->imageList->pos(), QPoint(4, 39));
        QTest::qWait(50);
        const QString name = settings->theme->themeNames.at(theme).toLower().remove(' ');
        const QString path = SkTest::outputPath(QStringLiteral("pictures"))
                             + QStringLiteral("/imagelist-%1-%2.png")
                                       .arg(size.width() > size.height() ? "wide" : "tall", name);
        QVERIFY(stage->grab().save(path));
        const QStringList faults = SkLook::faults(stage.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        settings->theme->setTheme(0);
    }

    // The item editor's page with the book template's picture list holding an item's
    // pictures, in two colour themes.
    void editorPagePictures_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("theme 0") << 0;
        QTest::newRow("theme 3") << 3;
    }
    void editorPagePictures()
    {
        QFETCH(int, theme);
        settings->theme->setTheme(theme);
        CDefaultTemplate::build(data.get(), QStringLiteral("Books"), QImage(), settings->imagesFolder);
        SkCollectionBuilder b(data.get());
        CDataFile::slinedata *item = b.addItem();
        b.set(item, "title", "Solaris");
        QStringList pictures;
        const QColor colours[] = {QColor(180, 60, 40), QColor(40, 110, 160), QColor(200, 170, 60)};
        const char *names[] = {"front", "back", "spine"};
        for (int i = 0; i < 3; ++i)
            pictures << QStringLiteral("%1:%2")
                                .arg(storage->addImage(picture(140, 200, colours[i]), QString()).id)
                                .arg(QLatin1String(names[i]));
        QVERIFY(data->fields.size() > 2 && data->fields.at(2).type == CDataFile::FT_IMAGELIST);
        b.set(item, data->fields.at(2).key, pictures);
        CEntryDlgWin window(nullptr, storage.get(), settings.get());
        CEntryDlg *dlg = window.content;
        dlg->updateLayout(data.get());
        dlg->updateLayout(data.get(), item, false, 0, false, true);
        QVERIFY(dlg->imageTarget);
        QCOMPARE(dlg->imageTarget->images.size(), 3);
        QCOMPARE(dlg->imageTarget->imageList->item(1)->text(), QStringLiteral("back"));
        for (int page = 0; page < dlg->pageStack->count(); ++page) {
            if (dlg->pageStack->widget(page)->isAncestorOf(dlg->imageTarget))
                dlg->pageList->setCurrentRow(page);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(dlg->imageTarget->isVisible());
        QTest::qWait(50);
        const QString name = settings->theme->themeNames.at(theme).toLower().remove(' ');
        QVERIFY(window.grab().save(SkTest::outputPath(QStringLiteral("pictures"))
                                   + QStringLiteral("/itemeditor-pictures-%1.png").arg(name)));
        const QStringList faults = SkLook::clippedTexts(dlg->imageTarget);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        dlg->cancelButton->click();
        settings->theme->setTheme(0);
    }
};

SK_TEST_MAIN(TestImageManager)
#include "tst_imagemanager.moc"
