/*
 * Puts CDateEdit through its masks, stored dates, keystrokes, batch marks and calendar popup, with
 * no dialog around it. Most tests compare the text on screen and the packed date separately,
 * because the two may disagree while a part is half typed. Data rows give a start state, an input
 * and the expected outcome, and the test function of the same name builds a fresh editor for each
 * row. Keystroke tests set the date first, then place the cursor, then type, since cursor
 * positions count characters of the text then shown. The settings object is created once and
 * shared by the tests.
 */
#include "cdatafile.h"
#include "cdateedit.h"
#include "ceditmarker.h"
#include "editortestsettings.h"
#include "sktestenv.h"

#include <QCalendarWidget>
#include <QCheckBox>

namespace {

// Puts the cursor into the text as a click there would: the editor takes the part under it.
void placeCursor(CDateEdit *edit, int position)
{
    // The position is set before calcInput(), so that the call works from the new cursor place and
    // not from the one left by the setter.
    edit->setCursorPosition(position);
    edit->calcInput();
}

// Keys as text: characters, and <BS>, <Del>, <Up>, <Down>, <Left>, <Right>.
void typeKeys(CDateEdit *edit, const QString &keys)
{
    // The names are looked up without their angle brackets. A name that is not in this map yields
    // a zero key value instead of an error, so a new special key has to be added here before a row
    // uses it.
    static const QMap<QString, Qt::Key> named {{"BS", Qt::Key_Backspace}, {"Del", Qt::Key_Delete},
                                               {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},
                                               {"Left", Qt::Key_Left},     {"Right", Qt::Key_Right}};
    for (int i = 0; i < keys.size(); ++i) {
        if (keys.at(i) == QLatin1Char('<')) {
            // Each '<' needs its '>', and a literal '<' cannot be typed this way. For "<BS>13" the
            // bracket closes at 3, mid(1, 2) gives "BS", and i moves to 3 so that the loop goes on
            // with the '1' at 4.
            const int end = keys.indexOf(QLatin1Char('>'), i);
            QTest::keyClick(edit, named.value(keys.mid(i + 1, end - i - 1)));
            i = end;
        } else {
            QTest::keyClicks(edit, keys.mid(i, 1));
        }
    }
}

} // namespace

// The partial-date editor: its text under a mask, what typing may change, the packed form
// with missing parts and negative years, and the question whether the text is a date.
class TestDateEdit : public QObject
{
    Q_OBJECT

    std::unique_ptr<CAppSettings> settings;

private slots:
    void initTestCase() { settings = makeEditorSettings(); }

