#include "appfixtures.h"
#include "caddlg.h"
#include "cappsettings.h"
#include "cbookupdatedlg.h"
#include "ccamwidget.h"
#include "ccategorymanager.h"
#include "ccombobox.h"
#include "cdateedit.h"
#include "celistwidget.h"
#include "centrydlg.h"
#include "cfakecamera.h"
#include "cimagemanager.h"
#include "clayoutmanagerdlg.h"
#include "clmcontainer.h"
#include "clmcontainerwidget.h"
#include "clmitem.h"
#include "cpersonsdlg.h"
#include "csdlcontainer.h"
#include "csdlitem.h"
#include "cslmanager.h"
#include "cstatsdlg.h"
#include "ctefielddlg.h"
#include "ctepageitem.h"
#include "ctepagedlg.h"
#include "ctextedit.h"
#include "cdatagrid.h"
#include "cdialogplacer.h"
#include "cfakecloudserver.h"
#include "cinfodlgwin.h"
#include "citempreview.h"
#include "clistwidget.h"
#include "cloopbackhttpserver.h"
#include "cmakeraddresses.h"
#include "cmanagerthumbnaildlg.h"
#include "cmemorycredentialstore.h"
#include "cpapersizedlg.h"
#include "cpropertieswidget.h"
#include "cpwitem.h"
#include "creportcanvas.h"
#include "creportcreator.h"
#include "creportpepages.h"
#include "cscriptrunner.h"
#include "csiteaddresses.h"
#include "sreportitem.h"
#include "ccustomreport.h"
#include "cloadtemplatedlg.h"
#include "cwizardcontentlist.h"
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
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QPointer>
#include <QPrinter>
#include <QElapsedTimer>
#include <QTimer>
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include <functional>

using SkTest::ModalScript;

// Visits every modal window that a command opens, one after the other as they come up: each is
// photographed and checked once it is active, then answered (by the answer given for its title,
// else Escape, which must close it). Everything waits on the windows themselves, never on a
// fixed time, so a loaded machine only makes the tour slower.
class WindowVisitor : public QObject
{
public:
    // The window and the window it was opened from (the one visited last that still shows, or
    // null for the first).
    using Visit = std::function<void(QWidget *window, QWidget *opener)>;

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
        QPointer<QWidget> opener = visited.isEmpty() ? nullptr : visited.last();
        visited.append(window);
        // The visit runs after this tick: an answer that opens the next window waits in that
        // window's event loop, and this timer must keep visiting meanwhile.
        busy = true;
        QPointer<QWidget> target(window);
        QTimer::singleShot(0, this, [this, target, opener] {
            busy = false;
            if (target)
                visit(target, opener);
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
    QString secondPath;
    QString csvPath;
    // A picture for the item editor's picture list, named as a user names a scan.
    QString coverPath;
    QString themeName;
    QStringList faults;
    QStringList visited;
    // The book sites, the maker's services and the template gallery, on this machine.
    CLoopbackHttpServer server;
    // The cloud service and the place where the program keeps its sign-in.
    std::unique_ptr<CFakeCloudServer> cloud;
    CMemoryCredentialStore store;
    // Texts as long as a user writes them.
    const QString longTitle = QStringLiteral("The Voyage of the Dawn Treader and Other Tales of Far Islands");

    // Time since the theme's tour began: each window's line says where a slow or stuck tour was.
    QElapsedTimer clock;

    void note(const QString &name, const QString &fault)
    {
        faults << themeName + QLatin1Char(' ') + name + QStringLiteral(": ") + fault;
    }

    void progress(const QString &name)
    {
        qInfo("%s %s at %.1f s", qPrintable(themeName), qPrintable(name), clock.elapsed() / 1000.0);
    }

    // Photographs a shown window and checks what its reader sees.
    void photograph(QWidget *dialog, const QString &name, bool active = true)
    {
        progress(name);
        dialog->activateWindow();
        if (active && !QTest::qWaitForWindowActive(dialog, 60000))
            note(name, QStringLiteral("never became active"));
        QApplication::processEvents();
        const QString folder = SkTest::outputPath(QStringLiteral("tour/") + themeName);
        QDir().mkpath(folder);
        dialog->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        for (const QString &fault : SkLook::faults(dialog))
            note(name, fault);
        visited << name;
    }

    // Photographs and checks a shown window, then answers it: with `answer` when given (the
    // window must close then), else with Escape, which must close it.
    void look(QWidget *dialog, const QString &name, const ModalScript::Step &answer,
              QWidget *opener = nullptr)
    {
        photograph(dialog, name);
        // A window that names no parent still belongs over the window it was opened from.
        if (!dialog->parentWidget())
            for (const QString &fault : SkLook::placement(dialog, opener ? opener : window.get()))
                note(name, fault);
        for (const QString &fault : SkLook::scrolledLineEdits(dialog))
            note(name, fault);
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

    // An answer that types a name into the window's text box, as a user types it, and presses Ok.
    static ModalScript::Step typedName(const QString &text)
    {
        return [text](QWidget *window) {
            auto *edit = window->findChild<QLineEdit *>();
            QVERIFY(edit);
            QTest::keyClicks(edit, text);
            ModalScript::click(QStringLiteral("Ok"))(window);
        };
    }

    // An answer that does `first` in the window and then presses Escape, which must close it.
    ModalScript::Step thenEscape(const ModalScript::Step &first)
    {
        return [first](QWidget *window) {
            QPointer<QWidget> target(window);
            first(window);
            if (target && target->isVisible())
                SkLook::closesWithEscape(target);
        };
    }

    // Runs a command and, once it shows a progress window, photographs that window and
    // presses its Cancel button. The watch runs on a timer: the command may wait for its
    // download in a loop of its own, or return at once and go on in the background.
    void cancelProgress(const QString &name, const std::function<void()> &command)
    {
        bool cancelled = false;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *progress = qobject_cast<CProgressDialog *>(w);
                if (!progress || !progress->isVisible() || cancelled)
                    continue;
                watch.stop();
                cancelled = true;
                if (!QTest::qWaitForWindowExposed(progress))
                    note(name, QStringLiteral("never shown on the screen"));
                photograph(progress, name, false);
                if (progress->button() && progress->button()->isVisible())
                    QTest::mouseClick(progress->button(), Qt::LeftButton);
                else
                    note(name, QStringLiteral("no visible Cancel"));
                return;
            }
        });
        watch.start();
        command();
        if (!QTest::qWaitFor([&] { return cancelled; }, 30000))
            note(name, QStringLiteral("the progress window did not show"));
        watch.stop();
    }

