/*
 * Checks the message and question boxes that CInfoDlgWin builds: the codes they return, the values
 * they write back, and their layout and position. A builder blocks until its box closes, so a
 * ModalScript is started first and acts on the box from inside that call. For the result codes,
 * data rows name a builder and its steps as text; parseStep turns the steps into script actions
 * and runBuilder flattens the outcome into one string to compare. The geometry tests copy what
 * they need into locals while the box is open. The tests share one settings object, so a changed
 * scale has to be put back.
 */
#include "cinfodlg.h"
#include "cinfodlgwin.h"
#include "ctextdlgwin.h"
#include "curlrecorder.h"
#include "sklookcheck.h"
#include "skmodalscript.h"
#include "sktestenv.h"
#include "uitestsettings.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QPushButton>

using SkTest::ModalScript;

class TestInfoDlg : public QObject
{
    Q_OBJECT
    std::unique_ptr<CAppSettings> settings;
    // Collects the https addresses the boxes open. It is shared by the tests, so one that checks
    // the list has to clear it first.
    CUrlRecorder recorder {{QStringLiteral("https")}};

    // "click:Yes", "key:Escape", "type:0:text", "tick:0", "close", "choose:path"
    static ModalScript::Step parseStep(const QString &step)
    {
        const QString kind = step.section(QLatin1Char(':'), 0, 0);
        // Takes everything after the first colon, further colons included. "type:0:C:\bk" leaves
        // "0:C:\bk", which the type branch splits once more into field 0 and the text "C:\bk".
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("click"))
            return ModalScript::click(arg);
        if (kind == QLatin1String("key")) {
            // Names other than Escape and Enter count as Return. Qt tells the two apart: Key_Enter
            // is the one on the keypad.
            const int key = arg == QLatin1String("Escape")  ? Qt::Key_Escape
                            : arg == QLatin1String("Enter") ? Qt::Key_Enter
                                                            : Qt::Key_Return;
            return ModalScript::key(key);
        }
        if (kind == QLatin1String("type"))
            return ModalScript::type(arg.section(QLatin1Char(':'), 0, 0).toInt(),
                                     arg.section(QLatin1Char(':'), 1));
        // A tick step sets the box to checked; there is no step text for clearing one.
        if (kind == QLatin1String("tick"))
            return ModalScript::tick(arg.toInt(), true);
        if (kind == QLatin1String("choose"))
            return ModalScript::choosePath(arg);
        // This serves "close", and also a kind that matched nothing above, so a misspelt step
        // closes the window.
        return ModalScript::closeWindow();
    }

    // Runs one builder and describes what it returned and wrote back.
    QString runBuilder(const QString &builder, QWidget *parent)
    {
        // The caller must have started a script before this point, since the builder calls below
        // do not return until the box has closed.
        CAppSettings *s = settings.get();
        if (builder == QLatin1String("question"))
            return QString::number(
                    CInfoDlgWin::question(QStringLiteral("Q"), QStringLiteral("Sure?"), s, parent));
        if (builder == QLatin1String("questionFlag")) {
            // Starts as false, so a 1 in the result can only come from the builder writing through
            // the pointer.
            bool flag = false;
            const int code = CInfoDlgWin::question(QStringLiteral("Q"),
                                                   QStringLiteral("Sure?"),
                                                   s,
                                                   parent,
                                                   &flag);
            // The bool is formatted as a number: answering No with the box ticked reads "-1 1".
            return QStringLiteral("%1 %2").arg(code).arg(flag);
        }
        if (builder == QLatin1String("printScope"))
            return QString::number(CInfoDlgWin::printScope(s, parent));
        if (builder == QLatin1String("copyOrShortcut"))
            return QString::number(CInfoDlgWin::copyOrShortcut(QStringLiteral("File"),
                                                               QStringLiteral("Copy it?"),
                                                               s,
                                                               parent));
        if (builder == QLatin1String("updateAvailable"))
            return QString::number(CInfoDlgWin::updateAvailable(QStringLiteral("New"),
                                                                QStringLiteral("5.13"),
                                                                s,
                                                                parent));
        if (builder == QLatin1String("message"))
            return QString::number(
                    CInfoDlgWin::message(QStringLiteral("M"), QStringLiteral("Done"), s, parent));
        // The picture's path is a plain concatenation, so imagesFolder has to end with a slash.
        if (builder == QLatin1String("pictureBox"))
            return QString::number(
                    CInfoDlgWin::pictureBox(QStringLiteral("P"),
                                            QStringLiteral("Look"),
                                            QStringLiteral("Go"),
                                            s,
                                            s->imagesFolder + QStringLiteral("logo.png"),
                                            parent));
        if (builder == QLatin1String("customQuestion"))
            return QString::number(CInfoDlgWin::customQuestion(QStringLiteral("C"),
                                                               QStringLiteral("Which?"),
                                                               QStringLiteral("Merge"),
                                                               s,
                                                               parent));
        if (builder == QLatin1String("passwordRequest")) {
            // The old value is a marker: it shows whether the builder left the caller's string
            // alone after a cancel.
            QString password = QStringLiteral("old");
            const int code = CInfoDlgWin::passwordRequest(s, &password, parent);
            return QStringLiteral("%1 %2").arg(code).arg(password);
        }
        if (builder == QLatin1String("changePassword")) {
            // Three different starting values, so that mixed-up pointers would show in the result.
            QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c");
            const int code = CInfoDlgWin::changePassword(s, &a, &b, &c, parent);
            // The three strings go in with a single arg() call, which replaces them in one pass; a
            // percent sign inside a password would not be taken for a placeholder.
            return QStringLiteral("%1 %2 %3 %4").arg(code).arg(a, b, c);
        }
        // Both builders take the same arguments and edit a name in place, so they share the marker
        // and the result format.
        if (builder == QLatin1String("newFilterName") || builder == QLatin1String("editName")) {
            QString name = QStringLiteral("Unread");
            const int code = builder == QLatin1String("editName")
                                     ? CInfoDlgWin::editName(s, &name, parent)
                                     : CInfoDlgWin::newFilterName(s, &name, parent);
            return QStringLiteral("%1 %2").arg(code).arg(name);
        }
        if (builder == QLatin1String("searchText")) {
            QString text = QStringLiteral("none");
            // Index 1 selects "Title", the second entry. A result that ends in 1 shows the
            // caller's choice was kept.
            int index = 1;
            const int code = CInfoDlgWin::searchText(s,
                                                     &text,
                                                     {QStringLiteral("All"),
                                                      QStringLiteral("Title")},
                                                     &index,
                                                     parent);
            return QStringLiteral("%1 %2 %3").arg(code).arg(text).arg(index);
        }
        if (builder == QLatin1String("backupFolderQuestion")) {
            // This builder writes to the settings instead of through a pointer. Setting the folder
            // on each call keeps one data row from depending on the row before it.
            s->backupFolder = QStringLiteral("/old/");
            const int code = CInfoDlgWin::backupFolderQuestion(QStringLiteral("B"), s, parent);
            return QStringLiteral("%1 %2").arg(code).arg(s->backupFolder);
        }
        // No box opens for an unknown name, and the text matches no expected result, so a typing
        // error in a row fails the test.
        return QStringLiteral("unknown builder");
    }

