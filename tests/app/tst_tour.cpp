#include "appfixtures.h"
#include "cappsettings.h"
#include "cdatagrid.h"
#include "cdialogplacer.h"
#include "cinfodlgwin.h"
#include "citempreview.h"
#include "clistwidget.h"
#include "coutputdialogs.h"
#include "cprogressdialog.h"
#include "cshelfkeep.h"
#include "cthemeresources.h"
#include "ctmpleditor.h"
#include "fs.h"
#include "skcollectionbuilder.h"
#include "sklookcheck.h"
#include "skmainwindow.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QPrinter>
#include <QTimer>

#include <functional>

using SkTest::ModalScript;

// Visits every modal window that a command opens, one after the other as they come up: each is
// photographed and checked once it is active, then answered (by the answer given for its title,
// else Escape, which must close it). Everything waits on the windows themselves, never on a
// fixed time, so a loaded machine only makes the tour slower.
class WindowVisitor : public QObject
{
public:
    using Visit = std::function<void(QWidget *window)>;

    WindowVisitor(Visit visit)
        : visit(std::move(visit))
    {
        timer.setInterval(20);
        connect(&timer, &QTimer::timeout, this, &WindowVisitor::poll);
        timer.start();
    }

private:
    void poll()
    {
        // A window visited before that has gone may come back (a reused message window).
        for (auto it = visited.begin(); it != visited.end();) {
            if (it->isNull() || !(*it)->isVisible())
                it = visited.erase(it);
            else
                ++it;
        }
        QWidget *window = QApplication::activeModalWidget();
        if (busy || !window || window->inherits("CProgressDialog") || visited.contains(window))
            return;
        visited.append(window);
        // The visit runs after this tick: an answer that opens the next window waits in that
        // window's event loop, and this timer must keep visiting meanwhile.
        busy = true;
        QPointer<QWidget> target(window);
        QTimer::singleShot(0, this, [this, target] {
            busy = false;
            if (target)
                visit(target);
        });
    }

    Visit visit;
    QTimer timer;
    QList<QPointer<QWidget>> visited;
    bool busy = false;
};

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
    QString csvPath;
    QString themeName;
    QStringList faults;
    QStringList visited;

    void note(const QString &name, const QString &fault)
    {
        faults << themeName + QLatin1Char(' ') + name + QStringLiteral(": ") + fault;
    }

    // Photographs and checks a shown window, then answers it: with `answer` when given (the
    // window must close then), else with Escape, which must close it.
    void look(QWidget *dialog, const QString &name, const ModalScript::Step &answer)
    {
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog, 60000))
            note(name, QStringLiteral("never became active"));
        QApplication::processEvents();
        const QString folder = SkTest::outputPath(QStringLiteral("tour/") + themeName);
        QDir().mkpath(folder);
        dialog->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        for (const QString &fault : SkLook::faults(dialog))
            note(name, fault);
        visited << name;
        if (answer) {
            QPointer<QWidget> target(dialog);
            answer(dialog);
            // A wrong answer leaves the window open: the tour goes on past it.
            if (target && !QTest::qWaitFor([&] { return !target || !target->isVisible(); }, 10000)) {
                note(name, QStringLiteral("the answer left it open"));
                target->close();
            }
            return;
        }
        if (!SkLook::closesWithEscape(dialog)) {
            note(name, QStringLiteral("Escape leaves it open"));
            dialog->close();
        }
    }

    // Runs a command and visits every modal window it opens, in the order they come; the
    // window number i is answered by answers[i] where one is given, else with Escape. The
    // pictures are named after the command, numbered from the second window on.
    void tour(const QString &name, const std::function<void()> &command,
              const QList<ModalScript::Step> &answers = {})
    {
        int shown = 0;
        WindowVisitor visitor([&](QWidget *dialog) {
            ++shown;
            const QString picture = shown == 1 ? name : name + QStringLiteral("-%1").arg(shown);
            look(dialog, picture, answers.value(shown - 1));
        });
        command();
        // The command returns once its last modal window is answered.
        if (shown == 0)
            note(name, QStringLiteral("the command opened no window"));
    }

    // Runs a command that opens a window of its own (not modal) and visits it.
    void tourWindow(const QString &name, const std::function<void()> &command, const char *className)
    {
        QPointer<QWidget> found;
        command();
        auto shown = [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->inherits(className) && w->isVisible())
                    found = w;
            return !found.isNull();
        };
        if (!QTest::qWaitFor(shown, 60000)) {
            note(name, QStringLiteral("the window did not show"));
            return;
        }
        look(found, name, {});
        if (found)
            found->close();
    }