    // Runs a command that pops a menu up, photographs the menu, checks that it lies on the
    // screen and that Escape closes it.
    void tourMenu(const QString &name, const std::function<void()> &command)
    {
        command();
        QPointer<QMenu> menu;
        const bool shown = QTest::qWaitFor([&] {
            menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            return menu && menu->isVisible() && !menu->actions().isEmpty();
        }, 20000);
        if (!shown) {
            note(name, QStringLiteral("the menu did not show"));
            return;
        }
        progress(name);
        if (!QTest::qWaitForWindowExposed(menu))
            note(name, QStringLiteral("never shown on the screen"));
        const QString folder = SkTest::outputPath(QStringLiteral("tour/") + themeName);
        menu->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        visited << name;
        const QRect screen = menu->screen()->geometry();
        if (!screen.contains(menu->frameGeometry()))
            note(name, QStringLiteral("the menu at %1,%2 %3x%4 leaves the screen")
                               .arg(menu->x()).arg(menu->y()).arg(menu->width()).arg(menu->height()));
        for (QAction *action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            const QRect room = menu->actionGeometry(action);
            const int need = menu->fontMetrics().horizontalAdvance(action->text());
            if (need > room.width() || menu->fontMetrics().height() > room.height() + 1)
                note(name, QStringLiteral("\"%1\" needs %2x%3 but has %4x%5")
                                   .arg(action->text()).arg(need).arg(menu->fontMetrics().height())
                                   .arg(room.width()).arg(room.height()));
        }
        QTest::keyClick(menu, Qt::Key_Escape);
        if (!QTest::qWaitFor([&] { return !menu || !menu->isVisible(); }, 5000)) {
            note(name, QStringLiteral("Escape leaves it open"));
            menu->close();
        }
    }

    // Runs a command and visits every modal window it opens, in the order they come; the
    // window number i is answered by answers[i] where one is given, else with Escape. The
    // pictures are named after the command, numbered from the second window on.
    // The windows after the first take their names from `names` where given (the first is
    // named `name` all the same).
    void tour(const QString &name, const std::function<void()> &command,
              const QList<ModalScript::Step> &answers = {}, bool background = false,
              const QStringList &names = {})
    {
        int shown = 0;
        WindowVisitor visitor([&](QWidget *dialog, QWidget *opener) {
            ++shown;
            QString picture = shown == 1 ? name : name + QStringLiteral("-%1").arg(shown);
            if (shown > 1 && !names.value(shown - 1).isEmpty())
                picture = name + QLatin1Char('-') + names.at(shown - 1);
            look(dialog, picture, answers.value(shown - 1), opener);
        });
        // A command whose windows never let it return would hold the tour until the test's own
        // time limit, with nothing said: after a generous wait the window it waits in is named
        // and closed, one a minute, so the tour ends with a fault that says where.
        QTimer stuck;
        stuck.setInterval(60000);
        int waited = 0;
        connect(&stuck, &QTimer::timeout, this, [&] {
            if (++waited < 5)
                return;
            QWidget *open = QApplication::activeModalWidget();
            if (!open)
                open = QApplication::activePopupWidget();
            note(name, QStringLiteral("still waiting after %1 min in %2 \"%3\"")
                               .arg(waited).arg(QString::fromLatin1(open ? open->metaObject()->className() : "no window"),
                                                open ? open->windowTitle() : QString()));
            if (open)
                open->close();
        });
        stuck.start();
        command();
        // The command returns once its last modal window is answered; one that goes on in
        // the background (a network answer) is waited for until its windows were answered.
        if (background && !QTest::qWaitFor([&] { return shown > 0 && !QApplication::activeModalWidget(); }, 60000))
            note(name, QStringLiteral("its windows did not come and go"));
        if (shown == 0)
            note(name, QStringLiteral("the command opened no window"));
    }

