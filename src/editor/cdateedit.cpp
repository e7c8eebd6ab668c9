#include "cdateedit.h"

#include "cdatafile.h"
#include "ceditmarker.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include <cstdlib>

namespace {
const QString kDefaultMask = QStringLiteral("YYYY/MM/DD");

QString padded(int value, int width)
{
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}
} // namespace

CDateEdit::CDateEdit(const QString &dataPath, bool *resetFlag, QWidget *parent, QWidget *markerOwner)
    : QLineEdit(parent)
    , dataPath(dataPath)
    , resetFlag(resetFlag)
    , markerOwner(markerOwner ? markerOwner : this)
{
    createCalendarButton();
    updateText();
    connect(this, &QLineEdit::textEdited, this, &CDateEdit::calcInput);
    connect(this, &QLineEdit::textEdited, this, &CDateEdit::slotEditText);
}

CDateEdit::CDateEdit(const QString &dataPath, QWidget *parent)
    : QLineEdit(parent)
    , dataPath(dataPath)
{
    createCalendarButton();
    updateText();
    connect(this, &QLineEdit::textEdited, this, &CDateEdit::calcInput);
}

void CDateEdit::createCalendarButton()
{
    yearMissing = monthMissing = dayMissing = false;
    calendarButton = new QPushButton(this);
    calendarButton->setCursor(Qt::ArrowCursor);
    calendarButton->setFocusPolicy(Qt::NoFocus);
    const QString images = dataPath + QStringLiteral("images/");
    calendarButton->setStyleSheet(
            QStringLiteral("QPushButton { background: #EEEEEE; border: none; "
                           "border-left: 1px solid #B0B0B0; border-top-left-radius: 0px; "
                           "border-bottom-left-radius: 0px; border-top-right-radius: 4px; "
                           "border-bottom-right-radius: 4px; width: 15px; "
                           "image: url(%1darrow.png); }"
                           "QPushButton:hover { image: url(%1darrowh.png); }")
                    .arg(images));
    connect(calendarButton, &QPushButton::clicked, this, &CDateEdit::onShowCalendar);
}

// --- the stored value ---

int CDateEdit::packedDate() const
{
    return CDataFile::packDate(yearMissing ? 0 : value.year(), monthMissing ? 0 : value.month(),
                    dayMissing ? 0 : value.day());
}

void CDateEdit::setPackedDate(int packed)
{
    int year = 0, month = 0, day = 0;
    CDataFile::unpackDate(packed, &year, &month, &day);
    setDate(year, month, day);
}

QDate CDateEdit::date() const
{
    return value;
}

void CDateEdit::setDate(const QDate &date, bool withYear, bool withMonth, bool withDay)
{
    yearMissing = !withYear;
    monthMissing = !withMonth;
    dayMissing = !withDay;
    value = QDate(yearMissing ? 2000 : date.year(), monthMissing ? 1 : date.month(),
                  dayMissing ? 1 : date.day());
    if (!value.isValid())
        value = QDate(2000, 1, 1);
    updateText();
    // What is on screen now is the last good text a rejected keystroke returns to.
    lastText = text();
}

void CDateEdit::setDate(int year, int month, int day)
{
    yearMissing = year == 0;
    monthMissing = month == 0;
    dayMissing = day == 0;
    value = QDate(yearMissing ? 2000 : year, monthMissing ? 1 : month, dayMissing ? 1 : day);
    if (!value.isValid())
        value = QDate(2000, 1, 1);
    updateText();
    lastText = text();
}

void CDateEdit::setCurrentDateOption(bool showBox, bool checked, const QString &caption)
{
    showCurrentDateBox = showBox;
    currentDateChecked = checked;
    currentDateCaption = caption;
}

void CDateEdit::setFormat(const QString &newMask)
{
    mask = newMask.toUpper();
    reformatPending = true;
    updateText();
}

// --- the text ---

