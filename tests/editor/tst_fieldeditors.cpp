/*
 * Builds the item editor's field editors, acts on them as a user would, and checks the marker
 * string, contents and buttons that result. In the marking tests makeField() creates an editor on
 * the page of a stage, act() sends it keys, clicks or signals, and CEditMarker reads back the
 * outcome. An editor can be given a pointer to a bool that stands for a held Control key; act()
 * sets it around an action, and some tests set it themselves. The settings made in initTestCase()
 * are shared, except in the file drop test, which changes its settings and so makes its own. A
 * ModalScript answers dialogs and has to be started before the call that opens them.
 */
#include "ccategorymanager.h"
#include "ccombobox.h"
#include "cdatafile.h"
#include "cdateedit.h"
#include "ceditmarker.h"
#include "celistwidget.h"
#include "cformulawidget.h"
#include "cimagemanager.h"
#include "clineedit.h"
#include "clocationwidget.h"
#include "cratingwidget.h"
#include "cslmanager.h"
#include "cstorage.h"
#include "ctextedit.h"
#include "ctimeedit.h"
#include "curlrecorder.h"
#include "editortestsettings.h"
#include "skmodalscript.h"
#include "sktestenv.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QLabel>
#include <QCheckBox>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrlQuery>

using SkTest::ModalScript;