    // Runs a command that pops up a window of its own event loop (a calendar under a date
    // field): the popup is photographed and checked once it shows, then Escape must close it.
    // The watch runs on a timer, inside the popup's loop.
    void tourPopup(const QString &name, const std::function<void()> &command)
    {
        bool seen = false;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [&] {
            QWidget *popup = QApplication::activePopupWidget();
            if (seen || !popup || !popup->isVisible())
                return;
            watch.stop();
            seen = true;
            if (!QTest::qWaitForWindowExposed(popup))
                note(name, QStringLiteral("never shown on the screen"));
            photograph(popup, name, false);
            QPointer<QWidget> target(popup);
            QTest::keyClick(popup, Qt::Key_Escape);
            if (!QTest::qWaitFor([&] { return !target || !target->isVisible(); }, 5000)) {
                note(name, QStringLiteral("Escape leaves it open"));
                target->close();
            }
        });
        watch.start();
        command();
        if (!seen)
            note(name, QStringLiteral("the popup did not show"));
        watch.stop();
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

    // In the report or card designer: a text element with a long text, chosen, brings its
    // properties; then the page's, a new block's and the element's font and colour windows,
    // each from its own button; Escape then closes the designer (its question about saving
    // answered by Escape too).
    ModalScript::Step designer()
    {
        return [this](QWidget *window) {
            auto *creator = window->findChild<CReportCreator *>();
            QVERIFY(creator);
            CReportCanvas *canvas = creator->canvas;
            sReportItem *text = canvas->addTextItem(longTitle, QPoint(20, 20));
            QVERIFY(text && text->container);
            text->container->setSelected(true);
            creator->OnPageSelectionChanged();
            QApplication::processEvents();
            photograph(window, QStringLiteral("%1-element").arg(currentTour));
            QTest::mouseClick(creator->propertiesButton, Qt::LeftButton);
            if (creator->pages && creator->pages->addBlockButton->isVisible())
                QTest::mouseClick(creator->pages->addBlockButton, Qt::LeftButton);
            for (int kind : {int(CPWItem::ROW_FONT), int(CPWItem::ROW_COLOR)}) {
                for (CPWItem *row : qAsConst(creator->grid->items)) {
                    if (row->kind == kind) {
                        creator->grid->OnItemsActions(row);
                        break;
                    }
                }
            }
            SkLook::closesWithEscape(window);
        };
    }
    QString currentTour;

    // The item editor and the windows its field editors open, from their buttons: the
    // authors list's questions, the tags' manager, the picture list's file chooser, picture
    // window and questions, the question when a file is dropped on a text, then its web search
    // and camera pages (the camera a stand-in). Each window is answered with Escape.
    void itemEditorWindows()
    {
        const ModalScript::Step editor = [this](QWidget *window) {
            auto *content = window->findChild<CEntryDlg *>();
            QVERIFY(content);
            auto *authors = content->findChild<CSLManager *>();
            QVERIFY(authors);
            authors->entryBox->setFocus();
            QTest::keyClicks(authors->entryBox, QStringLiteral("Clive Staples Lewis and Pauline Baynes"));
            QTest::mouseClick(authors->addButton, Qt::LeftButton);
            QTest::mouseClick(authors->delButton, Qt::LeftButton);
            QTest::mouseClick(authors->clearButton, Qt::LeftButton);
            auto *tags = content->findChild<CCategoryManager *>();
            QVERIFY(tags);
            QTest::mouseClick(tags->managerButton, Qt::LeftButton);
            CImageManager *pictures = content->imageTarget;
            QVERIFY(pictures);
            QTest::mouseClick(pictures->addButton, Qt::LeftButton);
            if (!QTest::qWaitFor([&] { return pictures->imageList->count() > 0; }, 10000)) {
                note(QStringLiteral("itemeditor"), QStringLiteral("the chosen picture was not added"));
            } else {
                pictures->imageList->setCurrentRow(0);
                QTest::mouseClick(pictures->editButton, Qt::LeftButton);
                QTest::mouseClick(pictures->delButton, Qt::LeftButton);
                QTest::mouseClick(pictures->clearButton, Qt::LeftButton);
            }
            // A file dropped on a text field: copy it or link it.
            auto *text = content->findChild<CTextEdit *>();
            QVERIFY(text);
            QMimeData files;
            files.setUrls({QUrl::fromLocalFile(coverPath)});
            // The drop goes where the drag entered.
            QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(text->viewport(), &enter);
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(text->viewport(), &drop);
            if (!visited.contains(QStringLiteral("itemeditor-dropfile")))
                note(QStringLiteral("itemeditor-dropfile"), QStringLiteral("no question came"));
            // The web search page with the item's phrase, then the camera page, switched on.
            const int pages = content->pageList->count();
            content->pageList->setCurrentRow(pages - 2);
            content->phraseEdit->setText(longTitle);
            content->phraseEdit->setCursorPosition(0);
            photograph(window, QStringLiteral("itemeditor-websearch"));
            content->pageList->setCurrentRow(pages - 1);
            CCamWidget *camera = content->camera;
            QVERIFY(camera);
            QTest::mouseClick(camera->onButton, Qt::LeftButton);
            if (!QTest::qWaitFor([&] { return camera->cameraOn && !camera->lastFrame.empty(); }, 10000))
                note(QStringLiteral("itemeditor-camera"), QStringLiteral("the camera did not start"));
            photograph(window, QStringLiteral("itemeditor-camera"));
            QTest::mouseClick(camera->offButton, Qt::LeftButton);
            content->pageList->setCurrentRow(0);
            SkLook::closesWithEscape(window);
        };
        CFakeCameraDevices devices;
        QImage frame(640, 480, QImage::Format_RGB32);
        frame.fill(QColor(90, 120, 160));
        devices.setCamera(0, std::make_shared<CFakeCamera>(QList<QImage> {frame}));
        selectLongTitle();
        tour(QStringLiteral("itemeditor"), [&] { shelf->OnEditItem(); },
             {editor, {}, {}, {}, ModalScript::choosePath(coverPath)}, false,
             {QString(), QStringLiteral("authors-delete"), QStringLiteral("authors-clear"),
              QStringLiteral("tags"), QStringLiteral("addpicture"), QStringLiteral("picture"),
              QStringLiteral("picture-delete"), QStringLiteral("pictures-clear"),
              QStringLiteral("dropfile")});
    }

