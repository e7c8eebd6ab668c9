#include "cardfixtures.h"
#include "creportpe.h"
#include "ctscontainerwidget.h"
#include "ctsitem.h"
#include "cwclcontainer.h"
#include "cwclcontainerwidget.h"
#include "cwclitem.h"
#include "cwizardcontentlist.h"
#include "cwizardcontentlistwin.h"
#include "skmodalscript.h"
#include "smallvolume.h"
#include "sklookcheck.h"
#include "sktestenv.h"
#include "uitestsettings.h"
#include "wizardfixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QSpinBox>

using SkTest::ModalScript;
using WizardFixture::choose;
using WizardFixture::readBack;

// The checklist and cards wizard: the field chip lists it is built on, the reports it lays
// out and saves, and its windows in two themes.
class TestWizard : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<CStorage> storage;
    std::unique_ptr<CDataFile> data;

    static QList<sReportItem *> contents(const sReportPage *page, int kind)
    {
        QList<sReportItem *> list;
        for (sReportItem *container : page->items) {
            if (container->content && container->content->kind() == kind)
                list << container->content;
        }
        return list;
    }

private slots:
    void initTestCase() { settings = makeUiSettings(); }

    void init()
    {
        dir.reset(new QTemporaryDir);
        CStorage::settings s;
        s.imageFolder = dir->path() + QStringLiteral("/store/");
        s.cacheFolder = dir->path() + QStringLiteral("/cache/");
        QDir().mkpath(s.imageFolder);
        storage.reset(new CStorage(nullptr, s));
        data.reset(new CDataFile(storage.get(), settings.get()));
        CardFixture::fillBooks(data.get(), 4);
    }

    void cleanup()
    {
        data.reset();
        storage.reset();
        dir.reset();
    }

    // The chip lists of the wizard take chips only from lists of their own kind and never
    // report a drop; a template chip hands out copies and stays.
    void chipLists()
    {
        CWCLContainer keeping(settings.get(), nullptr, true);
        CWCLContainer source(settings.get(), nullptr, false);
        keeping.resize(180, 190);
        source.resize(180, 190);
        auto *offered = new CWCLItem(settings.get(), source.content);
        offered->text = QStringLiteral("Title");
        offered->fieldIndex = 3;
        offered->fieldType = CDataFile::FT_STRING;
        offered->isTemplate = true;
        source.content->chips << offered;
        QSignalSpy reported(&keeping, &CWCLContainer::signalPress);

        QMimeData payload;
        payload.setData(QLatin1String(CWCLContainerWidget::MimeType), CWCLContainerWidget::encodeChip(offered));
        QVERIFY(keeping.content->dropPayload(&payload, source.content, QPoint(10, 10)));
        QCOMPARE(keeping.content->chips.size(), 1);
        QCOMPARE(keeping.content->chips.first()->fieldIndex, 3);
        QCOMPARE(keeping.content->chips.first()->fieldType, int(CDataFile::FT_STRING));
        QVERIFY(!keeping.content->chips.first()->isTemplate);
        QCOMPARE(QPoint(keeping.content->chips.first()->targetX(), keeping.content->chips.first()->targetY()), QPoint(6, 4));
        QCOMPARE(reported.count(), 0);

        // A chip of the quick cards creator is refused, and so is a drop from nowhere.
        CTSContainerWidget creatorList(settings.get(), true, nullptr);
        QVERIFY(!keeping.content->dropPayload(&payload, &creatorList, QPoint(10, 10)));
        QVERIFY(!keeping.content->dropPayload(&payload, nullptr, QPoint(10, 10)));
        QCOMPARE(keeping.content->chips.size(), 1);

        // Dragging the template away leaves it in its list.
        source.content->pressPosition = offered->geometry().center();
        offered->move(6, 4);
        source.content->pressPosition = QPoint(20, 10);
        CWCLContainerWidget::dragRunner = [](QDrag *) { return Qt::MoveAction; };
        source.content->startChipDrag();
        CWCLContainerWidget::dragRunner = [](QDrag *drag) { return drag->exec(Qt::MoveAction); };
        QCOMPARE(source.content->chips, (QList<CWCLItem *> {offered}));
    }

    // Three fields on the default page in two columns at line height 3: columns 390 units
    // wide, fields of 130, and 24 lines per column; the report takes the first free name.
    void checklist()
    {
        const QString folder = storage->storageSettings.imageFolder;
        for (const char *name : {"report1.fsr", "report2.fsr", "report3.fsr", "wizard_report1.fsr", "wizard_report2.fsr"}) {
            QFile f(folder + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        CWizardContentListWin window(data.get(), settings.get(), CWizardContentList::KIND_CHECKLIST, nullptr);
        CWizardContentList *wizard = window.content;
        QCOMPARE(window.windowTitle(), QStringLiteral("Checklist Wizard"));
        QCOMPARE(window.size(), QSize(580, 285));
        for (const char *key : {"title", "publ", "date"})
            QVERIFY2(choose(wizard, QLatin1String(key)), key);
        wizard->OnOk();
        QCOMPARE(wizard->resultCode, 0);
        QCOMPARE(wizard->reportPath, folder + QStringLiteral("wizard_report3.fsr"));
        QVERIFY(!QFile::exists(wizard->reportPath + QStringLiteral(".000")));

        auto report = readBack(data.get(), wizard->reportPath);
        QVERIFY(report);
        QCOMPARE(report->blocks.size(), 1);
        const sReportPage *block = report->blocks.first();
        QCOMPARE(block->size(), QSizeF(390, 30));
        const QList<sReportItem *> fields = contents(block, sReportItem::ITEM_FIELD);
        QCOMPARE(fields.size(), 3);
        QStringList keys;
        for (const sReportItem *field : fields) {
            keys << field->key;
            QCOMPARE(field->container->size().width(), 130.0);
        }
        QCOMPARE(keys, (QStringList {"title", "publ", "date"}));
        const sReportPage *page = report->pageGroups.first().first();
        QCOMPARE(page->repeatCount, 0);
        QCOMPARE(contents(page, sReportItem::ITEM_BLOCK).size(), 2 * 24);
        QVERIFY(contents(page, sReportItem::ITEM_CAPTION).isEmpty());
        // The lines fill the first column from the top before the second.
        const QList<sReportItem *> lines = contents(page, sReportItem::ITEM_BLOCK);
        QVERIFY(lines.at(1)->container->boundingRect().y() > lines.at(0)->container->boundingRect().y());
        QVERIFY(lines.at(24)->container->boundingRect().x() > lines.at(23)->container->boundingRect().x());
    }

    // Cards on the default page, 2 columns and 5 rows: cards of 53 x 25 cells; one picture on
    // the left takes 21 x 24 cells.
    void cards()
    {
        CWizardContentListWin window(data.get(), settings.get(), CWizardContentList::KIND_CARDS, nullptr);
        CWizardContentList *wizard = window.content;
        QCOMPARE(window.size(), QSize(580, 385));
        QCOMPARE(wizard->pictureField, data->findFieldByKey(QStringLiteral("images")));
        // Pictures come by their count, never as a chip.
        for (const CWCLItem *chip : wizard->chipsOf(CWizardContentList::LIST_AVAILABLE))
            QVERIFY(chip->fieldType != CDataFile::FT_IMAGELIST);
        QVERIFY(choose(wizard, QStringLiteral("title")));
        wizard->OnOk();
        QCOMPARE(wizard->resultCode, 0);
        auto report = readBack(data.get(), wizard->reportPath);
        QVERIFY(report);
        const sReportPage *block = report->blocks.first();
        QCOMPARE(block->size(), QSizeF(397, 187));
        const QList<sReportItem *> pictures = contents(block, sReportItem::ITEM_FIELD_IMAGE);
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures.first()->container->size(), QSizeF(157, 180));
        QCOMPARE(pictures.first()->index, 0);
        QCOMPARE(contents(block, sReportItem::ITEM_FIELD).size(), 1);
        QCOMPARE(contents(report->pageGroups.first().first(), sReportItem::ITEM_BLOCK).size(), 10);
        // "Field order" holds what the user put there, and nothing else.
        QCOMPARE(wizard->chipsOf(CWizardContentList::LIST_ORDER).size(), 1);
    }

    // A collection without an Image List field gets cards of fields alone.
    void cardsWithoutPictures()
    {
        CDataFile plain(storage.get(), settings.get());
        SkCollectionBuilder b(&plain);
        b.emptyTemplate();
        b.addField(CDataFile::FT_STRING, QStringLiteral("title"));
        b.addField(CDataFile::FT_CATEGORY, QStringLiteral("publ"));
        b.addItem();
        CWizardContentListWin window(&plain, settings.get(), CWizardContentList::KIND_CARDS, nullptr);
        QCOMPARE(window.content->pictureField, -1);
        window.content->imagesBox->setValue(3);
        QVERIFY(choose(window.content, QStringLiteral("publ")));
        window.content->OnOk();
        QCOMPARE(window.content->resultCode, 0);
        auto report = readBack(&plain, window.content->reportPath);
        QVERIFY(report);
        QVERIFY(contents(report->blocks.first(), sReportItem::ITEM_FIELD_IMAGE).isEmpty());
        const QList<sReportItem *> fields = contents(report->blocks.first(), sReportItem::ITEM_FIELD);
        QCOMPARE(fields.size(), 1);
        QCOMPARE(fields.first()->key, QStringLiteral("publ"));
    }

    void titleLine_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("captions");
        QTest::newRow("hidden, boxes ticked before") << 0 << 0;
        QTest::newRow("top") << 1 << 3;
        QTest::newRow("bottom") << 2 << 3;
    }
    void titleLine()
    {
        QFETCH(int, position);
        QFETCH(int, captions);
        CWizardContentListWin window(data.get(), settings.get(), CWizardContentList::KIND_CHECKLIST, nullptr);
        CWizardContentList *wizard = window.content;
        QVERIFY(!wizard->dateBox->isEnabled());
        wizard->titleCombo->setCurrentIndex(1);
        QVERIFY(wizard->dateBox->isEnabled() && wizard->pageNumbersBox->isEnabled());
        wizard->dateBox->setChecked(true);
        wizard->pageNumbersBox->setChecked(true);
        wizard->titleCombo->setCurrentIndex(position);
        QCOMPARE(wizard->dateBox->isEnabled(), position != 0);
        wizard->pageTitle = QStringLiteral("My shelf");
        QVERIFY(choose(wizard, QStringLiteral("title")));
        wizard->OnOk();
        auto report = readBack(data.get(), wizard->reportPath);
        QVERIFY(report);
        QCOMPARE(report->reportName, QStringLiteral("My shelf"));
        const QList<sReportItem *> found = contents(report->pageGroups.first().first(), sReportItem::ITEM_CAPTION);
        QCOMPARE(found.size(), captions);
        QStringList keys;
        for (const sReportItem *caption : found)
            keys << caption->key;
        if (captions)
            QCOMPARE(keys, (QStringList {"#text", "#date", "#pagenumber"}));
    }

    // Columns and rows divide the page, so they never go below 1.
    void countsStayPositive()
    {
        CWizardContentListWin window(data.get(), settings.get(), CWizardContentList::KIND_CARDS, nullptr);
        window.content->columnsBox->setValue(0);
        window.content->rowsBox->setValue(0);
        QCOMPARE(window.content->columnsBox->value(), 1);
        QCOMPARE(window.content->rowsBox->value(), 1);
        QVERIFY(choose(window.content, QStringLiteral("title")));
        window.content->OnOk();
        QCOMPARE(window.content->resultCode, 0);
    }

    // OK without fields, and Cancel, write nothing.
    void nothingChosen()
    {
        CWizardContentListWin window(data.get(), settings.get(), CWizardContentList::KIND_CHECKLIST, nullptr);
        window.content->OnOk();
        QCOMPARE(window.content->resultCode, -1);
        QVERIFY(QDir(storage->storageSettings.imageFolder).entryList(QDir::Files).isEmpty());
    }

    // A collection whose picture folder is not made yet still gets its report, in a new folder.
    void savesIntoAFolderNotYetMade()
    {
        storage->storageSettings.imageFolder = dir->path() + QStringLiteral("/new/store/");
        CWizardContentListWin window(data.get(), settings.get(), CWizardContentList::KIND_CHECKLIST, nullptr);
        CWizardContentList *wizard = window.content;
        QVERIFY(choose(wizard, QStringLiteral("title")));
        wizard->OnOk();
        QCOMPARE(wizard->resultCode, 0);
        QVERIFY(wizard->reportPath.startsWith(storage->storageSettings.imageFolder));
        QVERIFY(QFile::exists(wizard->reportPath));
    }

    // A report that cannot be saved is reported and the wizard stays open; the next OK lays
    // the cards out once more with each picture once.
    void failedSaveThenOk()
    {
        const QString folder = storage->storageSettings.imageFolder;
        storage->storageSettings.imageFolder = dir->path() + QStringLiteral("/not-a-folder/");
        QFile blocker(dir->path() + QStringLiteral("/not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        CWizardContentListWin window(data.get(), settings.get(), CWizardContentList::KIND_CARDS, nullptr);
        CWizardContentList *wizard = window.content;
        wizard->imagesBox->setValue(2);
        QVERIFY(choose(wizard, QStringLiteral("title")));
        ModalScript script;
        script.then(ModalScript::expectMessage(QStringLiteral("Error"), QStringLiteral("Can't save report!"), QStringLiteral("Ok")));
        script.start();
        wizard->OnOk();
        SkTest::verifyFinished(script);
        QCOMPARE(wizard->resultCode, -1);

        storage->storageSettings.imageFolder = folder;
        wizard->OnOk();
        QCOMPARE(wizard->resultCode, 0);
        auto report = readBack(data.get(), wizard->reportPath);
        QVERIFY(report);
        QCOMPARE(contents(report->blocks.first(), sReportItem::ITEM_FIELD_IMAGE).size(), 2);
    }

    // A full disk: the report is not left half written under its new name, no working file
    // stays, the reason is shown and the wizard stays open.
    void fullDisk()
    {
        SmallVolume volume;
        storage->storageSettings.imageFolder = volume.filePath(QStringLiteral("store/"));
        QVERIFY(QDir().mkpath(storage->storageSettings.imageFolder));
        CWizardContentListWin window(data.get(), settings.get(), CWizardContentList::KIND_CHECKLIST, nullptr);
        CWizardContentList *wizard = window.content;
        QVERIFY(choose(wizard, QStringLiteral("title")));
        ModalScript script;
        script.then(ModalScript::expectMessage(QStringLiteral("Error"),
                                               QStringLiteral("Can't save report!\n") + volume.reason(),
                                               QStringLiteral("Ok")));
        script.start();
        volume.fill(200);
        wizard->OnOk();
        volume.release();
        SkTest::verifyFinished(script);
        QCOMPARE(wizard->resultCode, -1);
        QVERIFY2(volume.files().isEmpty(), qPrintable(volume.files().join(QLatin1Char(' '))));
    }

    void windows_data()
    {
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("kind");
        QTest::newRow("checklist silver") << 0 << 0;
        QTest::newRow("cards silver") << 0 << 1;
        QTest::newRow("checklist lavender") << 3 << 0;
        QTest::newRow("cards lavender") << 3 << 1;
    }
    void windows()
    {
        QFETCH(int, theme);
        QFETCH(int, kind);
        settings->theme->setTheme(theme);
        CWizardContentListWin window(data.get(), settings.get(), kind, nullptr);
        for (const char *key : {"title", "publ"})
            QVERIFY(choose(window.content, QLatin1String(key)));
        window.content->titleCombo->setCurrentIndex(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(350); // chips glide to their rows
        const QString themeName = settings->theme->themeNames.at(settings->theme->currentTheme()).toLower().remove(QLatin1Char(' '));
        const QString path = SkTest::outputPath(QStringLiteral("output")) + QLatin1Char('/')
                             + (kind ? QStringLiteral("cards-wizard-") : QStringLiteral("checklist-wizard-")) + themeName
                             + QStringLiteral(".png");
        QVERIFY(window.grab().save(path));
        const QStringList faults = SkLook::faults(&window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        settings->theme->setTheme(0);
    }
};

SK_TEST_MAIN(TestWizard)
#include "tst_wizard.moc"