private slots:
    void initTestCase() { settings = makeUiSettings(); }

    // In most rows 0 stands for the first button and -1 for the second button or a closed window.
    // The boxes that need more answers depart from this, as their rows show.
    void resultCodes_data()
    {
        QTest::addColumn<QString>("builder");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expected");

        // Return and Enter do nothing; Escape closes the window as its title bar does.
        const QStringList keysThenClose = {QStringLiteral("key:Return"),
                                           QStringLiteral("key:Enter"),
                                           QStringLiteral("key:Escape")};
        QTest::newRow("question yes") << "question" << QStringList {"click:Yes"} << "0";
        QTest::newRow("question no") << "question" << QStringList {"click:No"} << "-1";
        QTest::newRow("question closed") << "question" << QStringList {"close"} << "-1";
        // The two keys must leave the box open; if either one answered it, the click on Yes would
        // have nothing left to act on.
        QTest::newRow("question keys do not answer")
                << "question" << QStringList {"key:Return", "key:Enter", "click:Yes"} << "0";
        QTest::newRow("question escaped") << "question" << QStringList {"key:Escape"} << "-1";
        // The tick is reported whatever the answer is, even when the window is closed from its
        // title bar.
        QTest::newRow("question flag on no")
                << "questionFlag" << QStringList {"tick:0", "click:No"} << "-1 1";
        QTest::newRow("question flag on close")
                << "questionFlag" << QStringList {"tick:0", "close"} << "-1 1";
        QTest::newRow("question flag untouched")
                << "questionFlag" << QStringList {"click:Yes"} << "0 0";
        QTest::newRow("print selected") << "printScope" << QStringList {"click:Selected"} << "0";
        QTest::newRow("print visible") << "printScope" << QStringList {"click:Visible"} << "-1";
        // Closing needs a code of its own here because -1 already means "Visible".
        QTest::newRow("print closed") << "printScope" << keysThenClose << "-2";
        QTest::newRow("shortcut") << "copyOrShortcut" << QStringList {"click:Shortcut"} << "0";
        QTest::newRow("copy") << "copyOrShortcut" << QStringList {"click:Copy"} << "1";
        // A ticked box adds 100 to the answer: 0 becomes 100 and 1 becomes 101. Leaving without an
        // answer stays -1, ticked or not.
        QTest::newRow("shortcut ticked")
                << "copyOrShortcut" << QStringList {"tick:0", "click:Shortcut"} << "100";
        QTest::newRow("copy ticked")
                << "copyOrShortcut" << QStringList {"tick:0", "click:Copy"} << "101";
        QTest::newRow("close ticked")
                << "copyOrShortcut" << QStringList {"tick:0", "click:Close"} << "-1";
        QTest::newRow("copy closed ticked")
                << "copyOrShortcut" << QStringList {"tick:0", "close"} << "-1";
        QTest::newRow("update now") << "updateAvailable" << QStringList {"click:Update Now"} << "1";
        QTest::newRow("manual download")
                << "updateAvailable" << QStringList {"click:Manual Download"} << "0";
        // "What's New?" does not end the box, so a second step is needed to close it.
        QTest::newRow("what's new stays open")
                << "updateAvailable" << QStringList {"click:What's New?", "click:Close"} << "-1";
        QTest::newRow("update closed") << "updateAvailable" << keysThenClose << "-1";
        QTest::newRow("message ok") << "message" << QStringList {"click:Ok"} << "0";
        QTest::newRow("message closed") << "message" << keysThenClose << "-1";
        QTest::newRow("picture first") << "pictureBox" << QStringList {"click:Go"} << "0";
        // Here "Ok" is the second button and gives -1, unlike in the plain message box, where it
        // gives 0.
        QTest::newRow("picture second is Ok") << "pictureBox" << QStringList {"click:Ok"} << "-1";
        QTest::newRow("custom first") << "customQuestion" << QStringList {"click:Merge"} << "0";
        QTest::newRow("custom second is Cancel")
                << "customQuestion" << QStringList {"click:Cancel"} << "-1";
        // Return in the input field does not submit; the typed text is handed over by the click on
        // Ok.
        QTest::newRow("password ok")
                << "passwordRequest" << QStringList {"type:0:s3cret", "key:Return", "click:Ok"}
                << "0 s3cret";
        // Typed text is dropped on Cancel and on closing, and the caller's string stays as it was.
        QTest::newRow("password cancel")
                << "passwordRequest" << QStringList {"type:0:s3cret", "click:Cancel"} << "-1 old";
        QTest::newRow("password closed")
                << "passwordRequest" << QStringList {"type:0:s3cret", "close"} << "-1 old";
        QTest::newRow("change password ok")
                << "changePassword" << QStringList {"type:0:x", "type:1:y", "type:2:z", "click:Ok"}
                << "0 x y z";
        // Only the second field is edited, and none of the three strings changes.
        QTest::newRow("change password closed")
                << "changePassword" << QStringList {"type:1:y", "close"} << "-1 a b c";
        QTest::newRow("filter name")
                << "newFilterName" << QStringList {"type:0:Lent", "click:Ok"} << "0 Lent";
        // The field starts with the caller's text, so Ok without typing returns the same name.
        QTest::newRow("filter name kept")
                << "newFilterName" << QStringList {"click:Ok"} << "0 Unread";
        QTest::newRow("edit name cancel")
                << "editName" << QStringList {"type:0:X", "click:Cancel"} << "-1 Unread";
        QTest::newRow("search") << "searchText" << QStringList {"type:0:dune", "click:Ok"}
                                << "0 dune 1";
        QTest::newRow("search closed")
                << "searchText" << QStringList {"type:0:dune", "close"} << "-1 none 1";
        // A typed path is stored exactly as entered, with no slash added;
        // folderChooserNormalisesPath covers a path picked in the chooser.
        QTest::newRow("backup typed") << "backupFolderQuestion"
                                      << QStringList {"type:0:C:\\bk", "click:Yes"} << "0 C:\\bk";
        QTest::newRow("backup no")
                << "backupFolderQuestion" << QStringList {"type:0:/x/", "click:No"} << "-1 /old/";
    }

    void resultCodes()
    {
        QFETCH(QString, builder);
        QFETCH(QStringList, steps);
        QFETCH(QString, expected);
        ModalScript script;
        for (const QString &step : steps)
            script.then(parseStep(step));
        // Must come before runBuilder, which does not return while the box is open.
        script.start();
        QCOMPARE(runBuilder(builder, nullptr), expected);
        // A right code alone is not enough: a box that closed too early would leave steps
        // unplayed.
        QVERIFY(script.finished());
        QVERIFY2(script.problems.isEmpty(), qPrintable(script.problems.join(QLatin1Char('\n'))));
    }

    void whatsNewOpensChangeLog()
    {
        // The "what's new" row of resultCodes clicks the same button and may already have recorded
        // an address.
        recorder.urls.clear();
        ModalScript script;
        script.then(ModalScript::click(QStringLiteral("What's New?")))
                .then(ModalScript::click(QStringLiteral("Close")));
        script.start();
        CInfoDlgWin::updateAvailable(QStringLiteral("New"), QString(), settings.get(), nullptr);
        // Comparing the whole list also rules out a second opening of the same page.
        QCOMPARE(recorder.urls, QList<QUrl> {QUrl(CInfoDlg::changeLogAddress)});
    }

    void folderChooserNormalisesPath()
    {
        const QString folder = SkTest::homePath() + QStringLiteral("/backups");
        // The folder has to exist before it can be picked. mkpath() also succeeds when it is
        // already there.
        QDir().mkpath(folder);
        ModalScript script;
        script.then(ModalScript::click(QStringLiteral("...")))
                .then(ModalScript::choosePath(folder))
                .then(ModalScript::click(QStringLiteral("Yes")));
        script.start();
        QCOMPARE(CInfoDlgWin::backupFolderQuestion(QStringLiteral("B"), settings.get(), nullptr), 0);
        // The picked path has no slash at its end, and the builder stores it with one.
        QCOMPARE(settings->backupFolder, folder + QLatin1Char('/'));
    }

    void layout_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("builder");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("okPos");
        QTest::addColumn<QSize>("okSize");
        QTest::addColumn<QRect>("label");
        // QRect built from two points includes both corners, so the label is 383 - 16 + 1 = 368
        // wide and 150 high. That leaves a margin of 16 on either side of the 400 wide window.
        QTest::newRow("question") << 1.0 << "question" << QSize(400, 230) << QPoint(110, 200)
                                  << QSize(80, 20) << QRect(QPoint(16, 20), QPoint(383, 169));
        // A single button is centred: (400 - 80) / 2 = 160.
        QTest::newRow("message centred")
                << 1.0 << "message" << QSize(400, 230) << QPoint(160, 200) << QSize(80, 20)
                << QRect(QPoint(16, 20), QPoint(383, 169));
        // Window and button grow by 1.5, for example 230 to 345 and 110 to 165. The label's corner
        // stays at (16, 20) and its width follows from the window: 600 - 2 * 16 = 568.
        QTest::newRow("question large") << 1.5 << "question" << QSize(600, 345) << QPoint(165, 300)
                                        << QSize(120, 30) << QRect(16, 20, 568, 265);
        // The search box keeps the window and button sizes of scale 1 even at scale 2.
        QTest::newRow("search ignores scale")
                << 2.0 << "searchText" << QSize(400, 230) << QPoint(110, 200) << QSize(80, 20)
                << QRect(16, 30, 380, 40);
    }

    void layout()
    {
        QFETCH(double, scale);
        QFETCH(QString, builder);
        QFETCH(QSize, size);
        QFETCH(QPoint, okPos);
        QFETCH(QSize, okSize);
        QFETCH(QRect, label);
        // The scale has to be set before the builder runs, because the box is created inside that
        // call.
        settings->uiScale = scale;
        QSize seenSize;
        QRect seenOk;
        QRect seenLabel;
        ModalScript script;
        // Capturing by reference is sound because runBuilder returns only after this step has run,
        // while the locals are still in scope.
        script.then([&](QWidget *dialog) {
            auto *window = qobject_cast<CInfoDlgWin *>(dialog);
            QVERIFY(window);
            // The sizes are copied now because the builder hands back only a code, not the window.
            seenSize = window->size();
            seenOk = window->content->okButton->geometry();
            seenLabel = window->content->textLabel->geometry();
            window->close();
        });
        script.start();
        runBuilder(builder, nullptr);
        // Restored before the comparisons: a failing QCOMPARE leaves the function at once, and
        // later tests would then run with the wrong scale.
        settings->uiScale = 1.0;
        // The locals start as an invalid size and null rectangles, so a step that never ran fails
        // here.
        QCOMPARE(seenSize, size);
        QCOMPARE(seenOk, QRect(okPos, okSize));
        QCOMPARE(seenLabel, label);
    }

    // Long texts wrap inside the message: a long sentence on one line, a path without
    // blanks, a long problem list. The window grows with the text up to the screen's height
    // and scrolls beyond it; nothing is cut and the button stays in the window.
    void longTextsWrap_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("sign-in warning")
                << QStringLiteral("No secure credential store is available: the cloud account stays "
                                  "signed in for this session only and you will be asked to sign in "
                                  "again the next time the program starts.")
                << false;
        QTest::newRow("path") << QStringLiteral("Can't create file!\n/home/reader/Documents/"
                                                "Shelfkeep/Collections/Antiquarian_books_and_first_"
                                                "editions_2026/items/images/thumb-noimage.png")
                              << false;
        QStringList problems;
        for (int i = 1; i <= 30; ++i)
            problems << QStringLiteral("Line %1: the value \"%2\" of Published is no date and was left empty.")
                                .arg(i * 7)
                                .arg(QStringLiteral("spring %1").arg(1900 + i));
        QTest::newRow("problem list") << problems.join(QLatin1Char('\n')) << true;
    }

    void longTextsWrap()
    {
        QFETCH(QString, text);
        QFETCH(bool, scrolls);
        QStringList faults;
        QRect window;
        QRect button;
        bool scrolled = false;
        bool whole = false;
        ModalScript script;
        script.then([&](QWidget *dialog) {
            auto *win = qobject_cast<CInfoDlgWin *>(dialog);
            QVERIFY(win);
            // Everything is measured while the box is on screen, because it is gone once message()
            // returns.
            faults = SkLook::clippedTexts(win);
            // Frame and title bar are included, since they have to fit on the screen too.
            window = win->frameGeometry();
            // The button's own position is relative to its parent widget, so it is mapped to the
            // window before the two are compared.
            button = QRect(win->content->okButton->mapTo(win, QPoint(0, 0)), win->content->okButton->size());
            QLabel *label = win->content->textLabel;
            // A text that scrolls sits inside another widget, so a label whose parent is no longer
            // the content tells that scrolling is on.
            scrolled = label->parentWidget() != win->content;
            // heightForWidth() gives the height the wrapped text needs at the present width; a
            // smaller label would cut off lines.
            whole = label->heightForWidth(label->width()) <= label->height();
            // The row's name becomes the file name with blanks replaced, so "problem list" is
            // saved as problem-list.png.
            QVERIFY(win->grab().save(SkTest::outputPath("infodlg") + QLatin1Char('/')
                                     + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-') + ".png"));
            // click() returns a step, which is called directly here. It comes last because it
            // closes the window measured above.
            ModalScript::click(QStringLiteral("Ok"))(win);
        });
        script.start();
        QCOMPARE(CInfoDlgWin::message(QStringLiteral("Information"), text, settings.get(), nullptr), 0);
        SkTest::verifyFinished(script);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY(whole);
        QCOMPARE(scrolled, scrolls);
        // The available geometry leaves out areas reserved by the desktop, such as a task bar.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(screen.contains(window), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())));
        // The button was mapped to window coordinates, so it is tested against a rectangle that
        // starts at (0, 0), not at the window's place on the screen.
        QVERIFY(QRect(QPoint(0, 0), window.size()).contains(button));
    }

    // The dialog centres over its parent's parent, or over the parent when that is a window of
    // its own; it never lands at a negative position.
    void centredOverParent_data()
    {
        QTest::addColumn<QRect>("host");
        QTest::addColumn<bool>("fromChild");
        QTest::addColumn<bool>("clamped");
        QTest::newRow("parent's parent") << QRect(100, 100, 800, 600) << true << false;
        QTest::newRow("parent alone") << QRect(100, 100, 800, 600) << false << false;
        // Centring a 400 by 230 box over a 200 by 100 host would give (-100, -65) from the host's
        // corner, so both coordinates are raised to 0.
        QTest::newRow("small host near the corner") << QRect(0, 0, 200, 100) << false << true;
    }
    void centredOverParent()
    {
        QFETCH(QRect, host);
        QFETCH(bool, fromChild);
        QWidget window;
        window.setGeometry(host);
        // The child belongs to the window and is deleted with it. Its small size would give a
        // different position if the box were centred over the child itself.
        auto *inner = new QWidget(&window);
        inner->setGeometry(0, 0, 50, 50);
        window.show();
        QPoint pos;
        ModalScript script;
        script.then([&](QWidget *dialog) {
            // Read while the box is open; closing it then lets message() return.
            pos = dialog->pos();
            dialog->close();
        });
        script.start();
        CInfoDlgWin::message(QStringLiteral("M"),
                             QString(),
                             settings.get(),
                             fromChild ? inner : &window);
        QFETCH(bool, clamped);
        // For the large host the offset is (200, 185). It is added to the window's actual
        // position, because the window system may not place it exactly where it was asked to. The
        // 400 by 230 size holds only at scale 1, which layout() restores.
        QCOMPARE(pos,
                 clamped ? QPoint(0, 0) : window.pos() + QPoint((800 - 400) / 2, (600 - 230) / 2));
    }

    void fontChooserCentredOverCallersWindow()
    {
        QWidget window;
        window.setGeometry(100, 100, 800, 600);
        auto *caller = new QWidget(&window);
        window.show();
        // The position is already set by the constructor, so no modal run or script is needed.
        CTextDlgWin chooser(settings.get(), caller);
        // The chooser is 350 by 300, which puts it at an offset of (225, 150) from the window that
        // holds the caller.
        QCOMPARE(chooser.pos(), window.pos() + QPoint((800 - 350) / 2, (600 - 300) / 2));
    }
};

SK_TEST_MAIN(TestInfoDlg)
#include "tst_infodlg.moc"