    // The template editor and its windows: a field's menu, the Title field's dialog with its
    // font and colour windows, a new field's dialog turned into a formula with the formula
    // window and the message for a missing name, the page's properties, the questions before a
    // page or a field is deleted and before the changes are applied. Everything is answered
    // with Escape.
    void templateEditorWindows()
    {
        const ModalScript::Step editor = [this](QWidget *window) {
            auto *content = window->findChild<CTmplEditor *>();
            QVERIFY(content);
            // A field's menu, from a right click on its box.
            CTEPageItem *box = nullptr;
            for (CTEPageItem *candidate : qAsConst(content->boxes))
                if (!box && candidate->isVisible() && !candidate->isNameBox())
                    box = candidate;
            QVERIFY(box);
            tourMenu(QStringLiteral("templateeditor-fieldmenu"), [&] {
                QTest::mouseClick(content, Qt::RightButton, Qt::NoModifier, box->mapTo(content, box->rect().center()));
            });
            const QList<QListWidgetItem *> titles = content->fieldList->findItems(QStringLiteral("Title"), Qt::MatchExactly);
            QVERIFY(!titles.isEmpty());
            content->fieldList->setCurrentItem(titles.first());
            QTest::mouseClick(content->fieldEditButton, Qt::LeftButton);
            QTest::mouseClick(content->fieldAddButton, Qt::LeftButton);
            QTest::mouseClick(content->pageEditButton, Qt::LeftButton);
            content->pageBox->setCurrentIndex(1);
            QTest::mouseClick(content->pageDelButton, Qt::LeftButton);
            content->pageBox->setCurrentIndex(0);
            content->fieldList->setCurrentItem(content->fieldList->findItems(QStringLiteral("Publisher"), Qt::MatchExactly).value(0));
            QTest::mouseClick(content->fieldDelButton, Qt::LeftButton);
            QTest::mouseClick(content->okButton, Qt::LeftButton);
            SkLook::closesWithEscape(window);
        };
        const ModalScript::Step titleField = [](QWidget *window) {
            auto *field = window->findChild<CTEFieldDlg *>();
            QVERIFY(field);
            QTest::mouseClick(field->titleFontButton, Qt::LeftButton);
            QTest::mouseClick(field->titleColorButton, Qt::LeftButton);
            SkLook::closesWithEscape(window);
        };
        const ModalScript::Step newField = [this](QWidget *window) {
            auto *field = window->findChild<CTEFieldDlg *>();
            QVERIFY(field);
            const int formula = field->typeBox->findText(CDataFile::getTypeName(CDataFile::FT_FORMULA));
            QVERIFY(formula >= 0);
            field->typeBox->setCurrentIndex(formula);
            QTest::keyClicks(field->titleEdit, QStringLiteral("Replacement value with the dust jacket"));
            field->titleEdit->home(false);
            photograph(window, QStringLiteral("templateeditor-newfield-typed"));
            QTest::mouseClick(field->formulaButton, Qt::LeftButton);
            field->titleEdit->clear();
            QTest::mouseClick(field->okButton, Qt::LeftButton);
            SkLook::closesWithEscape(window);
        };
        const ModalScript::Step page = [this](QWidget *window) {
            auto *page = window->findChild<CTEPageDlg *>();
            QVERIFY(page);
            // A page name as long as the window keeps it.
            page->titleEdit->selectAll();
            QTest::keyClicks(page->titleEdit, QStringLiteral("Bibliography, sources and notes"));
            page->titleEdit->home(false);
            photograph(window, QStringLiteral("templateeditor-page-named"));
            SkLook::closesWithEscape(window);
        };
        tour(QStringLiteral("templateeditor"), [&] { shelf->OnEditTemplate(); },
             {ModalScript::click(QStringLiteral("Yes")), editor, titleField, {}, {}, newField, {}, {}, page},
             false,
             {QString(), QString(), QStringLiteral("titlefield"), QStringLiteral("titlefield-font"),
              QStringLiteral("titlefield-colour"), QStringLiteral("newfield"),
              QStringLiteral("newfield-formula"), QStringLiteral("newfield-noname"),
              QStringLiteral("page"), QStringLiteral("page-delete"), QStringLiteral("field-delete"),
              QStringLiteral("apply")});
    }