void CDateEdit::updateText()
{
    const QStringList parts = mask.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    if (parts.size() != 3) {
        resetFormat();
        return;
    }
    QString out;
    int counted = 0;
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (i > 0)
            out += QLatin1Char('/');
        if (part.size() != 2 && part.size() != 4) {
            resetFormat();
            return;
        }
        if (part == QLatin1String("YYYY")) {
            ++counted;
            if (yearMissing)
                out += QLatin1Char('-');
            else
                out += (value.year() < 0 ? QStringLiteral("-") : QString())
                       + padded(std::abs(value.year()), 4);
        } else if (part == QLatin1String("MM")) {
            ++counted;
            out += monthMissing ? QStringLiteral("-") : padded(value.month(), 2);
        } else if (part == QLatin1String("DD")) {
            ++counted;
            out += dayMissing ? QStringLiteral("-") : padded(value.day(), 2);
        }
    }
    if (counted != 3) {
        resetFormat();
        return;
    }
    setText(out);
    maskParts = parts;
    if (reformatPending) {
        lastText = out;
        setCursorPosition(0);
    }
    reformatPending = false;
}

void CDateEdit::resetFormat()
{
    yearMissing = monthMissing = dayMissing = false;
    if (reformatPending) {
        mask = kDefaultMask;
        value = QDate(2000, 1, 1);
        updateText();
    }
}

void CDateEdit::restore()
{
    setText(lastText);
    setCursorPosition(lastCursorPos);
}

CDateEdit::Parsed CDateEdit::parse(const QStringList &parts, int arrowPart) const
{
    Parsed p;
    bool yearOk = false, monthOk = false, dayOk = false;
    for (int i = 0; i < 3 && i < maskParts.size(); ++i) {
        const QString &text = parts.at(i);
        const QString &kind = maskParts.at(i);
        bool ok = false;
        int number = text.toInt(&ok, 10);
        if (i == arrowPart) {
            if (lastArrowKey == Qt::Key_Up)
                ++number;
            else if (lastArrowKey == Qt::Key_Down)
                --number;
        }
        if (kind == QLatin1String("YYYY")) {
            p.yearMissing = text == QLatin1String("-");
            p.year = number;
            yearOk = ok || text.isEmpty() || p.yearMissing;
        } else if (kind == QLatin1String("MM")) {
            p.monthMissing = text == QLatin1String("-");
            p.month = number;
            monthOk = ok || text.isEmpty();
        } else if (kind == QLatin1String("DD")) {
            p.dayMissing = text == QLatin1String("-");
            p.day = number;
            dayOk = ok || text.isEmpty();
        }
    }
    if (p.yearMissing)
        p.year = 2000;
    if (p.monthMissing)
        p.month = 1;
    if (p.dayMissing)
        p.day = 1;
    p.accepted = QDate(p.year, p.month, p.day).isValid() && std::abs(p.year) <= 9999;
    if (!p.accepted)
        p.rejected = std::abs(p.year) > 9999 || std::abs(p.month) > 99 || std::abs(p.day) > 99
                     || p.month > 12 || p.day > 31 || !yearOk || (!monthOk && !p.monthMissing)
                     || (!dayOk && !p.dayMissing);
    return p;
}

