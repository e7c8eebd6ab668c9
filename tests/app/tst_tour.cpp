#include "appfixtures.h"
#include "cappsettings.h"
#include "cinfodlgwin.h"
#include "citempreview.h"
#include "cprogressdialog.h"
#include "cshelfkeep.h"
#include "cthemeresources.h"
#include "fs.h"
#include "skcollectionbuilder.h"
#include "sklookcheck.h"
#include "skmainwindow.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <functional>

using SkTest::ModalScript;

// A tour of the program on a real X server as a new user takes it: the main window with a
// collection whose texts are as long as they get, and the windows and messages its commands
// open, in two themes. Each window is photographed under build/test-output/tour/ and checked
// as it is read: no text cut or drawn over another, no row shortened, the window on the
// screen and centred over the main window, and Escape closes it.
class TestTour : public QObject
{
    Q_OBJECT
    std::unique_ptr<FS> window;
    CShelfkeep *shelf = nullptr;
    QString collectionPath;
    QString themeName;
    QStringList faults;
    QStringList visited;

    // Photographs and checks the window the command brought up, then leaves it with Escape.
    ModalScript::Step visit(const QString &name)
    {
        return [this, name](QWidget *dialog) {
            dialog->activateWindow();
            if (!QTest::qWaitForWindowActive(dialog))
                QWARN("the window did not become active");
            QApplication::processEvents();
            const QString folder = SkTest::outputPath(QStringLiteral("tour/") + themeName);
            QDir().mkpath(folder);
            dialog->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
            for (const QString &fault : SkLook::readingFaults(dialog))
                faults << themeName + QLatin1Char(' ') + name + QStringLiteral(": ") + fault;
            visited << name;
            if (!SkLook::closesWithEscape(dialog)) {
                faults << themeName + QLatin1Char(' ') + name + QStringLiteral(": Escape leaves it open");
                dialog->close();
            }
        };
    }

    void tour(const QString &name, const std::function<void()> &command,
              const QList<ModalScript::Step> &before = {})
    {
        ModalScript script;
        script.graceMs = 8000;
        for (const ModalScript::Step &step : before)
            script.then(step);
        script.then(visit(name));
        script.start();
        command();
        SkTest::verifyFinished(script, 20000);
    }

private slots:
    void initTestCase()
    {
        CThemeResources::install();
        CProgressDialog::install();
        CAppSettings settings;
        settings.save();
        const QString folder = SkTest::homePath() + QStringLiteral("/tour");
        QDir().mkpath(folder);
        // Texts at their longest realistic length: a 60-character title and name.
        collectionPath = writeCollectionFile(
                folder + QStringLiteral("/tour.zfk"),
                QStringLiteral("Antiquarian books, first editions and signed copies 1890-1960"), 4,
                QString(), [](CDataFile &file) {
                    SkCollectionBuilder builder(&file);
                    builder.set(file.records.at(0), QStringLiteral("title"),
                                QStringLiteral("The Voyage of the Dawn Treader and Other Tales of Far Islands"));
                    for (CDataFile::slinedata *item : qAsConst(file.records))
                        builder.set(item, QStringLiteral("publ"), QStringLiteral("Oxford University Press"));
                });
    }

    void windows_data()
    {
        QTest::addColumn<int>("theme");
        QTest::newRow("silver") << 0;
        QTest::newRow("moss") << 5;
    }

    void windows()
    {
        QFETCH(int, theme);
        faults.clear();
        visited.clear();
        window = SkTest::mainWindow();
        shelf = window->mainWidget;
        window->setGeometry(40, 30, 1100, 700);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        ModalScript closer;
        closer.graceMs = 300;
        closer.start();
        QVERIFY(SkTest::openCollection(shelf, collectionPath));
        shelf->OnApplyStyle(theme);
        themeName = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(window->grab().save(SkTest::outputPath(QStringLiteral("tour/") + themeName)
                                    + QStringLiteral("/main.png")));

        // The longest message the program shows on one line, and a long list of problems.
        const QString longest = QStringLiteral(
                "No secure credential store is available: the cloud account stays signed in for "
                "this session only and you will be asked to sign in again the next time.");
        tour(QStringLiteral("message-long"), [&] {
            CInfoDlgWin::message(QStringLiteral("Information"), longest, shelf->settings, shelf);
        });
        tour(QStringLiteral("question"), [&] {
            CInfoDlgWin::question(QStringLiteral("Question"), longest, shelf->settings, shelf);
        });
        tour(QStringLiteral("backupmanager"), [&] { shelf->OnBackupManager(); },
             {visit(QStringLiteral("savequestion"))});
        tour(QStringLiteral("dbsettings"), [&] { shelf->OnChangeStructure(); });
        tour(QStringLiteral("currency"), [&] { shelf->OnCurSettings(); });
        tour(QStringLiteral("layoutmanager"), [&] { shelf->OnLayoutManager(); });
        tour(QStringLiteral("templateeditor"), [&] { shelf->OnEditTemplate(); },
             {ModalScript::expectMessage(QStringLiteral("Question"), QStringLiteral("change template"),
                                         QStringLiteral("Yes"))});
        tour(QStringLiteral("statisticmanager"), [&] { shelf->preview->slotStatsDialog(); });
        tour(QStringLiteral("about"), [&] { shelf->OnAbout(); });
        tour(QStringLiteral("htmlfolder"), [&] { shelf->exportHtmlSite(false); });

        window.reset();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

SK_TEST_MAIN(TestTour)
#include "tst_tour.moc"