    // The Layout Manager and its windows: a field's font and colour windows, and a new layout
    // named with a character the layout text cannot hold, its message, then the name window
    // again.
    void layoutManagerWindows()
    {
        const ModalScript::Step manager = [](QWidget *window) {
            auto *content = window->findChild<CLayoutManagerDlg *>();
            QVERIFY(content);
            QWidget *chip = nullptr;
            for (CLMContainer *area : qAsConst(content->areas))
                for (CLMItem *item : qAsConst(area->content->chips))
                    if (item && !chip && item->isVisible())
                        chip = item;
            QVERIFY(chip);
            QTest::mouseClick(chip, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
            QTest::mouseClick(content->titleFontButton, Qt::LeftButton);
            QTest::mouseClick(content->titleColorButton, Qt::LeftButton);
            QTest::mouseClick(content->newButton, Qt::LeftButton);
            SkLook::closesWithEscape(window);
        };
        const ModalScript::Step name = typedName(QStringLiteral("Reading room shelves & the boxes in the attic"));
        tour(QStringLiteral("layoutmanager"), [&] { shelf->OnLayoutManager(); },
             {manager, {}, {}, name}, false,
             {QString(), QStringLiteral("font"), QStringLiteral("colour"), QStringLiteral("newname"),
              QStringLiteral("newname-refused"), QStringLiteral("newname-again")});
    }

    // The Statistic Manager and its windows: a data set's script editor, a new setting's name
    // window, the question before it is deleted, and the message for a name with a marker.
    void statisticManagerWindows()
    {
        const ModalScript::Step manager = [this](QWidget *window) {
            auto *content = window->findChild<CStatsDlg *>();
            QVERIFY(content);
            QWidget *chip = nullptr;
            for (CSDLItem *item : qAsConst(content->areas.at(CStatsDlg::AreaOrder)->content->chips))
                if (item && !chip && item->isVisible())
                    chip = item;
            QVERIFY(chip);
            QTest::mouseClick(chip, Qt::LeftButton, Qt::NoModifier, QPoint(10, 8));
            content->nameEdit->setFocus();
            content->nameEdit->selectAll();
            QTest::keyClicks(content->nameEdit, QStringLiteral("First editions by decade and publisher"));
            content->nameEdit->home(false);
            photograph(window, QStringLiteral("statisticmanager-chip"));
            QTest::mouseClick(content->editButton, Qt::LeftButton);
            QTest::keyClicks(content->nameEdit, QStringLiteral(" [|]"));
            QTest::mouseClick(content->newButton, Qt::LeftButton);
            QTest::mouseClick(content->deleteButton, Qt::LeftButton);
            SkLook::closesWithEscape(window);
        };
        const ModalScript::Step name = typedName(QStringLiteral("First editions by decade and publisher"));
        tour(QStringLiteral("statisticmanager"), [&] { shelf->preview->slotStatsDialog(); },
             {manager, {}, {}, name}, false,
             {QString(), QStringLiteral("script"), QStringLiteral("marker"),
              QStringLiteral("newsetting"), QStringLiteral("deletesetting")});
    }

    // Chooses the item with the long title in the main window's list.
    void selectLongTitle()
    {
        CDataGrid *grid = shelf->listWidget->grid;
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QTableWidgetItem *cell = grid->item(row, 0);
            if (cell && cell->data(Qt::UserRole).toInt() == shelf->dataFile->records.at(0)->itemId)
                grid->selectRow(row);
        }
    }

