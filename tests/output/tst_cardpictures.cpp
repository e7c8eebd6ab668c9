/*
 * Opens the quick cards creator and the Cards Manager once per theme, saves a picture of each
 * window and fails if SkLook reports faults. initTestCase() prepares one collection of six books
 * and two card templates, which all theme rows share. Each row switches the theme first and only
 * then creates the windows, each in a block of its own so that the first is gone before the second
 * opens.
 */
#include "cardfixtures.h"
#include "ccmanagerthumbnaildlgwin.h"
#include "cmanagerthumbnaildlg.h"
#include "ctscontainer.h"
#include "ctscontainerwidget.h"
#include "creportcanvas.h"
#include "creportcreator.h"
#include "creportcreatorwin.h"
#include "ctsitem.h"
#include "cthumbnailsetting.h"
#include "cthumbnailsettingwin.h"
#include "sklookcheck.h"
#include "sktestenv.h"
#include "uitestsettings.h"

#include <QLabel>
#include <QListWidget>
#include <QMimeData>

// The quick cards creator and the Cards Manager in two colour themes, photographed for
// review and checked for what a user would see amiss.
class TestCardPictures : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // Declared after settings and so destroyed before it, because the data file is given a raw
    // pointer to the settings.
    std::unique_ptr<CDataFile> data;

    // The theme name becomes part of the file name, lower case and without blanks, so the rows do
    // not overwrite each other's pictures. A failing QVERIFY here returns only from this helper;
    // the calling test is marked as failed but goes on.
    void store(QWidget *window, const QString &name)
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(350); // chips glide to their rows
        const QString theme = settings->theme->themeNames.at(settings->theme->currentTheme())
                                      .toLower()
                                      .remove(QLatin1Char(' '));
        const QString path = SkTest::outputPath(QStringLiteral("cards")) + QLatin1Char('/') + name
                             + QLatin1Char('-') + theme + QStringLiteral(".png");
        QVERIFY(window->grab().save(path));
        // Checked after saving, so the picture exists even when faults are found.
        const QStringList faults = SkLook::faults(window);
        QVERIFY2(faults.isEmpty(), qPrintable(name + ": " + faults.join(QStringLiteral("; "))));
    }

private slots:
    void initTestCase()
    {
        settings = makeUiSettings();
        data.reset(new CDataFile(nullptr, settings.get()));
        CardFixture::fillBooks(data.get(), 6);
        // A card as the quick cards creator makes it (picture, title below, authors beside),
        // and a plain one.
        {
            CThumbnailSettingWin creator(data.get(), settings.get(), nullptr);
            creator.content->setting.fieldsBeside = {data->findFieldByKey(QStringLiteral("authors"))};
            CReportCreatorWin designer(data.get(), settings.get(), nullptr, CReportCreator::DESIGNER_CARD);
            designer.content->canvas->reportName = QStringLiteral("Picture card");
            // The creator lays out the card on the designer's canvas, and the canvas then writes
            // it as template bytes. saveReport() has to return 0 before they are added.
            creator.content->prepareCard(designer.content->canvas);
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            QCOMPARE(designer.content->canvas->saveReport(out), 0);
            data->cardTemplates << bytes;
        }
        data->cardTemplates << CardFixture::cardTemplate(data.get(), "Author card", QSizeF(300, 150), "authors");
    }

    void windows_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("silver") << 0;
        QTest::newRow("lavender") << 3;
    }
    void windows()
    {
        QFETCH(int, theme);
        settings->theme->setTheme(theme);
        {
            CThumbnailSettingWin window(data.get(), settings.get(), nullptr);
            CThumbnailSetting *creator = window.content;
            // The publisher beside the picture, as a drag from "Available fields" puts it.
            CTSContainerWidget *available = creator->lists.at(2)->content;
            const int publisher = data->findFieldByKey(QStringLiteral("publ"));
            for (const CTSItem *chip : qAsConst(available->chips)) {
                // Only the publisher chip is dropped. The loop ends right after the drop, so the
                // list is not walked further once a chip may have moved.
                if (chip->fieldIndex != publisher)
                    continue;
                QMimeData payload;
                payload.setData(QLatin1String(CTSContainerWidget::MimeType),
                                CTSContainerWidget::encodeChip(chip));
                QVERIFY(creator->lists.at(1)->content->dropPayload(&payload, available, QPoint(10, 10)));
            }
            creator->slotLoadPreview();
            QVERIFY(!creator->preview->pixmap(Qt::ReturnByValue).isNull());
            store(&window, QStringLiteral("quick-cards-creator"));
        }
        {
            CCManagerThumbnailDlgWin window(data.get(), settings.get(), nullptr);
            // Both templates from initTestCase() have to be listed, and the preview below has to
            // be filled without anything being selected here.
            QCOMPARE(window.content->templateList->count(), 2);
            QVERIFY(!window.content->preview->pixmap(Qt::ReturnByValue).isNull());
            store(&window, QStringLiteral("cards-manager"));
        }
    }
};

// Needs the moc file included below it, since the test class lives in this source file.
SK_TEST_MAIN(TestCardPictures)
#include "tst_cardpictures.moc"