namespace {

// Marker value of a batch field that the user has not touched.
const QString kTrue = QStringLiteral("true");
// Marker value of a batch field after a change; a Control-click takes it back to kTrue.
const QString kEdited = QStringLiteral("true|edited");
// Marker value in normal editing; the rows below expect it to survive any action.
const QString kFalse = QStringLiteral("false");

// One field editor of each kind, as the builder makes them, and where the user acts on it.
struct Field
{
    QWidget *editor = nullptr; // what the loader marks
    // Null for the tags and formula kinds, so neither may be combined with the "type" or
    // "backspace" action.
    QWidget *typeTarget = nullptr; // where keys go
    QWidget *clickTarget = nullptr; // where a click goes
};

Field makeField(const QString &kind, bool *flag, QWidget *page, CAppSettings *settings)
{
    Field f;
    if (kind == QLatin1String("line")) {
        auto *e = new CLineEdit(flag, page, nullptr);
        f = {e, e, e};
    } else if (kind == QLatin1String("combo")) {
        auto *e = new CComboBox(flag, page, nullptr);
        e->setEditable(true);
        e->addItems({"a", "b"});
        // The keys go to the inner line edit, while the click and the marker belong to the combo
        // box itself.
        f = {e, e->comboEdit, e};
    } else if (kind == QLatin1String("fixed")) {
        auto *e = new CComboBox(flag, page, nullptr);
        // Two entries are needed, because the "choose" action reports index 1 as highlighted.
        e->addItems({"Upper", "Lower"});
        f = {e, e->comboEdit, e};
    } else if (kind == QLatin1String("text")) {
        auto *e = new CTextEdit(flag, page, nullptr);
        // A click into the text moves the cursor from the end to the start.
        e->setPlainText(QStringLiteral("first line\nsecond line"));
        e->moveCursor(QTextCursor::End);
        // A text edit is a scroll area: it takes keys itself but gets mouse events through its
        // viewport, so a click sent to the editor would miss the text.
        f = {e, e, e->viewport()};
    } else if (kind == QLatin1String("time")) {
        auto *e = new CTimeEdit(flag, page);
        e->setDisplayFormat(QStringLiteral("HH:mm"));
        f = {e, e, e};
    } else if (kind == QLatin1String("date")) {
        // The editor without marking comes from a constructor that has no flag parameter, not from
        // a null flag.
        auto *e = flag ? new CDateEdit(settings->appFolder, flag, page, nullptr)
                       : new CDateEdit(settings->appFolder, page);
        f = {e, e, e};
    } else if (kind == QLatin1String("rating")) {
        auto *e = new CRatingWidget(flag, page);
        // Without this the widget ignores the mouse, as ratingButtons() shows with its sample.
        e->editable = true;
        f = {e, e, e};
    } else if (kind == QLatin1String("location")) {
        auto *e = new CLocationWidget(flag, settings, page);
        // Keys go to the second box and clicks to the first, so both boxes have to pass their
        // changes on to the marker of the whole editor.
        f = {e, e->secondEdit, e->firstEdit};
    } else if (kind == QLatin1String("authors")) {
        auto *e = new CSLManager(flag, page, 16, nullptr, settings, nullptr, 1.0);
        // Typing happens in the entry box above the list's contents, clicking in the list; both
        // have to reach the one marker of the manager.
        f = {e, e->entryBox->comboEdit, e->list->viewport()};
    } else if (kind == QLatin1String("tags")) {
        auto *e = new CCategoryManager(flag, nullptr, settings, 0, page, 1.0);
        // Two names with no index ticked, so there is a row under the click position and all of
        // them start unchecked.
        e->setValues({"Red", "Green"}, {});
        f = {e, nullptr, e->list->viewport()};
    } else if (kind == QLatin1String("formula")) {
        auto *e = new CFormulaWidget(flag, nullptr, settings, page, 0);
        // The click goes to the display, and there is no target for keys: the display is
        // read-only.
        f = {e, nullptr, e->display};
    }
    // The two list editors need the extra height to leave room for their list, which is clicked at
    // (5, 5). For the others 28 puts y = 14, used for the rating, at half height.
    f.editor->setGeometry(8, 8, 300, kind == QLatin1String("authors") || kind == QLatin1String("tags")
                                               ? 120
                                               : 28);
    return f;
}

// Picks a day in the calendar that the date editor's button opens.
void pickInCalendar(CDateEdit *edit, const QDate &day)
{
    // The timer is armed before the button is clicked, so the pick still arrives if opening the
    // calendar does not return until it closes. The day is captured by value because the lambda
    // runs later. A failed QVERIFY in here leaves just the lambda, but the test is still recorded
    // as failed.
    QTimer::singleShot(50, [day] {
        QWidget *popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        auto *calendar = popup->findChild<QCalendarWidget *>();
        QVERIFY(calendar);
        // Emitting the signal picks the day without having to find its cell on the screen.
        emit calendar->clicked(day);
    });
    edit->calendarButton->click();
}

// Delivers the event synchronously and straight to the widget, so neither the real pointer nor
// mouse tracking plays a part.
void sendMouse(QWidget *w, QEvent::Type type, const QPoint &at, Qt::MouseButton button)
{
    // The fifth argument lists the buttons held down during the event: none for a move, the
    // pressed one for a press.
    QMouseEvent event(type, at, w->mapToGlobal(at), button,
                      type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Runs one user action on a field; ctrl stands for the Control key held in the item editor.
void act(const Field &f, const QString &action, bool *flag, bool ctrl)
{
    // This must be the same bool that was given to makeField(); the editor looks at it through its
    // own pointer during the action. Null means an editor without marking.
    if (flag)
        *flag = ctrl;
    if (action == QLatin1String("type")) {
        // The rating has no text to type into, so typing means choosing a star here.
        if (auto *rating = qobject_cast<CRatingWidget *>(f.editor)) {
            // The move has to come first, so that the widget knows which star is hovered when the
            // press arrives. With cells 20 wide starting at 6, x = 60 lies in the third one.
            sendMouse(rating, QEvent::MouseMove, QPoint(60, 14), Qt::NoButton);
            sendMouse(rating, QEvent::MouseButtonPress, QPoint(60, 14), Qt::LeftButton);
        } else if (auto *time = qobject_cast<CTimeEdit *>(f.editor)) {
            // The Up key steps the time, so the value changes without depending on how a digit
            // would fit the section.
            QTest::keyClick(time, Qt::Key_Up);
        } else if (auto *date = qobject_cast<CDateEdit *>(f.editor)) {
            // Puts the digit behind the whole date text and not somewhere inside it.
            date->setCursorPosition(date->text().size());
            QTest::keyClick(date, Qt::Key_5);
        } else {
            // A digit is accepted by the number boxes of the location as well as by the plain text
            // fields.
            QTest::keyClicks(f.typeTarget, QStringLiteral("7"));
        }
    } else if (action == QLatin1String("backspace")) {
        // The field is emptied first so that Backspace finds nothing to delete. The rows check
        // that pressing the key counts as a touch even then.
        if (auto *line = qobject_cast<QLineEdit *>(f.typeTarget))
            line->clear();
        if (auto *text = qobject_cast<QPlainTextEdit *>(f.typeTarget))
            text->clear();
        QTest::keyClick(f.typeTarget, Qt::Key_Backspace);
    } else if (action == QLatin1String("click")) {
        if (auto *rating = qobject_cast<CRatingWidget *>(f.editor)) {
            sendMouse(rating, QEvent::MouseMove, QPoint(60, 14), Qt::NoButton);
            sendMouse(rating, QEvent::MouseButtonPress, QPoint(60, 14), Qt::LeftButton);
        } else {
            // Five pixels in from the corner is inside the list's first row or at the left of the
            // text, and away from a button at the right edge.
            QTest::mouseClick(f.clickTarget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        }
    } else if (action == QLatin1String("choose")) {
        // Stands for moving to the second entry in the open list. The cast is unchecked, so this
        // action is for the combo kinds.
        emit static_cast<QComboBox *>(f.editor)->highlighted(1);
    } else if (action == QLatin1String("calendar")) {
        // Also an unchecked cast: the calendar action needs the date kind.
        pickInCalendar(static_cast<CDateEdit *>(f.editor), QDate(2001, 2, 3));
    } else if (action == QLatin1String("button")) {
        // The first button of a list editor: Add, or Select All.
        if (auto *sl = qobject_cast<CSLManager *>(f.editor))
            sl->addButton->click();
        else if (auto *tags = qobject_cast<CCategoryManager *>(f.editor))
            tags->selAllButton->click();
    }
    // Control is let go again, so nothing the editor does after the action is taken for a
    // Control-click.
    if (flag)
        *flag = false;
}

// The drag handlers, reached directly: a drop sent through the application goes only to the
// target that accepted the drag's entry.
class DropTarget : public CTextEdit
{
public:
    using CTextEdit::CTextEdit;
    using CTextEdit::dragEnterEvent;
    using CTextEdit::dropEvent;
};

} // namespace

// The field editors of the item editor: the batch-edit marking, their own rules, file drops
// into Text fields, and how they look.
class TestFieldEditors : public QObject
{
    Q_OBJECT

    std::unique_ptr<CAppSettings> settings;

private slots:
    // Qt Test runs this once before the other tests.
    void initTestCase()
    {
        settings = makeEditorSettings();
        // render() uses the theme without a check. A failure here makes Qt Test skip the remaining
        // tests instead of running them without one.
        QVERIFY(settings->theme);
    }

    // Typing or another change marks a batch field touched, a Control-click puts it back to
    // untouched, and in normal editing nothing happens to the marker.
    void marking_data()
    {
        // The kind selects the branch in makeField() and the action the branch in act(). A null
        // string for the marker before the action means that no marker is set at all, which is
        // different from kFalse.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QString>("after");

        // The kinds that take keys. Rating is left to the click rows, and tags and formula have no
        // key target.
        const QStringList typed {"line", "combo", "text", "time", "date", "location", "authors"};
        for (const QString &kind : typed) {
            QTest::addRow("%s: typing marks", qPrintable(kind)) << kind << "type" << kTrue << false << kEdited;
            QTest::addRow("%s: typing keeps edited", qPrintable(kind))
                    << kind << "type" << kEdited << false << kEdited;
        }
        // The marker of a normal field must not turn into an edited one, since it tells batch
        // fields from normal ones.
        QTest::newRow("line: typing in normal editing") << "line" << "type" << kFalse << false << kFalse;
        // An editor that was given no marker must not gain one by being typed into.
        QTest::newRow("line: unset marker") << "line" << "type" << QString() << false << QString();

        // Formula joins in here although it cannot be typed into: its display can be clicked.
        for (const char *kind : {"line", "combo", "text", "time", "date", "location", "formula"}) {
            QTest::addRow("%s: ctrl-click resets", kind) << kind << "click" << kEdited << true << kTrue;
            QTest::addRow("%s: ctrl-click in normal editing", kind)
                    << kind << "click" << kFalse << true << kFalse;
        }
        // Clicking into a text field just places the cursor, so unlike a click on a list it must
        // not count as a change.
        QTest::newRow("line: plain click") << "line" << "click" << kTrue << false << kTrue;
        QTest::newRow("text: plain click") << "text" << "click" << kTrue << false << kTrue;
        QTest::newRow("date: plain click") << "date" << "click" << kTrue << false << kTrue;

        // Emptying a field in a batch is a choice of its own. The user sees an already empty
        // field, presses Backspace, and the marker records that the field was touched.
        for (const char *kind : {"line", "text", "date"})
            QTest::addRow("%s: backspace when empty", kind)
                    << kind << "backspace" << kTrue << false << kEdited;
        // With Control noted as held, the key press must leave the field untouched rather than
        // mark it.
        QTest::newRow("line: backspace with ctrl") << "line" << "backspace" << kTrue << true << kTrue;

        // A fixed combo box is not typed into, so choosing from its list is what has to mark it.
        QTest::newRow("fixed: choosing an entry") << "fixed" << "choose" << kTrue << false << kEdited;
        // The new date is set by the editor's own code and not by a key, so it needs a check of
        // its own.
        QTest::newRow("date: calendar pick") << "date" << "calendar" << kTrue << false << kEdited;
        QTest::newRow("date: calendar pick, normal") << "date" << "calendar" << kFalse << false << kFalse;

        // A left click on a list counts as a touch; Control-click resets.
        for (const char *kind : {"authors", "tags"}) {
            QTest::addRow("%s: list click", kind) << kind << "click" << kTrue << false << kEdited;
            QTest::addRow("%s: list ctrl-click", kind) << kind << "click" << kEdited << true << kTrue;
            // The button acts on the list without a click in it, so it has to set or reset the
            // marker by itself. For authors the entry box is empty of new text, so it is the press
            // that counts.
            QTest::addRow("%s: button", kind) << kind << "button" << kTrue << false << kEdited;
            QTest::addRow("%s: button with ctrl", kind) << kind << "button" << kEdited << true << kTrue;
        }
        QTest::newRow("rating: click") << "rating" << "click" << kTrue << false << kEdited;
        QTest::newRow("rating: ctrl-click") << "rating" << "click" << kEdited << true << kTrue;
    }
    void marking()
    {
        QFETCH(QString, kind);
        QFETCH(QString, action);
        QFETCH(QString, before);
        QFETCH(bool, ctrl);
        QFETCH(QString, after);

        // Declared before the stage, so it is destroyed after the editors on the page, which hold
        // a pointer to it.
        bool flag = false;
        EditorStage stage(settings.get());
        const Field f = makeField(kind, &flag, stage.page, settings.get());
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        // Skipped for a null string, to keep the case of a field without a marker.
        if (!before.isNull())
            CEditMarker::set(f.editor, before);
        // ready() brings both number boxes into line with the editor's marker, so it has to come
        // after the marker is set and before the action.
        if (auto *location = qobject_cast<CLocationWidget *>(f.editor))
            location->ready();
        act(f, action, &flag, ctrl);
        QCOMPARE(CEditMarker::value(f.editor), after);
        QVERIFY(!flag);
        if (auto *location = qobject_cast<CLocationWidget *>(f.editor)) {
            // Both number boxes carry the field's marker.
            const QString boxes = CEditMarker::isMarked(f.editor) ? after : QStringLiteral("false");
            QCOMPARE(CEditMarker::value(location->firstEdit), boxes);
            QCOMPARE(CEditMarker::value(location->secondEdit), boxes);
        }
    }

    // Without the item editor's reset flag (samples, the authors manager) the editors are
    // plain widgets: the marker is left as it is.
    void noFlagNoMarking_data()
    {
        // Each kind gets an action that would mark it in a batch, according to the rows of
        // marking_data().
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("action");
        for (const char *kind : {"line", "combo", "text", "date", "location", "authors"})
            QTest::newRow(kind) << kind << "type";
        for (const char *kind : {"line", "text", "date"})
            QTest::addRow("%s backspace", kind) << kind << "backspace";
        for (const char *kind : {"tags", "rating"})
            QTest::newRow(kind) << kind << "click";
    }
    void noFlagNoMarking()
    {
        QFETCH(QString, kind);
        QFETCH(QString, action);
        EditorStage stage(settings.get());
        const Field f = makeField(kind, nullptr, stage.page, settings.get());
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        // The batch value is used on purpose: with kFalse the marker would stay the same even in
        // an editor that does marking, and the test would prove nothing.
        CEditMarker::set(f.editor, kTrue);
        // The null flag goes to act() as well, so it does not write through it.
        act(f, action, nullptr, false);
        QCOMPARE(CEditMarker::value(f.editor), kTrue);
    }

    // The loader's fill is taken back by ready(); the time editor marks every change, set or
    // typed, while Control is not held.
    void readyTakesBackTheFill()
    {
        bool flag = false;
        CTimeEdit time(&flag, nullptr);
        CEditMarker::set(&time, kTrue);
        // A time set by code already marks the field, so after loading an item the marker would
        // claim an edit that the user did not make.
        time.setTime(QTime(13, 45, 7));
        QCOMPARE(CEditMarker::value(&time), kEdited);
        // This is why ready() has to follow the fill: it turns edited back into untouched.
        time.ready();
        QCOMPARE(CEditMarker::value(&time), kTrue);

        CTextEdit text(&flag, nullptr, nullptr);
        // The marker is set before the fill, so that the fill happens in a field that is already
        // part of a batch.
        CEditMarker::set(&text, kTrue);
        text.setPlainText(QStringLiteral("stored"));
        text.ready();
        QCOMPARE(CEditMarker::value(&text), kTrue);

        CLocationWidget location(&flag, settings.get(), nullptr);
        CEditMarker::set(&location, kTrue);
        // The first call hands the marker down to the number boxes, so that what follows happens
        // in a batch field.
        location.ready();
        location.secondEdit->setText(QStringLiteral("2.5"));
        // One box is filled by code and the other by a key. After both, the editor as a whole has
        // to be marked edited.
        QTest::keyClicks(location.firstEdit, QStringLiteral("4"));
        QCOMPARE(CEditMarker::value(&location), kEdited);
        // The second call has to reset the editor and both boxes together; a box left as edited
        // would disagree with its field.
        location.ready();
        for (QWidget *w : {static_cast<QWidget *>(&location), static_cast<QWidget *>(location.firstEdit),
                           static_cast<QWidget *>(location.secondEdit)})
            QCOMPARE(CEditMarker::value(w), kTrue);
        // ready() must not turn a normal field into a batch one: kFalse is passed on to the boxes
        // unchanged.
        CEditMarker::set(&location, kFalse);
        location.ready();
        QCOMPARE(CEditMarker::value(location.firstEdit), kFalse);

        CSLManager list(&flag, nullptr, 16, nullptr, settings.get(), nullptr, 1.0);
        // Set directly instead of by an action, since just the way back is tested here.
        CEditMarker::set(&list, kEdited);
        list.ready();
        QCOMPARE(CEditMarker::value(&list), kTrue);
    }

    // A Fixed Category opens its list on a click on its text in normal editing only.
    void fixedComboOpensOnTextClick_data()
    {
        // A missing marker has to behave like normal editing.
        QTest::addColumn<QString>("marker");
        QTest::addColumn<bool>("opens");
        QTest::newRow("normal") << kFalse << true;
        QTest::newRow("unset") << QString() << true;
        QTest::newRow("batch") << kTrue << false;
    }
    void fixedComboOpensOnTextClick()
    {
        QFETCH(QString, marker);
        QFETCH(bool, opens);
        bool flag = false;
        EditorStage stage(settings.get());
        const Field f = makeField(QStringLiteral("fixed"), &flag, stage.page, settings.get());
        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        if (!marker.isNull())
            CEditMarker::set(f.editor, marker);
        // The click goes to the text part and not to the combo box, because the arrow at its side
        // opens the list by other means.
        QTest::mouseClick(f.typeTarget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        auto *combo = static_cast<QComboBox *>(f.editor);
        QCOMPARE(combo->view()->isVisible(), opens);
        // Takes the list down before the stage is destroyed, so no open popup reaches the next
        // row.
        combo->hidePopup();
    }

    // The typing limit stops the user, never a stored text set by code.
    void lengthLimitForTypingOnly_data()
    {
        // The stored column is a number of characters; the text itself is made in the test. The
        // limit there is 2000.
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("length");
        // There is room for 2000 - 1998 = 2 characters, so "ab" is taken and "cd" refused.
        QTest::newRow("fills up to the limit") << 1998 << "abcd" << 2000;
        QTest::newRow("long stored text kept whole") << 2500 << "" << 2500;
        QTest::newRow("long stored text cannot grow") << 2500 << "xy" << 2500;
        QTest::newRow("short text") << 3 << "xy" << 5;
    }
    void lengthLimitForTypingOnly()
    {
        QFETCH(int, stored);
        QFETCH(QString, typed);
        QFETCH(int, length);
        bool flag = false;
        CLineEdit edit(&flag, nullptr, nullptr);
        // A plain QLineEdit would also cut texts set by code to this length, and saving the item
        // would then lose the end of a stored text.
        edit.setMaxLength(2000);
        const QString value(stored, QLatin1Char('s'));
        edit.setText(value);
        QCOMPARE(edit.text(), value);
        // Typing starts behind the stored text, so the check at the end can compare the beginning.
        edit.setCursorPosition(stored);
        QTest::keyClicks(&edit, typed);
        QCOMPARE(edit.text().size(), length);
        // The right length alone would not show that stored characters were pushed out by typed
        // ones, so the stored part is compared too.
        QVERIFY(edit.text().startsWith(value.left(qMin(stored, length))));
    }
    void pasteIsCutToTheLimit()
    {
        CLineEdit edit(nullptr, nullptr, nullptr);
        edit.setMaxLength(10);
        edit.setText(QStringLiteral("12345678"));
        edit.setCursorPosition(4);
        // This replaces whatever is on the clipboard.
        QApplication::clipboard()->setText(QStringLiteral("abcdef"));
        edit.paste();
        // With 8 of 10 characters used, 2 fit: "ab" goes in at position 4 and the rest of the
        // paste is dropped. The text behind the cursor is not shortened to make room.
        QCOMPARE(edit.text(), QStringLiteral("1234ab5678"));
        // The cursor ends behind what was really inserted, 4 + 2, and not behind the 6 characters
        // of the clipboard.
        QCOMPARE(edit.cursorPosition(), 6);
    }

    // --- string list ---

    void stringListAdd_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("after");
        // Spaces at the ends go and runs inside shrink to one; the comma stays, so the name is not
        // split in two.
        QTest::newRow("trimmed and simplified")
                << QStringList {"A"} << "  Le   Guin,  Ursula " << QStringList {"A", "Le Guin, Ursula"};
        QTest::newRow("blank adds nothing") << QStringList {"A"} << "   " << QStringList {"A"};
        QTest::newRow("duplicate allowed") << QStringList {"A"} << "A" << QStringList {"A", "A"};
    }
    void stringListAdd()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, typed);
        QFETCH(QStringList, after);
        CSLManager sl(nullptr, nullptr, 16, nullptr, settings.get(), nullptr, 1.0);
        // Filling the list directly leaves it without a current row, which the last check relies
        // on.
        sl.list->addItems(before);
        sl.entryBox->setEditText(typed);
        sl.addButton->click();
        QCOMPARE(sl.strings(), after);
        // The entry box keeps what was typed, unsimplified, whether or not an entry was added.
        QCOMPARE(sl.entryBox->currentText(), typed);
        // A new entry becomes the current row, for example row 1 after adding to {"A"}. When
        // nothing is added there is still no current row, which is -1.
        QCOMPARE(sl.list->currentRow(), after.size() > before.size() ? after.size() - 1 : -1);
    }

    void stringListFull()
    {
        CSLManager sl(nullptr, nullptr, 16, nullptr, settings.get(), nullptr, 1.0);
        // Fills the list exactly to the limit given to the constructor.
        for (int i = 0; i < 16; ++i) {
            sl.entryBox->setEditText(QString::number(i));
            sl.OnAdd();
        }
        QVERIFY(!sl.addButton->isEnabled());
        // The message is modal, so OnAdd() does not return before it is answered; the script must
        // be running by then.
        ModalScript script;
        script.then(ModalScript::expectMessage(
                QStringLiteral("Error"), QStringLiteral("You have added max number of strings!"),
                QStringLiteral("Ok")));
        script.start();
        sl.entryBox->setEditText(QStringLiteral("one more"));
        // Called directly because click() does nothing on a disabled button. The limit has to hold
        // in OnAdd() itself, not just through the button.
        sl.OnAdd();
        SkTest::verifyFinished(script);
        QCOMPARE(sl.list->count(), 16);
    }

    void stringListDeleteAndMove()
    {
        CSLManager sl(nullptr, nullptr, 16, nullptr, settings.get(), nullptr, 1.0);
        sl.list->addItems({"A", "B", "C"});
        // The items were added behind the manager's back, so it has to be told to bring its
        // buttons up to date.
        sl.updateButtons();
        // Row 2 is "C". Moving it to the front pushes "A" and "B" down, and the selection goes
        // with it to row 0.
        sl.list->setCurrentRow(2);
        sl.OnMoveFirst();
        QCOMPARE(sl.strings(), (QStringList {"C", "A", "B"}));
        QCOMPARE(sl.list->currentRow(), 0);
        // Moving the first entry to the front again must change nothing.
        sl.OnMoveFirst();
        QCOMPARE(sl.strings(), (QStringList {"C", "A", "B"}));

        ModalScript script;
        // The answers are used in order: No for the first delete, Yes for the second, and Yes for
        // clearing the list.
        script.then(ModalScript::click(QStringLiteral("No")))
                .then(ModalScript::click(QStringLiteral("Yes")))
                .then(ModalScript::click(QStringLiteral("Yes")));
        script.start();
        // Row 1 is "A" in the order left by the move. The refused delete keeps it there, so the
        // second delete removes it and leaves "C" and "B".
        sl.list->setCurrentRow(1);
        sl.OnDelete();
        QCOMPARE(sl.strings(), (QStringList {"C", "A", "B"}));
        sl.OnDelete();
        QCOMPARE(sl.strings(), (QStringList {"C", "B"}));
        sl.OnClearAll();
        SkTest::verifyFinished(script);
        QCOMPARE(sl.list->count(), 0);
        // An empty list can take entries but has none to delete, clear or move.
        QVERIFY(sl.addButton->isEnabled());
        QVERIFY(!sl.delButton->isEnabled() && !sl.clearButton->isEnabled()
                && !sl.firstButton->isEnabled());
    }

    // In a batch a Control-click on Add only resets the field; a plain click marks and adds.
    void stringListBatchAdd()
    {
        bool flag = false;
        CSLManager sl(&flag, nullptr, 16, nullptr, settings.get(), nullptr, 1.0);
        CEditMarker::set(&sl, kEdited);
        sl.entryBox->setEditText(QStringLiteral("Name"));
        // From here a click on Add counts as a Control-click.
        flag = true;
        sl.addButton->click();
        QCOMPARE(CEditMarker::value(&sl), kTrue);
        QCOMPARE(sl.list->count(), 0);
        // The editor reads the flag but does not clear it, so the next click is a Control-click
        // too.
        QVERIFY(flag);
        sl.addButton->click();
        flag = false;
        sl.addButton->click();
        QCOMPARE(CEditMarker::value(&sl), kEdited);
        // Three clicks but one entry: just the last one, without Control, was allowed to add.
        QCOMPARE(sl.strings(), QStringList {"Name"});
    }

    // Emptying for the next item always empties, even with Control noted as held.
    void stringListClearForLoading()
    {
        // Set from the start, because with Control noted as held the Add button would do no more
        // than reset the marker.
        bool flag = true;
        CSLManager sl(&flag, nullptr, 16, nullptr, settings.get(), nullptr, 1.0);
        sl.list->addItems({"Previous, Item"});
        CEditMarker::set(&sl, kTrue);
        // If this were treated like a user's Control-click, the names of the previous item would
        // stay in the list and show up in the next one.
        sl.clearList();
        QCOMPARE(sl.list->count(), 0);
        QVERIFY(!sl.delButton->isEnabled());
    }

    void stringListSingleHidesButtons()
    {
        CSLManager one(nullptr, nullptr, 1, nullptr, settings.get(), nullptr, 1.0);
        // Needed because isVisible() is false for every child of a window that is not shown.
        one.show();
        QVERIFY(one.addButton->isVisible() && one.delButton->isVisible());
        // Clearing all and moving to the front make no sense for a list that holds one entry at
        // the limit.
        QVERIFY(!one.clearButton->isVisible() && !one.firstButton->isVisible());
    }

    // --- tags ---

    void tagsShowAndReadBack()
    {
        CCategoryManager tags(nullptr, nullptr, settings.get(), 0, nullptr, 1.0);
        // The second list holds the indexes to tick. Index 7 is outside the three names and has to
        // be ignored, without adding a row or ticking one.
        tags.setValues({"Red", "Green", "Blue"}, {0, 2, 7});
        QCOMPARE(tags.list->count(), 3);
        QCOMPARE(tags.list->item(0)->checkState(), Qt::Checked);
        QCOMPARE(tags.list->item(1)->checkState(), Qt::Unchecked);
        QCOMPARE(tags.list->item(2)->checkState(), Qt::Checked);
        // Rows are ticked and not selected, so the check boxes are the one sign of what is chosen.
        QVERIFY(!(tags.list->item(0)->flags() & Qt::ItemIsSelectable));
        tags.list->item(0)->setCheckState(Qt::Unchecked);
        // Collects the ticked rows into checkedIndexes. The field does not follow the check boxes
        // by itself, so this call is needed before each look at it.
        tags.selectedIndexes();
        // Rows 0 and 2 were ticked and row 0 has just been unticked, which leaves 2.
        QCOMPARE(tags.checkedIndexes, QList<int> {2});
        tags.OnSelAll();
        tags.selectedIndexes();
        QCOMPARE(tags.checkedIndexes, (QList<int> {0, 1, 2}));
        tags.clearSelection();
        tags.selectedIndexes();
        QCOMPARE(tags.checkedIndexes, QList<int> {});
    }

    void tagsBatchSelectAll()
    {
        bool flag = false;
        CCategoryManager tags(&flag, nullptr, settings.get(), 0, nullptr, 1.0);
        tags.setValues({"Red", "Green"}, {});
        CEditMarker::set(&tags, kTrue);
        flag = true;
        // With Control held the button must do no more than reset: no row may be ticked.
        tags.selAllButton->click();
        QCOMPARE(CEditMarker::value(&tags), kTrue);
        tags.selectedIndexes();
        QVERIFY(tags.checkedIndexes.isEmpty());
        flag = false;
        // The same button without Control ticks all rows and marks the field.
        tags.selAllButton->click();
        QCOMPARE(CEditMarker::value(&tags), kEdited);
        tags.selectedIndexes();
        QCOMPARE(tags.checkedIndexes, (QList<int> {0, 1}));
    }

    // Buttons whose windows come later are shown but cannot be pressed; the Tags editor's
    // "Manager" opens the category manager.
    void laterWindowsAreDisabled()
    {
        EditorStage stage(settings.get());
        CCategoryManager tags(nullptr, nullptr, settings.get(), 0, stage.page, 1.0);
        tags.setGeometry(0, 0, 200, 120);
        CFormulaWidget formula(nullptr, nullptr, settings.get(), stage.page, 0);
        formula.setGeometry(0, 130, 200, 24);
        stage.show();
        QVERIFY(tags.managerButton->isVisible());
        QVERIFY(tags.managerButton->isEnabled());
        QVERIFY(formula.formulaButton->isVisible());
        QVERIFY(!formula.formulaButton->isEnabled());
        QCOMPARE(formula.formulaButton->text(), QStringLiteral("f"));
        QVERIFY(formula.display->isReadOnly());
    }

    // --- rating ---

    void ratingCells_data()
    {
        // For height 28 the cells are 20 wide and start at 6, so x = 4 is before the first star,
        // 15 is in the first, and 95 in the fifth, which spans 86 to 106. Beyond the last star the
        // result stays at 5.
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("cells");
        QTest::newRow("left edge") << 28 << 4 << 0;
        QTest::newRow("first star") << 28 << 15 << 1;
        QTest::newRow("last star") << 28 << 95 << 5;
        QTest::newRow("beyond") << 28 << 400 << 5;
        // From here on the widget is too low for normal stars; the result still has to stay
        // between 0 and 5, and a height of 0 must not break the calculation.
        QTest::newRow("height 8") << 8 << 3 << 3;
        QTest::newRow("height 4") << 4 << 1 << 1;
        QTest::newRow("height 0") << 0 << 50 << 5;
    }
    void ratingCells()
    {
        QFETCH(int, height);
        QFETCH(int, x);
        QFETCH(int, cells);
        bool flag = false;
        CRatingWidget rating(&flag, nullptr);
        rating.editable = true;
        rating.resize(120, height);
        // Asks for the cell directly first; the mouse events below have to lead to the same
        // number.
        QCOMPARE(rating.hoverAt(x), cells);
        sendMouse(&rating, QEvent::MouseMove, QPoint(x, 0), Qt::NoButton);
        // The right button is enough, since it sets the value just as the left one does.
        sendMouse(&rating, QEvent::MouseButtonPress, QPoint(x, 0), Qt::RightButton);
        QCOMPARE(rating.value(), cells);
        // Even a squeezed widget paints.
        QVERIFY(!rating.grab().isNull() || height == 0);
    }

    // The right button sets the rating too, but only the left one touches the marker; a
    // sample that is not editable ignores the mouse.
    void ratingButtons()
    {
        bool flag = false;
        CRatingWidget rating(&flag, nullptr);
        rating.editable = true;
        rating.resize(120, 28);
        CEditMarker::set(&rating, kTrue);
        sendMouse(&rating, QEvent::MouseMove, QPoint(40, 10), Qt::NoButton);
        sendMouse(&rating, QEvent::MouseButtonPress, QPoint(40, 10), Qt::RightButton);
        // With cells 20 wide starting at 6, x = 40 is in the second one.
        QCOMPARE(rating.value(), 2);
        QCOMPARE(CEditMarker::value(&rating), kTrue);

        CRatingWidget sample(nullptr, nullptr);
        sample.resize(120, 28);
        // More than five is kept as it is; the value is not cut down to the number of stars.
        sample.setValue(10);
        sendMouse(&sample, QEvent::MouseMove, QPoint(15, 10), Qt::NoButton);
        sendMouse(&sample, QEvent::MouseButtonPress, QPoint(15, 10), Qt::LeftButton);
        QCOMPARE(sample.value(), 10);
        // The move is ignored as well as the press, so the sample does not light up under the
        // pointer.
        QCOMPARE(sample.hoverValue, 0);
    }

    // Stars are painted only for the rating: 0 leaves the background alone.
    void ratingPaintsStars_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("stars");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("three") << 3 << 3;
        // A value above five fills all the stars.
        QTest::newRow("sample value 10") << 10 << 5;
    }
    void ratingPaintsStars()
    {
        QFETCH(int, value);
        QFETCH(int, stars);
        CRatingWidget rating(nullptr, nullptr);
        rating.resize(120, 28);
        rating.setValue(value);
        const QImage image = rating.grab().toImage();
        for (int cell = 0; cell < 5; ++cell) {
            // The centre of each cell: x runs from 16 for the first to 96 for the last, and y = 14
            // is half the height.
            const QColor centre = image.pixelColor(6 + cell * 20 + 10, 14);
            // A star is strong in green and weak in blue. A white or light grey background has as
            // much blue as green and fails the last test.
            const bool green = centre.green() > 150 && centre.red() < 170 && centre.blue() < 80;
            QCOMPARE(green, cell < stars);
        }
    }