    // The windows of the online lookup, against the loopback book site: the add window with
    // a long title and an ISBN typed, its results, and the site settings; the book updater over
    // the selected items and its site settings.
    void onlineWindows()
    {
        selectLongTitle();
        currentTour = QStringLiteral("addwindow");
        tour(currentTour, [&] { shelf->OnAddItemWeb(); }, {thenEscape([this](QWidget *window) {
                 auto *add = window->findChild<CAddDlg *>();
                 QVERIFY(add);
                 add->titleEdit->setFocus();
                 add->titleEdit->setText(longTitle);
                 add->codeEdit->setFocus();
                 QTest::keyClicks(add->codeEdit, QStringLiteral("978-1-2345-6789-0"));
                 auto found = [&] {
                     return add->resultList->count() > 0
                            && add->resultList->item(0)->text().startsWith(QLatin1String("War & Peace"));
                 };
                 if (!QTest::qWaitFor(found, 30000))
                     note(currentTour, QStringLiteral("the search found nothing"));
                 photograph(window, QStringLiteral("addwindow-results"));
                 QTest::mouseClick(add->settingsButton, Qt::LeftButton);
             })});
        currentTour = QStringLiteral("bookupdater");
        tour(currentTour, [&] { shelf->OnBookUpdater(); }, {thenEscape([](QWidget *window) {
                 auto *updater = window->findChild<CBookUpdateDlg *>();
                 QVERIFY(updater);
                 QTest::mouseClick(updater->settingsButton, Qt::LeftButton);
             })});
    }

    // The report chooser, a new report's page window with a long name, the report designer
    // and its windows; the checklist and cards wizards with their page windows; the Cards
    // Manager's quick cards creator and the card designer.
    void reportWindows()
    {
        currentTour = QStringLiteral("reportchooser");
        tour(currentTour, [&] { shelf->OnTACT(); },
             {thenEscape([](QWidget *window) {
                  auto *chooser = window->findChild<CCustomReport *>();
                  QVERIFY(chooser);
                  QTest::mouseClick(chooser->newButton, Qt::LeftButton);
              }),
              [this](QWidget *window) {
                  auto *paper = window->findChild<CPaperSizeDlg *>();
                  QVERIFY(paper);
                  paper->titleEdit->setFocus();
                  paper->titleEdit->setText(longTitle);
                  photograph(window, QStringLiteral("reportchooser-2-named"));
                  QTest::mouseClick(paper->okButton, Qt::LeftButton);
              },
              designer()});
        for (const auto &wizard : {qMakePair(QStringLiteral("checklistwizard"), 0),
                                   qMakePair(QStringLiteral("cardswizard"), 1)}) {
            currentTour = wizard.first;
            tour(currentTour, [&] { shelf->slotOnContentList(wizard.second); },
                 {thenEscape([](QWidget *window) {
                     auto *content = window->findChild<CWizardContentList *>();
                     QVERIFY(content);
                     QTest::mouseClick(content->pageSettingsButton, Qt::LeftButton);
                 })});
        }
        currentTour = QStringLiteral("cardscreator");
        tour(currentTour, [&] { shelf->slotOnThumbSet(); },
             {thenEscape([](QWidget *window) {
                  auto *manager = window->findChild<CManagerThumbnailDlg *>();
                  QVERIFY(manager);
                  QTest::mouseClick(manager->newButton, Qt::LeftButton);
              }),
              ModalScript::click(QStringLiteral("Ok")), designer(),
              thenEscape(ModalScript::click(QStringLiteral("Set Background")))});
    }

    // The cloud windows against the loopback cloud service: the restore's question and the
    // cloud manager with long copy names, the sign-in prompt when the service refuses the
    // token, and the send's messages.
    void cloudWindows()
    {
        const auto token = cloud->issueAccessToken();
        shelf->settings->storeCloudToken(token.first, token.second);
        const ModalScript::Step yes = ModalScript::click(QStringLiteral("Yes"));
        // Nothing to save first: the send goes straight to the service.
        shelf->dataFile->modified = false;
        tour(QStringLiteral("cloudmanager"), [&] { shelf->onSyncDropBox(); }, {yes});
        tour(QStringLiteral("cloudsend"), [&] { shelf->OnSendDropBox(); }, {}, true);
        cloud->revokeTokens();
        // The sign-in prompt comes when the service answers, over the manager or before it
        // shows: the manager stays open until the prompt was seen.
        const ModalScript::Step untilPrompt = [this](QWidget *window) {
            if (!window->inherits("CCloudLoginDlg")
                && !QTest::qWaitFor([&] { return visited.contains(QStringLiteral("cloudsignin-3")); }, 20000))
                note(QStringLiteral("cloudsignin"), QStringLiteral("no sign-in prompt came"));
            SkLook::closesWithEscape(window);
        };
        tour(QStringLiteral("cloudsignin"), [&] { shelf->onSyncDropBox(); }, {yes, untilPrompt, untilPrompt});
        tour(QStringLiteral("cloudsend-signin"), [&] { shelf->OnSendDropBox(); }, {}, true);
    }

