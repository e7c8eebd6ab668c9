#pragma once

#include <QDate>
#include <QLineEdit>
#include <QStringList>

class QPushButton;

// A date whose parts may be missing: a year alone, a year and a month, or a full date. The
// parts are shown in the collection's order separated by "/", a missing part as "-"
// (1998/-/-). Typing is checked keystroke by keystroke; a button opens a calendar.
//
// Outside the editor a date is one int: year << 16 | month << 8 | day, 0 for a missing part;
// negative years are kept (CDataFile::packDate and CDataFile::unpackDate).
class CDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    // The item editor's form: marks the field in a batch (markerOwner null: itself).
    CDateEdit(const QString &dataPath, bool *resetFlag, QWidget *parent, QWidget *markerOwner);
    // A plain date editor (authors manager, samples).
    CDateEdit(const QString &dataPath, QWidget *parent);

    // The mask in any case, e.g. "yyyy/MM/dd"; anything but three "/"-separated parts of 2 or
    // 4 letters falls back to "YYYY/MM/DD" with the date 2000-01-01.
    void setFormat(const QString &mask);
    // The stored date; missing parts read 2000, 1 and 1.
    QDate date() const;
    void setCurrentDateOption(bool showBox, bool checked, const QString &caption);

    // Whether the text on screen is a date the editor accepts (parts present or "-", a real
    // day of a real month): "2001/02/30" is not; "2001/-/-" is. The stored date only follows
    // accepted input, so a caller that saves should refuse while this is false.
    bool textIsValid() const;

    // The stored date packed, missing parts as 0; 0 when all are missing.
    int packedDate() const;
    // setDate from the packed form (0 parts missing).
    void setPackedDate(int packed);

    QString dataPath;
    bool monthMissing = false;
    bool dayMissing = false;
    bool yearMissing = false;
    QString currentDateCaption;
    bool currentDateChecked = false;
    bool showCurrentDateBox = false;
    QPushButton *calendarButton = nullptr;
    bool *resetFlag = nullptr;
    QWidget *markerOwner = nullptr;
    int lastArrowKey = 0;
    bool reformatPending = true;

public slots:
    // Each flag false makes that part missing.
    void setDate(const QDate &date, bool withYear = true, bool withMonth = true, bool withDay = true);
    // A part that is 0 is missing.
    void setDate(int year, int month, int day);
    void calcInput();
    void slotEditText();
    void onShowCalendar();

signals:
    void signalMouseClickEv();
    void signalPopup();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parsed
    {
        int year = 2000, month = 1, day = 1;
        bool yearMissing = false, monthMissing = false, dayMissing = false;
        bool accepted = false;
        bool rejected = false;
    };
    Parsed parse(const QStringList &parts, int arrowPart) const;
    void createCalendarButton();
    void updateText();
    void resetFormat();
    void restore();
    // A date picked in the calendar: stored, and counted as touching the field in a batch.
    void pickDate(const QDate &date);

    QDate value = QDate(2000, 1, 1);
    int currentPart = 0;
    QString lastText;
    int lastCursorPos = 0;
    QString mask;
    int cursorPos = -1;
    QStringList maskParts;
};