    // --- location ---

    void mapLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("ending");
        QTest::newRow("numbers") << CLocationWidget::mapUrl(48.8584, 2.2945)
                                 << "/maps?f=q&q=48.8584,2.2945";
        // Numbers are written with six significant digits, so 0.1234567 is rounded to 0.123457,
        // and a whole number gets no decimal point.
        QTest::newRow("six digits") << CLocationWidget::mapUrl(0.1234567, -70)
                                    << "/maps?f=q&q=0.123457,-70";
        QTest::newRow("texts as typed") << CLocationWidget::mapUrlText("48.8584", "2.2945")
                                        << "/maps?f=q&q=48.8584,2.2945";
        // Characters with a meaning in a link must not break out of the q value: & becomes %26, =
        // becomes %3D, the space %20 and # becomes %23. The comma between the two texts is left as
        // it is.
        QTest::newRow("texts are encoded")
                << CLocationWidget::mapUrlText("1&x=2", "3 4#top") << "/maps?f=q&q=1%26x%3D2,3%204%23top";
    }
    void mapLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, ending);
        // The ending is compared apart from the host, because the host can be changed with
        // setMapHost().
        QVERIFY2(link.endsWith(ending), qPrintable(link));
        QVERIFY(link.startsWith(CLocationWidget::mapHost()));
        // Strict mode refuses characters that should have been encoded, where the default mode
        // would quietly repair them.
        QVERIFY(QUrl(link, QUrl::StrictMode).isValid());
    }

    // The map button hands the link to the desktop, and marks nothing.
    void mapButtonOpensLink()
    {
        // The host is shared by all location widgets, so it is kept here to be put back.
        const QString host = CLocationWidget::mapHost();
        CLocationWidget::setMapHost(QStringLiteral("https://maps.example.test"));
        bool flag = false;
        CLocationWidget location(&flag, settings.get(), nullptr);
        CEditMarker::set(&location, kTrue);
        location.firstEdit->setText(QStringLiteral("48.8584"));
        // Left unencoded, "&z=1" would become a query item of its own.
        location.secondEdit->setText(QStringLiteral("2.2945&z=1"));
        // Has to exist before the click, so that it receives the link.
        CUrlRecorder recorder;
        location.mapButton->click();
        // Put back before the checks: a failing QCOMPARE returns from the test at once and would
        // leave the test host in place for the tests that follow.
        CLocationWidget::setMapHost(host);
        QCOMPARE(recorder.urls.size(), 1);
        const QUrl url = recorder.urls.first();
        QCOMPARE(url.host(), QStringLiteral("maps.example.test"));
        QCOMPARE(url.path(), QStringLiteral("/maps"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItemValue("f"), QStringLiteral("q"));
        // Decoded, the whole text is still inside q, and the next check shows that no item z split
        // off from it.
        QCOMPARE(query.queryItemValue("q", QUrl::FullyDecoded), QStringLiteral("48.8584,2.2945&z=1"));
        QVERIFY(!query.hasQueryItem("z"));
        QCOMPARE(CEditMarker::value(&location), kTrue);
    }

    // --- pictures ---

    void imageListKeepsEntries()
    {
        QTemporaryDir dir;
        CStorage::settings s;
        s.imageFolder = dir.path() + QStringLiteral("/img/");
        s.cacheFolder = dir.path() + QStringLiteral("/cache/");
        // The folders are made before the storage is, since it gets their paths.
        QDir().mkpath(s.imageFolder);
        QDir().mkpath(s.cacheFolder);
        CStorage storage(nullptr, s);
        QImage red(200, 100, QImage::Format_RGB32);
        red.fill(Qt::red);
        const CImageItem stored = storage.addImage(red, QString());
        // The id goes into the list below as that of a picture that does exist.
        QVERIFY(stored.id > 0);

        EditorStage stage(settings.get());
        CImageManager images(nullptr, stage.page, 50, &storage, settings.get(), nullptr, 1.0);
        images.setGeometry(8, 8, 400, 160);
        stage.show();
        // The second id was not added to the storage. Such an entry has to be kept with its
        // caption, or saving the item would drop it.
        const QList<CImageItem> value {{stored.id, QStringLiteral("front")}, {987654, QStringLiteral("lost")}};
        for (const CImageItem &item : value)
            images.addImageItem(item, false);
        images.updateButtons();
        QCOMPARE(images.images.size(), 2);
        QCOMPARE(images.images.at(0).id, stored.id);
        QCOMPARE(images.images.at(1).caption, QStringLiteral("lost"));
        QCOMPARE(images.imageList->count(), 2);
        QVERIFY(!images.imageList->item(0)->icon().isNull());
        // With no stored picture there is nothing to draw, but the row is there all the same.
        QVERIFY(images.imageList->item(1)->icon().isNull());
        // The row carries the picture's id, which links it to the storage.
        QCOMPARE(images.imageList->item(0)->data(Qt::UserRole).toInt(), stored.id);
        // With two entries and a limit of 50 there is something to delete, edit, clear and move,
        // and still room to add.
        for (QPushButton *b : {images.addButton, images.delButton, images.editButton,
                               images.clearButton, images.firstButton}) {
            QVERIFY(b->isVisible());
            QVERIFY(b->isEnabled());
        }
        // The list of entries and the rows on screen are separate, and both have to be emptied.
        images.clearImages();
        QVERIFY(images.images.isEmpty());
        QCOMPARE(images.imageList->count(), 0);
        QVERIFY(images.addButton->isEnabled());
        QVERIFY(!images.delButton->isEnabled() && !images.editButton->isEnabled());

        CImageManager icon(nullptr, stage.page, 1, &storage, settings.get(), nullptr, 1.0);
        // Needed because the stage is already visible, and a child created now would stay hidden.
        icon.show();
        QVERIFY(!icon.clearButton->isVisible() && !icon.firstButton->isVisible());
        // A single picture can still be edited, so this button stays.
        QVERIFY(icon.editButton->isVisible());
    }

    // --- files dropped into a Text field ---

    void dragNeedsUrls()
    {
        DropTarget text(nullptr, nullptr, nullptr);
        QMimeData plain;
        plain.setText(QStringLiteral("words"));
        QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &plain, Qt::LeftButton, Qt::NoModifier);
        // Starts as refused, so that an accepted event can be the work of the handler alone.
        refused.setAccepted(false);
        text.dragEnterEvent(&refused);
        QVERIFY(!refused.isAccepted());
        QMimeData links;
        links.setUrls({QUrl(QStringLiteral("https://example.test/"))});
        QDragEnterEvent taken(QPoint(5, 5), Qt::CopyAction, &links, Qt::LeftButton, Qt::NoModifier);
        taken.setAccepted(false);
        text.dragEnterEvent(&taken);
        QVERIFY(taken.isAccepted());
    }

    void fileDrops_data()
    {
        // The mode is 0 to ask, 1 to copy and 2 to link. The inserted text may contain @SRC@,
        // which the test replaces with the encoded source folder, as that is not known here. The
        // copied names have to be in name order.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("dropped"); // names in the source folder, or addresses
        QTest::addColumn<QStringList>("answers"); // dialog steps: button texts, "tick", "close"
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QStringList>("copied");
        QTest::addColumn<int>("modeAfter");

        // Mode 0 asks about files, but an address goes in without a question and without a copy.
        // Its space is written as %20.
        QTest::newRow("web link, nothing asked")
                << 0 << QStringList {"https://example.test/a b"} << QStringList {}
                << "\nhttps://example.test/a%20b" << QStringList {} << 0;
        // The link to a copy names no folder on the disk, just custom-files and the encoded name.
        QTest::newRow("copy")
                << 1 << QStringList {"my notes.txt"} << QStringList {}
                << "\ncustom-files:///my%20notes.txt" << QStringList {"my notes.txt"} << 1;
        QTest::newRow("link") << 2 << QStringList {"b.txt"} << QStringList {} << "\nfile://@SRC@/b.txt"
                              << QStringList {} << 2;
        // The error concerns one file: nothing is inserted for it, and the drop goes on with the
        // next.
        QTest::newRow("name taken: error, next file still copied")
                << 1 << QStringList {"taken.txt", "b.txt"}
                << QStringList {"expect:Error:File already exist\n\"taken.txt\""}
                << "\ncustom-files:///b.txt" << QStringList {"b.txt"} << 1;
        // No file of this name is made in the source folder, so copying it has to fail.
        QTest::newRow("copy fails: reported, nothing inserted")
                << 1 << QStringList {"missing.txt", "b.txt"} << QStringList {"expect:Error:missing.txt"}
                << "\ncustom-files:///b.txt" << QStringList {"b.txt"} << 1;
        // Closing the question ends the whole drop: there is one answer for two files, and the
        // second file brings up no further question.
        QTest::newRow("question closed: nothing at all")
                << 0 << QStringList {"b.txt", "my notes.txt"} << QStringList {"Close"} << ""
                << QStringList {} << 0;
        // Without the tick each file gets its own question and its own answer, and the mode stays
        // 0.
        QTest::newRow("asked each time")
                << 0 << QStringList {"b.txt", "my notes.txt"} << QStringList {"Copy", "Shortcut"}
                << "\ncustom-files:///b.txt\nfile://@SRC@/my%20notes.txt" << QStringList {"b.txt"} << 0;
        // The tick makes the first answer count for the second file too, and it is stored as mode
        // 1.
        QTest::newRow("copy, do not ask again")
                << 0 << QStringList {"b.txt", "my notes.txt"} << QStringList {"tick", "Copy"}
                << "\ncustom-files:///b.txt\ncustom-files:///my%20notes.txt"
                << QStringList {"b.txt", "my notes.txt"} << 1;
        QTest::newRow("shortcut, do not ask again")
                << 0 << QStringList {"b.txt", "my notes.txt"} << QStringList {"tick", "Shortcut"}
                << "\nfile://@SRC@/b.txt\nfile://@SRC@/my%20notes.txt" << QStringList {} << 2;
    }
    void fileDrops()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, answers);
        QFETCH(QString, inserted);
        QFETCH(QStringList, copied);
        QFETCH(int, modeAfter);

        QTemporaryDir dir;
        const QString source = dir.path() + QStringLiteral("/source");
        QDir().mkpath(source);
        for (const char *name : {"my notes.txt", "b.txt", "taken.txt"}) {
            QFile file(source + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(name);
        }
        // A ticked answer is written to copyFilesMode, so the shared settings would carry it into
        // other tests.
        auto appSettings = makeEditorSettings();
        appSettings->copyFilesMode = quint8(mode);
        CDataFile data(nullptr, appSettings.get());
        data.settings = appSettings.get();
        data.folder = dir.path();
        data.fileName = QStringLiteral("Books.zfk");
        // The folder is named after the data file without its ending, so Books.zfk in data.folder
        // gives Books/custom-files.
        const QString custom = dir.path() + QStringLiteral("/Books/custom-files/");
        QDir().mkpath(custom);
        QFile taken(custom + QStringLiteral("taken.txt"));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        // Differs from the content of the source file of the same name, so an overwritten file
        // would be noticed.
        taken.write("older");
        taken.close();

        DropTarget text(nullptr, nullptr, &data);
        text.setPlainText(QStringLiteral("first line\nsecond"));
        // The cursor is in front of the first line, yet the links are expected after the end of
        // that line: a drop must not split the line it lands in.
        text.moveCursor(QTextCursor::Start);

        QList<QUrl> urls;
        for (const QString &name : dropped)
            urls << (name.contains(QLatin1String("://")) ? QUrl(name)
                                                          : QUrl::fromLocalFile(source + QLatin1Char('/') + name));
        QMimeData mime;
        mime.setUrls(urls);

        ModalScript script;
        // "tick" ticks the first check box. "expect:Error:some text" waits for a message with the
        // title "Error" and the text after the second colon, which may contain colons itself.
        // Anything else is the text of the button to press.
        for (const QString &answer : answers) {
            if (answer == QLatin1String("tick"))
                script.then(ModalScript::tick(0, true));
            else if (answer.startsWith(QLatin1String("expect:")))
                script.then(ModalScript::expectMessage(answer.section(QLatin1Char(':'), 1, 1),
                                                       answer.section(QLatin1Char(':'), 2),
                                                       QStringLiteral("Ok")));
            else
                script.then(ModalScript::click(answer));
        }
        // The questions come up inside dropEvent(), so the script must be running before it is
        // called.
        script.start();
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        text.dropEvent(&drop);
        SkTest::verifyFinished(script);

        const QString encodedSource = QString::fromUtf8(QUrl::fromLocalFile(source).toEncoded())
                                              .mid(int(strlen("file://")));
        // Each link stands on a line of its own after the first line, and the second line follows
        // unchanged. When nothing is inserted this is the original text.
        QCOMPARE(text.toPlainText(), QStringLiteral("first line") + QString(inserted).replace(QStringLiteral("@SRC@"), encodedSource)
                                             + QStringLiteral("\nsecond"));
        QStringList present = QDir(custom).entryList(QDir::Files, QDir::Name);
        // This file was there before the drop, so it is not one of the copies.
        present.removeOne(QStringLiteral("taken.txt"));
        QCOMPARE(present, copied);
        QFile older(custom + QStringLiteral("taken.txt"));
        QVERIFY(older.open(QIODevice::ReadOnly));
        QCOMPARE(older.readAll(), QByteArray("older"));
        // Changed by the ticked answers alone; in the other rows it is what it was before the
        // drop.
        QCOMPARE(int(appSettings->copyFilesMode), modeAfter);
    }

    // A drop into a batch Text field is a change like typing.
    void dropMarksBatchField()
    {
        bool flag = false;
        DropTarget text(&flag, nullptr, nullptr);
        CEditMarker::set(&text, kTrue);
        QMimeData mime;
        mime.setUrls({QUrl(QStringLiteral("https://example.test/x"))});
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        text.dropEvent(&drop);
        // The line break comes before the link even in an empty text, where it leaves an empty
        // first line.
        QCOMPARE(text.toPlainText(), QStringLiteral("\nhttps://example.test/x"));
        QCOMPARE(CEditMarker::value(&text), kEdited);
    }

    // --- pictures of the editors, for review ---

    void render_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::newRow("normal") << kFalse;
        QTest::newRow("batch") << kTrue;
        QTest::newRow("batch-edited") << kEdited;
    }
    void render()
    {
        QFETCH(QString, marker);
        bool flag = false;
        EditorStage stage(settings.get(), QSize(660, 470));
        QWidget *page = stage.page;
        QList<QWidget *> editors;
        // Puts a title 18 pixels above the editor, styles both, and records the editor so that the
        // marker can be set on it later.
        auto place = [&](QWidget *editor, const QString &title, const QRect &at, int role) {
            auto *label = new QLabel(title, page);
            settings->theme->applyStyle(label, CThemeResources::LabelRole);
            label->setGeometry(at.x(), at.y() - 18, at.width(), 16);
            editor->setGeometry(at);
            settings->theme->applyStyle(editor, role);
            editors << editor;
        };
        auto *line = new CLineEdit(&flag, page, nullptr);
        line->setText(QStringLiteral("The Left Hand of Darkness"));
        place(line, "Title", QRect(10, 26, 300, 24), 10);
        auto *number = new CLineEdit(&flag, page, nullptr);
        number->setText(QStringLiteral("12.5"));
        place(number, "Price", QRect(330, 26, 90, 24), 10);
        auto *combo = new CComboBox(&flag, page, nullptr);
        combo->setEditable(true);
        combo->addItems({"Fantasy", "Science fiction"});
        combo->setEditText(QStringLiteral("Science fiction"));
        place(combo, "Genre", QRect(440, 26, 200, 24), 14);
        auto *fixed = new CComboBox(&flag, page, nullptr);
        fixed->addItems({"Upper shelf", "Lower shelf"});
        place(fixed, "Shelf", QRect(10, 76, 200, 24), 14);
        auto *date = new CDateEdit(settings->appFolder, &flag, page, nullptr);
        date->setDate(1969, 3, 0);
        place(date, "Published", QRect(230, 76, 120, 24), 10);
        auto *time = new CTimeEdit(&flag, page);
        time->setDisplayFormat(QStringLiteral("HH:mm"));
        time->setTime(QTime(13, 45));
        place(time, "Time", QRect(370, 76, 90, 24), 10);
        auto *rating = new CRatingWidget(&flag, page);
        rating->editable = true;
        rating->setValue(4);
        place(rating, "Rating", QRect(470, 76, 120, 28), 11);
        auto *location = new CLocationWidget(&flag, settings.get(), page);
        location->firstEdit->setText(QStringLiteral("48.8584"));
        location->secondEdit->setText(QStringLiteral("2.2945"));
        place(location, "Location", QRect(10, 130, 240, 24), 10);
        auto *formula = new CFormulaWidget(&flag, nullptr, settings.get(), page, 0);
        formula->display->setText(QStringLiteral("42.5"));
        place(formula, "Total", QRect(270, 130, 150, 24), 10);
        auto *text = new CTextEdit(&flag, page, nullptr);
        text->setPlainText(QStringLiteral("A story of a world without fixed gender.\n"
                                          "custom-files:///notes.txt"));
        place(text, "Notes", QRect(440, 130, 200, 90), 10);
        auto *authors = new CSLManager(&flag, page, 16, nullptr, settings.get(), nullptr, 1.0);
        authors->entryBox->addItems({"Le Guin, Ursula", "Tolkien, J. R. R."});
        // Adding entries to an empty combo box makes the first one current and shows it, so the
        // text is emptied again.
        authors->entryBox->setEditText(QString());
        authors->list->addItems({"Le Guin, Ursula", "Tolkien, J. R. R."});
        authors->list->setCurrentRow(0);
        // The list was filled directly, so the buttons have to be brought up to date by hand.
        authors->updateButtons();
        place(authors, "Authors", QRect(10, 180, 200, 130), 13);
        // The list inside the editor has a style role of its own, apart from the one that place()
        // gives the editor.
        settings->theme->applyStyle(authors->list, 4);
        auto *tags = new CCategoryManager(&flag, nullptr, settings.get(), 0, page, 1.0);
        tags->setValues({"Signed", "First edition", "Lent out", "Wish list"}, {0, 2});
        place(tags, "Tags", QRect(230, 180, 190, 130), 12);
        settings->theme->applyStyle(tags->list, 20);
        auto *images = new CImageManager(nullptr, page, 50, nullptr, settings.get(), nullptr, 1.0);
        images->addImageItem({1, QStringLiteral("cover")}, false);
        images->updateButtons();
        place(images, "Pictures", QRect(10, 332, 410, 130), 13);
        settings->theme->applyStyle(images->imageList, 4);

        stage.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        // The markers are set after the fields are filled, because filling can change them: the
        // time editor marks even a time set by code.
        for (QWidget *editor : editors) {
            // The pictures editor was made without the flag and is left unmarked in all three
            // rows.
            if (editor == images)
                continue;
            CEditMarker::set(editor, marker);
        }
        // The number boxes have markers of their own, which ready() would normally set; it is not
        // called here.
        CEditMarker::set(location->firstEdit, marker);
        CEditMarker::set(location->secondEdit, marker);
        // Gives the event loop time to repaint the fields in their new colours before the picture
        // is taken.
        QTest::qWait(50);
        const QImage picture = stage.grab().toImage();
        // The row's name is part of the file name, so the three pictures do not replace one
        // another.
        const QString path = SkTest::outputPath(QStringLiteral("itemeditor"))
                             + QStringLiteral("/fieldeditors-%1.png").arg(QTest::currentDataTag());
        QVERIFY(picture.save(path));

        // The check boxes of the tags list are drawn: a ticked and an unticked row differ.
        const QRect ticked = tags->list->visualItemRect(tags->list->item(0));
        const QRect unticked = tags->list->visualItemRect(tags->list->item(1));
        // visualItemRect() gives positions in the viewport, so the viewport is grabbed and not the
        // list with its frame.
        const QImage list = tags->list->viewport()->grab().toImage();
        // Compares a strip 20 pixels wide at the left of each row, where the check box is.
        QVERIFY(list.copy(QRect(0, ticked.y(), 20, ticked.height()))
                != list.copy(QRect(0, unticked.y(), 20, unticked.height())));
        // Batch fields are grey, edited and normal ones are not.
        const QColor back = line->grab().toImage().pixelColor(line->width() - 8, line->height() / 2);
        // Checks both directions: grey with the untouched batch marker, and some other colour in
        // the other two rows.
        QCOMPARE(back == QColor(0xC0, 0xC0, 0xC0), marker == kTrue);
    }
};

SK_TEST_MAIN(TestFieldEditors)
#include "tst_fieldeditors.moc"