    // The update check's three answers (a newer version, up to date, no answer), the
    // installer's download and the add-on refresh, each against the loopback maker's service.
    void updateWindows()
    {
        server.setResponse(QStringLiteral("/upd/zfkupd2.php"), "50C0C;");
        tour(QStringLiteral("update-offer"), [&] { shelf->onUpdate(); }, {}, true);
        server.setResponse(QStringLiteral("/upd/zfkupd2.php"), "50C0B;");
        tour(QStringLiteral("update-current"), [&] { shelf->onUpdate(); }, {}, true);
        server.setResponse(QStringLiteral("/upd/zfkupd2.php"), "", 500);
        tour(QStringLiteral("update-failed"), [&] { shelf->onUpdate(); }, {}, true);

        // The installer that starts and then hangs: its progress window, cancelled.
        CLoopbackHttpServer::Response hanging;
        hanging.body = QByteArray(200000, 'x');
        hanging.stallAfter = 1000;
        server.setResponse(QStringLiteral("/site/files/shelfkeep-setup.run"), hanging);
        CMakerAddresses::setLinuxInstallerPath(QStringLiteral("files/shelfkeep-setup.run"));
        cancelProgress(QStringLiteral("update-download"), [&] { shelf->OnDownloadUpdate(); });
        CMakerAddresses::setLinuxInstallerPath(QString());

        // The add-on refresh: the index names a newer package whose download hangs.
        server.setResponse(QStringLiteral("/addons/zfk/desk-parsers/1/index.php"),
                           "0[,]99.0[,]Books[,]parser-new.prb");
        CLoopbackHttpServer::Response stalled;
        stalled.stall = true;
        server.setResponse(QStringLiteral("/addons/zfk/desk-parsers/1/parser-new.prb"), stalled);
        cancelProgress(QStringLiteral("addon-update"), [&] { shelf->onForcedUpdate(); });
        if (!QTest::qWaitFor([&] { return !shelf->pendingAddOnReply && !shelf->progressDlg->isVisible(); }, 20000))
            note(QStringLiteral("addon-update"), QStringLiteral("Cancel did not end the refresh"));
        // The next main window's start-up check and refresh find nothing to offer.
        for (const QString &path : {QStringLiteral("/upd/zfkupd2.php"),
                                    QStringLiteral("/addons/zfk/desk-parsers/1/index.php"),
                                    QStringLiteral("/addons/zfk/desk-parsers/1/parser-new.prb")})
            server.setResponse(path, QByteArray(), 404);
    }

private slots:
    void initTestCase()
    {
        CThemeResources::install();
        CProgressDialog::install();
        CDialogPlacer::install();
        CAppSettings::setCredentialStore(&store);
        CAppSettings settings;
        settings.save();
        // The book site of the lookup (Open Library) and the maker's services on this machine.
        QVERIFY(server.listen());
        CScriptRunner::setProcessEventsInterval(50);
        for (const char *site : {"https://openlibrary.org", "https://covers.openlibrary.org"})
            CSiteAddresses::setAddress(QLatin1String(site), server.url().toString());
        QFile books(SkTest::dataPath(QStringLiteral("online/openlibrary-books-isbn.json")));
        QVERIFY(books.open(QIODevice::ReadOnly));
        server.setResponse(QStringLiteral("/api/books"), books.readAll(), 200, "application/json");
        CMakerAddresses::setUpdateService(server.url(QStringLiteral("/upd/")).toString());
        CMakerAddresses::setAddOnService(server.url(QStringLiteral("/addons/")).toString());
        CMakerAddresses::setWebSite(server.url(QStringLiteral("/site/")).toString());
        CMakerAddresses::setTemplateGallery(server.url(QStringLiteral("/zfktemplates/")).toString());
        server.setResponse(QStringLiteral("/zfktemplates/"),
                           "<html><body style='font-family:sans-serif'><h2>Templates</h2>"
                           "<p><a href='antiquarian.zfk'>Antiquarian books, first editions and "
                           "signed copies 1890-1960</a></p></body></html>");
        // The cloud service with copies of long-named collections.
        cloud.reset(new CFakeCloudServer);
        QVERIFY(cloud->listen());
        cloud->install();
        cloud->makeFolder(QStringLiteral("dropbox/FolioShelfkeep"));
        cloud->putFile(QStringLiteral("dropbox/FolioShelfkeep/tour_Antiquarian_books_first_editions_and_signed_copies_1890-1960_5c0ffee.zfksync"), "x");
        cloud->putFile(QStringLiteral("dropbox/FolioShelfkeep/stamps_My_Stamps_99.zfksync"), "x");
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
        secondPath = writeCollectionFile(folder + QStringLiteral("/stamps.zfk"),
                                         QStringLiteral("Stamps of the British Empire and Commonwealth 1840-1970"), 2);
        coverPath = folder + QStringLiteral("/Dawn Treader first edition, dust jacket front.png");
        QImage cover(300, 420, QImage::Format_RGB32);
        cover.fill(QColor(150, 60, 40));
        QVERIFY(cover.save(coverPath));
        // A file to import whose column names are long.
        csvPath = folder + QStringLiteral("/import.csv");
        QFile csv(csvPath);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("Title of the book as printed on its title page,Publisher,Year of the first edition\r\n"
                  "The Voyage of the Dawn Treader and Other Tales of Far Islands,Oxford University Press,1952\r\n");
    }