private slots:
    void initTestCase()
    {
        CThemeResources::install();
        CProgressDialog::install();
        CDialogPlacer::install();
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
        // A file to import whose column names are long.
        csvPath = folder + QStringLiteral("/import.csv");
        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("Title of the book as printed on its title page,Publisher,Year of the first edition\r\n"
                  "The Voyage of the Dawn Treader and Other Tales of Far Islands,Oxford University Press,1952\r\n");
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
        {
            // Whatever opening the collection asks is answered by its default.
            ModalScript closer;
            closer.warnsOnWindowsLeftOpen = false;
            closer.graceMs = 0;
            closer.start();
            QVERIFY(SkTest::openCollection(shelf, collectionPath));
        }
        shelf->OnApplyStyle(theme);
        themeName = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(window->grab().save(SkTest::outputPath(QStringLiteral("tour/") + themeName)
                                    + QStringLiteral("/main.png")));
        shelf->listWidget->grid->selectRow(0);

        // The program's longest message (the English texts are the program's own: the
        // language file holds no longer ones), and a longer text of the same kind.
        tour(QStringLiteral("signin-warning"), [&] { emit shelf->settings->credentialStoreUnavailable(); });
        const QString longest = QStringLiteral(
                "No secure credential store is available: the cloud account stays signed in for "
                "this session only and you will be asked to sign in again the next time.");
        tour(QStringLiteral("message-long"), [&] {
            CInfoDlgWin::message(QStringLiteral("Information"), longest, shelf->settings, shelf);
        });
        tour(QStringLiteral("question"), [&] {
            CInfoDlgWin::question(QStringLiteral("Question"), longest, shelf->settings, shelf);
        });
        const ModalScript::Step yes = ModalScript::click(QStringLiteral("Yes"));
        tour(QStringLiteral("backupmanager"), [&] { shelf->OnBackupManager(); });
        tour(QStringLiteral("dbsettings"), [&] { shelf->OnChangeStructure(); });
        tour(QStringLiteral("currency"), [&] { shelf->OnCurSettings(); });
        tour(QStringLiteral("layoutmanager"), [&] { shelf->OnLayoutManager(); });
        // In the Template Editor, the Title field's dialog from the field list's Edit.
        const ModalScript::Step editTitleField = [](QWidget *window) {
            auto *editor = window->findChild<CTmplEditor *>();
            QVERIFY(editor);
            const QList<QListWidgetItem *> titles = editor->fieldList->findItems(QStringLiteral("Title"), Qt::MatchExactly);
            QVERIFY(!titles.isEmpty());
            editor->fieldList->setCurrentItem(titles.first());
            editor->fieldEditButton->click();
            SkLook::closesWithEscape(window);
        };
        tour(QStringLiteral("templateeditor"), [&] { shelf->OnEditTemplate(); },
             {yes, editTitleField});
        tour(QStringLiteral("statisticmanager"), [&] { shelf->preview->slotStatsDialog(); });
        tour(QStringLiteral("about"), [&] { shelf->OnAbout(); });
        tour(QStringLiteral("htmlfolder"), [&] { shelf->exportHtmlSite(false); });
        tour(QStringLiteral("itemeditor"), [&] { shelf->OnEditItem(); });
        tour(QStringLiteral("newitem"), [&] { shelf->OnAddItemNoWeb(); });
        tour(QStringLiteral("delete"), [&] { shelf->OnDelItem(); });
        tour(QStringLiteral("filter"), [&] { shelf->OnFilter(); });
        tour(QStringLiteral("searchsettings"), [&] { shelf->slotOnSearchSetting(); });
        tour(QStringLiteral("cardsmanager"), [&] { shelf->slotOnThumbSet(); });
        tour(QStringLiteral("newcollection"), [&] { shelf->slotCreatDBDialog(); });
        tour(QStringLiteral("password"), [&] { shelf->OnSetPassword(); });
        tour(QStringLiteral("savecopy"), [&] { shelf->OnSaveCopy(); });
        tour(QStringLiteral("csvimport"), [&] { shelf->OnImportCSV(); },
             {ModalScript::click(QStringLiteral("Ok")), ModalScript::choosePath(csvPath)});
        tour(QStringLiteral("csvexport"), [&] { shelf->OnExportCSV(); },
             {ModalScript::click(QStringLiteral("Ok")),
              ModalScript::choosePath(SkTest::homePath() + QStringLiteral("/tour/export-") + themeName + QStringLiteral(".csv"))});
        tour(QStringLiteral("report"), [&] { shelf->OnReport(); });
        tour(QStringLiteral("printpreview"), [&] { shelf->OnPrintPreview(); });
        tour(QStringLiteral("pdflist"), [&] { shelf->exportPdfList(); },
             {ModalScript::choosePath(SkTest::homePath() + QStringLiteral("/tour/list-") + themeName + QStringLiteral(".pdf"))});
        // Qt's print window as the report's Print opens it.
        tour(QStringLiteral("print"), [&] {
            QPrinter printer;
            COutputDialogs::printSetup(&printer, shelf, QStringLiteral("Print Report"));
        });
        tour(QStringLiteral("defaultvalues"), [&] { shelf->OnDataDefValues(); });
        tour(QStringLiteral("authors"), [&] { shelf->OnAuthorsMgr(); });
        tour(QStringLiteral("categories"), [&] { shelf->OnCategoryManager(); });
        tour(QStringLiteral("calculator"), [&] { shelf->OnFieldCalculator(); });
        tour(QStringLiteral("preferences"), [&] { shelf->OnPreferences(); });

        window.reset();
        for (const QString &fault : qAsConst(faults))
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));
    }
};

SK_TEST_MAIN(TestTour)
#include "tst_tour.moc"
