/*
 * Tests the window that asks for CSV export or import options, and saves pictures of it and of the
 * category manager. One settings object and one small collection, built before the first test,
 * serve the whole class. The choice and closing tests read the window's boxes and its accepted
 * flag directly, while the picture test switches the shared theme first and then passes each
 * window to a helper that shows, saves and inspects it.
 */
#include "ccatmanagerdlg.h"
#include "ccatmanagerdlgwin.h"
#include "ccsvtransferdlg.h"
#include "ccsvtransferdlgwin.h"
#include "skcollectionbuilder.h"
#include "sklookcheck.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "uitestsettings.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

using SkTest::ModalScript;

// The CSV options window, and pictures of it and of the category manager in two themes.
class TestCsvWindows : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // Declared after settings because it is given a raw pointer to them: members are destroyed in
    // reverse order, so the collection goes first.
    std::unique_ptr<CDataFile> data;

    // Saves the window as name-theme.png, then fails if the look check lists any fault. The theme
    // must already be set, since the file name is taken from the current one.
    void store(QWidget *window, const QString &name)
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::qWait(100);
        const QString theme = settings->theme->themeNames.at(settings->theme->currentTheme())
                                      .toLower()
                                      .remove(QLatin1Char(' '));
        const QString path = SkTest::outputPath(QStringLiteral("setup")) + QLatin1Char('/') + name
                             + QLatin1Char('-') + theme + QStringLiteral(".png");
        // The picture is written before the faults are checked, so a failing window can still be
        // looked at.
        QVERIFY(window->grab().save(path));
        const QStringList faults = SkLook::faults(window);
        QVERIFY2(faults.isEmpty(), qPrintable(name + ": " + faults.join(QStringLiteral("; "))));
    }

private slots:
    void initTestCase()
    {
        settings = makeUiSettings();
        data.reset(new CDataFile(nullptr, settings.get()));
        SkCollectionBuilder b(data.get());
        b.defaultTemplate(QStringLiteral("Classic novels"));
        const int genre = data->findFieldByKey(QStringLiteral("subj"));
        // Spreads the twelve items over the template's genre values in turn. With 5 values, items
        // 0 to 4 take values 0 to 4 and item 5 starts again at 0. The value list must not be
        // empty, as its size is the divisor.
        for (int i = 0; i < 12; ++i) {
            QVariantList tags {i % data->fields.at(genre).values.size()};
            b.set(b.addItem(), QStringLiteral("subj"), tags);
        }
    }

    // Export offers three delimiters starting at the comma, import four starting at "Auto";
    // both offer the twelve encodings, "UTF-8" first, with the codec names as item data.
    void choices_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("delimiters");
        QTest::addColumn<QString>("title");
        QTest::newRow("export") << 0 << QStringList {",", ";", "\t"} << "Export";
        QTest::newRow("import") << 1 << QStringList {"Auto", ",", ";", "\t"} << "Import";
    }
    void choices()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, delimiters);
        QFETCH(QString, title);
        CCSVTransferDlgWin window(data.get(), settings.get(), nullptr, mode);
        CCSVTransferDlg *dlg = window.content;
        QCOMPARE(window.windowTitle(), title);
        QCOMPARE(window.size(), QSize(400, 120));
        QStringList shown;
        for (int i = 0; i < dlg->delimiterBox->count(); ++i)
            shown << dlg->delimiterBox->itemData(i).toString();
        QCOMPARE(shown, delimiters);
        // The tab is also checked by its label, because its item data is an invisible character.
        QCOMPARE(dlg->delimiterBox->itemText(dlg->delimiterBox->count() - 1), QStringLiteral("Tab"));
        QCOMPARE(dlg->delimiter(), delimiters.first());
        QCOMPARE(dlg->encodingBox->count(), 12);
        QCOMPARE(dlg->codecName(), QStringLiteral("UTF-8"));
        QCOMPARE(dlg->encodingBox->itemText(4), QStringLiteral("ANSI(Windows-1251)"));
        QCOMPARE(dlg->encodingBox->itemData(11).toString(), QStringLiteral("Windows-1258"));
    }

    // Ok accepts; the close button, Escape and Return do not (Escape closes the window).
    void closing()
    {
        {
            CCSVTransferDlgWin window(data.get(), settings.get(), nullptr, 0);
            // exec() blocks, so the keys are sent from a zero timer that fires once its event loop
            // runs. Return goes first, as the window must still be visible after it.
            QTimer::singleShot(0, &window, [&window] {
                QTest::keyClick(&window, Qt::Key_Return);
                QVERIFY(window.isVisible());
                QTest::keyClick(&window, Qt::Key_Escape);
                QVERIFY(!window.isVisible());
            });
            window.exec();
            QCOMPARE(window.content->accepted, 0);
        }
        {
            CCSVTransferDlgWin window(data.get(), settings.get(), nullptr, 1);
            QTimer::singleShot(0, &window, [&window] {
                // Moves off the default entry, so that UTF-16 below proves codecName() follows the
                // selection.
                window.content->encodingBox->setCurrentIndex(1);
                window.content->okButton->click();
            });
            window.exec();
            QCOMPARE(window.content->accepted, 1);
            QCOMPARE(window.content->codecName(), QStringLiteral("UTF-16"));
        }
    }

    void pictures_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("silver") << 0;
        QTest::newRow("lavender") << 3;
    }
    void pictures()
    {
        QFETCH(int, theme);
        // Set before the windows are built, so both their colours and the file names belong to
        // this theme.
        settings->theme->setTheme(theme);
        {
            CCSVTransferDlgWin window(data.get(), settings.get(), nullptr, 0);
            store(&window, QStringLiteral("csv-export"));
        }
        {
            CCSVTransferDlgWin window(data.get(), settings.get(), nullptr, 1);
            window.content->encodingBox->setCurrentIndex(4);
            store(&window, QStringLiteral("csv-import"));
        }
        {
            CCatManagerDlgWin window(data.get(), settings.get(), nullptr);
            // One row is checked and another is current, so the picture shows both states apart.
            // The list needs at least three rows for this.
            window.content->valueList->item(1)->setCheckState(Qt::Checked);
            window.content->valueList->setCurrentRow(2);
            store(&window, QStringLiteral("categorymanager"));
        }
    }
};

SK_TEST_MAIN(TestCsvWindows)
#include "tst_csvwindows.moc"