    void cleanupTestCase()
    {
        CAppSettings::setCredentialStore(nullptr);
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
        clock.start();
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
        layoutManagerWindows();
        templateEditorWindows();
        statisticManagerWindows();
        tour(QStringLiteral("about"), [&] { shelf->OnAbout(); });
        tour(QStringLiteral("htmlfolder"), [&] { shelf->exportHtmlSite(false); });
        itemEditorWindows();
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
        // The authors' window and the calendar of its birth date.
        tour(QStringLiteral("authors"), [&] { shelf->OnAuthorsMgr(); }, {thenEscape([this](QWidget *window) {
                 auto *persons = window->findChild<CPersonsDlg *>();
                 QVERIFY(persons);
                 tourPopup(QStringLiteral("authors-calendar"),
                           [&] { QTest::mouseClick(persons->bornEdit->calendarButton, Qt::LeftButton); });
             })});
        tour(QStringLiteral("categories"), [&] { shelf->OnCategoryManager(); });
        tour(QStringLiteral("calculator"), [&] { shelf->OnFieldCalculator(); });
        tour(QStringLiteral("preferences"), [&] { shelf->OnPreferences(); });

        // The commands reached from the ribbon and the popups that the tour above misses.
        shelf->dataFile->modified = false;
        shelf->settings->recentFiles = QStringList {collectionPath, secondPath};
        tour(QStringLiteral("databasemanager"), [&] { shelf->OnOpenDoc(false); });
        tour(QStringLiteral("calculator-window"), [&] { shelf->OnFieldCalculator(); },
             {yes, thenEscape([](QWidget *window) { ModalScript::click(QStringLiteral("Edit"))(window); })});
        tour(QStringLiteral("backupnow"), [&] { shelf->manualBackupNow(); });
        // The chooser offers no file name of its own (never the documents folder's name).
        tour(QStringLiteral("savetemplate"), [&] { shelf->OnSaveTemplate(); }, {[this](QWidget *window) {
                 auto *name = window->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                 QVERIFY(name);
                 if (!name->text().isEmpty())
                     note(QStringLiteral("savetemplate"), QStringLiteral("offers the name \"%1\"").arg(name->text()));
                 SkLook::closesWithEscape(window);
             }});
        tour(QStringLiteral("templategallery"), [&] { shelf->OnLoadTemplate(); },
             {thenEscape([this](QWidget *window) {
                 auto *gallery = window->findChild<CLoadTemplateDlg *>();
                 QVERIFY(gallery);
                 if (!QTest::qWaitFor([&] { return gallery->view->page()->mainFrame()->toPlainText().contains(QLatin1String("Antiquarian")); }, 30000))
                     note(QStringLiteral("templategallery"), QStringLiteral("the gallery did not load"));
                 photograph(window, QStringLiteral("templategallery-loaded"));
             })});
        tour(QStringLiteral("fullpdf"), [&] { shelf->OnGenFullPDFReport(); },
             {ModalScript::click(QStringLiteral("Selected")),
              ModalScript::choosePath(SkTest::homePath() + QStringLiteral("/tour/full-") + themeName + QStringLiteral(".pdf"))});
        tour(QStringLiteral("savepdfitem"), [&] { shelf->OnSavePDFItem(); });
        shelf->listWidget->grid->selectAll();
        tour(QStringLiteral("batchedit"), [&] { shelf->OnEditItems(); });
        shelf->listWidget->grid->clearSelection();
        shelf->listWidget->grid->selectRow(0);
        tourMenu(QStringLiteral("menu-item"), [&] {
            CDataGrid *grid = shelf->listWidget->grid;
            const QPoint at = grid->visualItemRect(grid->item(0, 0)).center();
            QMouseEvent press(QEvent::MouseButtonPress, at, grid->viewport()->mapToGlobal(at),
                              Qt::RightButton, Qt::RightButton, Qt::NoModifier);
            shelf->OnGridListMouseClick(&press);
        });
        tourMenu(QStringLiteral("menu-export"), [&] { shelf->onExport(); });
        tourMenu(QStringLiteral("menu-import"), [&] { shelf->onImport(); });
        tourMenu(QStringLiteral("menu-layout"), [&] { shelf->onLayout(); });
        tourMenu(QStringLiteral("menu-style"), [&] { shelf->onStyle(); });
        tourMenu(QStringLiteral("menu-previewstyle"), [&] { shelf->OnPopupTemplates(); });
        tourMenu(QStringLiteral("menu-cardsets"), [&] { shelf->OnThumbSelSet(); });
        tourMenu(QStringLiteral("menu-details"), [&] { shelf->OnLayoutSettings(); });
        tourMenu(QStringLiteral("menu-statistics"), [&] { shelf->preview->slotStatSettings(); });

        onlineWindows();
        reportWindows();
        cloudWindows();
        updateWindows();

        window.reset();
        for (const QString &fault : qAsConst(faults))
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));
    }
};

SK_TEST_MAIN(TestTour)
#include "tst_tour.moc"