bool CDateEdit::textIsValid() const
{
    if (maskParts.size() != 3)
        return false;
    const QStringList parts = text().split(QLatin1Char('/'), Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return false;
    CDateEdit *self = const_cast<CDateEdit *>(this);
    const int arrow = self->lastArrowKey;
    self->lastArrowKey = 0;
    const Parsed p = parse(parts, -1);
    self->lastArrowKey = arrow;
    return p.accepted;
}

void CDateEdit::calcInput()
{
    if (text().isEmpty() || maskParts.size() != 3)
        return;
    cursorPos = cursorPosition();
    const QStringList parts = text().split(QLatin1Char('/'), Qt::KeepEmptyParts);
    if (parts.size() != 3) {
        restore();
        return;
    }
    const int l0 = parts.at(0).size(), l1 = parts.at(1).size(), l2 = parts.at(2).size();
    int part = -1;
    if (-1 < cursorPos && cursorPos <= l0)
        part = 0;
    else if (l0 < cursorPos && cursorPos <= l0 + 1 + l1)
        part = 1;
    else if (l0 + l1 + 1 < cursorPos && cursorPos <= l0 + l1 + l2 + 2)
        part = 2;

    const Parsed p = parse(parts, currentPart);
    if (p.accepted) {
        // Only accepted input changes what is stored, the missing marks included: a refused
        // keystroke must not leave a mark that the restored text does not show.
        value = QDate(p.year, p.month, p.day);
        yearMissing = p.yearMissing;
        monthMissing = p.monthMissing;
        dayMissing = p.dayMissing;
    } else if (p.rejected) {
        restore();
        return;
    }

    if (part != currentPart || lastArrowKey == Qt::Key_Up || lastArrowKey == Qt::Key_Down) {
        const int before = lastText.size();
        updateText();
        if (lastCursorPos < cursorPos)
            cursorPos += text().size() - before;
        currentPart = part;
    }
    setCursorPosition(cursorPos);
    lastCursorPos = cursorPos;
    if (text() != lastText)
        slotEditText();
    lastText = text();
}

void CDateEdit::slotEditText()
{
    if (!resetFlag || !markerOwner)
        return;
    CEditMarker::mark(markerOwner);
    emit signalMouseClickEv();
}

// --- events ---

void CDateEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (resetFlag && markerOwner && !isReadOnly() && !*resetFlag
        && CEditMarker::isMarked(markerOwner) && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
        CEditMarker::set(markerOwner, CEditMarker::edited());
        emit signalMouseClickEv();
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        lastArrowKey = key;
        calcInput();
        return;
    }
    QLineEdit::keyPressEvent(event);
    if (key == Qt::Key_Left || key == Qt::Key_Right)
        calcInput();
}

void CDateEdit::keyReleaseEvent(QKeyEvent *event)
{
    lastArrowKey = 0;
    if (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down)
        QLineEdit::keyReleaseEvent(event);
}

void CDateEdit::focusInEvent(QFocusEvent *event)
{
    lastText = text();
    QLineEdit::focusInEvent(event);
}

void CDateEdit::focusOutEvent(QFocusEvent *event)
{
    cursorPos = -1;
    currentPart = 0;
    QLineEdit::focusOutEvent(event);
}

void CDateEdit::mousePressEvent(QMouseEvent *event)
{
    if (resetFlag && markerOwner) {
        if (event->button() == Qt::LeftButton && *resetFlag && CEditMarker::isMarked(markerOwner)) {
            CEditMarker::set(markerOwner, CEditMarker::untouched());
            emit signalMouseClickEv();
        }
        emit signalPopup();
    }
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        calcInput();
}

void CDateEdit::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    calendarButton->setGeometry(width() - 16, 1, 16, height() - 2);
}

// --- the calendar ---

void CDateEdit::pickDate(const QDate &picked)
{
    setDate(picked);
    // A day picked in the calendar is as much a change as a typed one: in a batch it must be
    // applied to the items like any other edit.
    slotEditText();
}

void CDateEdit::onShowCalendar()
{
    QMenu menu;
    auto *calendar = new QCalendarWidget(&menu);
    auto *box = new QCheckBox(&menu);
    box->hide();
    if (!yearMissing || !monthMissing || !dayMissing)
        calendar->setSelectedDate(value);
    const QSize size = calendar->sizeHint();
    calendar->resize(size);
    menu.setFixedSize(size);
    if (showCurrentDateBox) {
        box->show();
        box->setChecked(currentDateChecked);
        menu.setFixedSize(size.width(), size.height() + 20);
        box->setGeometry(5, size.height(), size.width() - 5, 20);
        box->setText(currentDateCaption.isEmpty() ? QStringLiteral("Current date")
                                                  : currentDateCaption);
    }
    connect(calendar, &QCalendarWidget::clicked, this, &CDateEdit::pickDate);
    connect(calendar, &QCalendarWidget::clicked, &menu, &QMenu::close);
    const QPoint at = parentWidget() ? parentWidget()->mapToGlobal(pos() + QPoint(0, height()))
                                     : mapToGlobal(QPoint(0, height()));
    menu.exec(at);
    if (showCurrentDateBox)
        currentDateChecked = box->isChecked();
}