    // A null mask means that the editor is left as constructed. The rows that expect the fallback
    // are masks the editor refuses: it then drops the date it held as well as the mask, and shows
    // 2000/01/01 like a new editor.
    void masks_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("packed");
        // Month 5 and day 7 are different, so a mask that swapped the two would show in the text.
        const int date = CDataFile::packDate(1998, 5, 7);
        const int fallback = CDataFile::packDate(2000, 1, 1);
        QTest::newRow("new editor") << QString() << "2000/01/01" << fallback;
        QTest::newRow("day first") << "DD/MM/YYYY" << "07/05/1998" << date;
        QTest::newRow("lower case") << "dd/mm/yyyy" << "07/05/1998" << date;
        QTest::newRow("collection default") << "MM/dd/yyyy" << "05/07/1998" << date;
        // The month stands in both places on screen, yet the packed date still holds day 7: a part
        // that the mask leaves out is kept.
        QTest::newRow("repeated token") << "MM/MM/YYYY" << "05/05/1998" << date;
        QTest::newRow("two parts") << "YYYY/MM" << "2000/01/01" << fallback;
        QTest::newRow("dashes") << "YYYY-MM-DD" << "2000/01/01" << fallback;
        QTest::newRow("three-letter year") << "YYY/MM/DD" << "2000/01/01" << fallback;
        QTest::newRow("unknown token") << "YYYY/MM/XX" << "2000/01/01" << fallback;
    }
    void masks()
    {
        QFETCH(QString, mask);
        QFETCH(QString, shown);
        QFETCH(int, packed);
        CDateEdit edit(settings->appFolder, nullptr);
        // The date goes in before the mask. An accepted mask must therefore redraw a date already
        // held, and a refused one must be seen to replace it.
        if (!mask.isNull()) {
            edit.setDate(1998, 5, 7);
            edit.setFormat(mask);
        }
        QCOMPARE(edit.text(), shown);
        QCOMPARE(edit.packedDate(), packed);
    }

    // Stored dates come back as they went in: missing parts, negative years, the extremes.
    void roundTrip_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("day");
        QTest::addColumn<QString>("shown");
        QTest::newRow("year alone") << 1998 << 0 << 0 << "1998/-/-";
        QTest::newRow("year and month") << 1998 << 4 << 0 << "1998/04/-";
        QTest::newRow("full") << 2010 << 12 << 31 << "2010/12/31";
        // With no year to check against, 29 February has to count as valid.
        QTest::newRow("month and day") << 0 << 2 << 29 << "-/02/29";
        QTest::newRow("nothing") << 0 << 0 << 0 << "-/-/-";
        // The sign applies to the year alone: -44 * 65536 + 3 * 256 + 15 is -2882801, and
        // unpacking must give back month 3 and day 15 in spite of the negative total. On screen
        // the year is padded to four digits after the sign.
        QTest::newRow("negative year") << -44 << 3 << 15 << "-0044/03/15";
        QTest::newRow("negative year alone") << -1 << 0 << 0 << "-0001/-/-";
        QTest::newRow("negative, full") << -9999 << 12 << 31 << "-9999/12/31";
        QTest::newRow("last year") << 9999 << 1 << 1 << "9999/01/01";
    }
    void roundTrip()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, day);
        QFETCH(QString, shown);
        const int packed = CDataFile::packDate(year, month, day);
        // The stored form that collection files hold, negative years included.
        QCOMPARE(packed, year * 65536 + month * 256 + day);
        // The variables start at 1, so that a zero for a missing part must have been written by
        // unpackDate and cannot be left over from here.
        int y = 1, m = 1, d = 1;
        CDataFile::unpackDate(packed, &y, &m, &d);
        QCOMPARE(y, year);
        QCOMPARE(m, month);
        QCOMPARE(d, day);

        CDateEdit edit(settings->appFolder, nullptr);
        edit.setPackedDate(packed);
        QCOMPARE(edit.text(), shown);
        QCOMPARE(edit.yearMissing, year == 0);
        QCOMPARE(edit.monthMissing, month == 0);
        QCOMPARE(edit.dayMissing, day == 0);
        QCOMPARE(edit.packedDate(), packed);
        QVERIFY(edit.textIsValid());
        // Zero stands for a missing year, so there is no year for date() to return in those rows.
        if (year != 0)
            QCOMPARE(edit.date().year(), year);
    }

    // What a keystroke may do: refused ones are undone at once, possible but invalid ones
    // stay on screen without changing the stored date.
    void typing_data()
    {
        // In YYYY/MM/DD with all digits shown, position 4 is the end of the year, 7 the end of the
        // month and 10 the end of the day.
        QTest::addColumn<int>("packedBefore");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("packed");
        const int start = CDataFile::packDate(2000, 1, 1);
        QTest::newRow("fifth year digit") << start << 4 << "5" << "2000/01/01" << start;
        QTest::newRow("letter") << start << 7 << "a" << "2000/01/01" << start;
        // The 1 is accepted and stored as January, then the 3 is undone because 13 is no month.
        // The lone 1 is not padded while the cursor is still in that part.
        QTest::newRow("month 13") << start << 7 << "<BS><BS>13" << "2000/1/01" << start;
        QTest::newRow("day 32") << start << 10 << "<BS><BS>32" << "2000/01/3"
                                << CDataFile::packDate(2000, 1, 3);
        // The 3 is stored as day 3. The following 0 makes 30, which some months have, so it stays
        // on screen, but the packed date keeps the last valid day.
        QTest::newRow("30 February stays, not stored")
                << CDataFile::packDate(2001, 2, 1) << 10 << "<BS><BS>30" << "2001/02/30"
                << CDataFile::packDate(2001, 2, 3);
        // Four steps left lead from 10 to 6, inside the month. On leaving the day, the editor
        // replaces the rejected 30 by the stored 3, padded to 03.
        QTest::newRow("leaving the part rewrites it")
                << CDataFile::packDate(2001, 2, 1) << 10 << "<BS><BS>30<Left><Left><Left><Left>"
                << "2001/02/03" << CDataFile::packDate(2001, 2, 3);
        QTest::newRow("year 5 padded on leaving")
                << start << 4 << "<BS><BS><BS><BS>5<Right>" << "0005/01/01" << CDataFile::packDate(5, 1, 1);
        QTest::newRow("negative year") << start << 0 << "-" << "-2000/01/01"
                                       << CDataFile::packDate(-2000, 1, 1);
        QTest::newRow("month made missing")
                << start << 7 << "<BS><BS>-" << "2000/-/01" << CDataFile::packDate(2000, 0, 1);
        QTest::newRow("missing month does not step")
                << CDataFile::packDate(2000, 0, 1) << 6 << "<Up>" << "2000/-/01"
                << CDataFile::packDate(2000, 0, 1);
        // Backspace removes the dash and leaves the part empty. The x is undone, and the month
        // must remain 0 in the packed date even though its mark is gone from the text.
        QTest::newRow("refused key keeps the missing mark")
                << CDataFile::packDate(2000, 0, 1) << 6 << "<BS>x" << "2000//01"
                << CDataFile::packDate(2000, 0, 1);
        // Stepping stops at the upper limit and does not wrap to 1 or carry into the next month;
        // the month row below expects the same at 12.
        QTest::newRow("up past day 31") << CDataFile::packDate(2000, 1, 31) << 10 << "<Up>"
                                        << "2000/01/31" << CDataFile::packDate(2000, 1, 31);
        QTest::newRow("up past month 12") << CDataFile::packDate(2000, 12, 15) << 7 << "<Up>"
                                          << "2000/12/15" << CDataFile::packDate(2000, 12, 15);
        QTest::newRow("up on the year") << start << 4 << "<Up><Up>" << "2002/01/01"
                                        << CDataFile::packDate(2002, 1, 1);
        QTest::newRow("down on the month") << CDataFile::packDate(2000, 3, 15) << 7 << "<Down>"
                                           << "2000/02/15" << CDataFile::packDate(2000, 2, 15);
        // At position 5 Backspace would take the slash before the cursor, which would merge year
        // and month.
        QTest::newRow("deleting a separator") << start << 5 << "<BS>" << "2000/01/01" << start;
    }
    void typing()
    {
        QFETCH(int, packedBefore);
        QFETCH(int, cursor);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(int, packed);
        CDateEdit edit(settings->appFolder, nullptr);
        // The mask is set before the date and the cursor, because the positions in the rows fit
        // this order of parts.
        edit.setFormat(QStringLiteral("YYYY/MM/DD"));
        edit.setPackedDate(packedBefore);
        placeCursor(&edit, cursor);
        typeKeys(&edit, keys);
        QCOMPARE(edit.text(), shown);
        QCOMPARE(edit.packedDate(), packed);
    }

    // The window asks this before it saves: a date it cannot store must not pass silently.
    void textValidity_data()
    {
        // An empty part differs from a missing one: "2001/-/-" is valid, "2001//01" is not. Year 0
        // is refused too, as 0 is the packed mark of a missing year.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("date") << "2001/02/28" << true;
        QTest::newRow("30 February") << "2001/02/30" << false;
        QTest::newRow("29 February, leap year") << "2004/02/29" << true;
        QTest::newRow("year alone") << "2001/-/-" << true;
        QTest::newRow("all missing") << "-/-/-" << true;
        QTest::newRow("empty month") << "2001//01" << false;
        QTest::newRow("month 13") << "2001/13/01" << false;
        QTest::newRow("year 0") << "0/01/01" << false;
        QTest::newRow("negative year") << "-0500/06/01" << true;
        QTest::newRow("two parts") << "2001/01" << false;
        QTest::newRow("letters") << "20a1/01/01" << false;
    }
    void textValidity()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        CDateEdit edit(settings->appFolder, nullptr);
        // setText() brings in texts that typing would not produce, such as month 13, so the check
        // itself is tested and not the key filter.
        edit.setText(text);
        QCOMPARE(edit.textIsValid(), valid);
    }

    // Typing marks a batch field; the setters never do; without the item editor's flag the
    // editor marks nothing.
    void marking()
    {
        // The editor is given the address of this variable, so changing it later changes how the
        // same editor reacts to a click.
        bool flag = false;
        CDateEdit batch(settings->appFolder, &flag, nullptr, nullptr);
        CEditMarker::set(&batch, CEditMarker::untouched());
        batch.setDate(1998, 0, 0);
        batch.setDate(QDate(2001, 2, 3));
        // Both overloads of setDate() have run by now, and neither may count as an edit by the
        // user.
        QCOMPARE(CEditMarker::value(&batch), CEditMarker::untouched());
        placeCursor(&batch, 4);
        typeKeys(&batch, QStringLiteral("<Up>"));
        QCOMPARE(CEditMarker::value(&batch), CEditMarker::edited());
        // With the flag true, a click takes the edited mark back; the field then counts as
        // untouched again.
        flag = true;
        QTest::mouseClick(&batch, Qt::LeftButton);
        QCOMPARE(CEditMarker::value(&batch), CEditMarker::untouched());

        CDateEdit plain(settings->appFolder, nullptr);
        CEditMarker::set(&plain, CEditMarker::untouched());
        placeCursor(&plain, 4);
        // Both keys act on the year, so the unchanged marker cannot come from keys that had no
        // effect.
        typeKeys(&plain, QStringLiteral("<Up><BS>"));
        QCOMPARE(CEditMarker::value(&plain), CEditMarker::untouched());
    }

    // The calendar shows the stored day, a pick gives a full date, and the "Current date" box
    // is shown only when asked for, its state read back after the calendar closes.
    void calendar_data()
    {
        QTest::addColumn<bool>("showBox");
        QTest::addColumn<bool>("pick");
        QTest::newRow("pick a day") << false << true;
        QTest::newRow("untick current date") << true << false;
    }
    void calendar()
    {
        QFETCH(bool, showBox);
        QFETCH(bool, pick);
        CDateEdit edit(settings->appFolder, nullptr);
        edit.setDate(1998, 4, 0);
        edit.setCurrentDateOption(showBox, true, QString());
        bool boxSeen = false;
        QDate selected;
        // The timer is set before onShowCalendar(), which returns after the popup has closed. The
        // lambda runs in between and fills the locals it captured by reference. A failed check in
        // it leaves just the lambda, so the test function itself goes on.
        QTimer::singleShot(50, [&] {
            QWidget *popup = QApplication::activePopupWidget();
            QVERIFY(popup);
            auto *calendar = popup->findChild<QCalendarWidget *>();
            QVERIFY(calendar);
            selected = calendar->selectedDate();
            auto *box = popup->findChild<QCheckBox *>();
            // The box may exist and be hidden, so finding it is not enough.
            boxSeen = box && box->isVisible();
            if (boxSeen) {
                QCOMPARE(box->text(), QStringLiteral("Current date"));
                QVERIFY(box->isChecked());
                box->setChecked(false);
            }
            // The signal stands in for a mouse click on a day. Nothing closes the popup in this
            // branch, so the pick itself has to end it.
            if (pick)
                emit calendar->clicked(QDate(1999, 12, 24));
            else
                popup->close();
        });
        edit.onShowCalendar();
        QCOMPARE(boxSeen, showBox);
        QCOMPARE(selected, QDate(1998, 4, 1));
        // The option was passed in as ticked. Without a visible box it stays true, even after a
        // pick; with the box it was unticked above, so it is false.
        QCOMPARE(edit.currentDateChecked, !showBox);
        // The calendar had to show some day and took 1 April, but closing it without a pick must
        // not write that 1 into the date.
        QCOMPARE(edit.text(), pick ? QStringLiteral("1999/12/24") : QStringLiteral("1998/04/-"));
        QCOMPARE(edit.packedDate(),
                 pick ? CDataFile::packDate(1999, 12, 24) : CDataFile::packDate(1998, 4, 0));
    }

    void render()
    {
        bool flag = false;
        EditorStage stage(settings.get(), QSize(300, 100));
        auto *normal = new CDateEdit(settings->appFolder, &flag, stage.page, nullptr);
        auto *batch = new CDateEdit(settings->appFolder, &flag, stage.page, nullptr);
        // With a size of 130 by 24, the button checked at the end fills the right 16 pixels (114 +
        // 16 = 130) and leaves one pixel free above and below (1 + 22 + 1 = 24).
        normal->setGeometry(10, 10, 130, 24);
        batch->setGeometry(150, 10, 130, 24);
        settings->theme->applyStyle(normal, CThemeResources::EditorBodyRole);
        settings->theme->applyStyle(batch, CThemeResources::EditorBodyRole);
        normal->setFormat(QStringLiteral("DD/MM/YYYY"));
        normal->setDate(-44, 3, 15);
        batch->setDate(1998, 0, 0);
        CEditMarker::set(batch, CEditMarker::untouched());
        stage.show();
        // The picture is taken once the window is exposed, as before that it may not have been
        // laid out and painted.
        QVERIFY(QTest::qWaitForWindowExposed(&stage));
        QVERIFY(stage.grab().save(SkTest::outputPath(QStringLiteral("itemeditor"))
                                  + QStringLiteral("/dateedit.png")));
        // The calendar button sits inside the editor's right edge.
        QCOMPARE(normal->calendarButton->geometry(), QRect(114, 1, 16, 22));
    }
};

// The moc include below is needed because the class with Q_OBJECT is declared in this source file
// and not in a header.
SK_TEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"
