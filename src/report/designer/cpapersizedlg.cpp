/*
 * Runs a form for a title and a paper size, keeping the paper list, orientation, units and size
 * fields in step, and on Ok stores the size in inches. The handlers change each other's controls,
 * so each one disconnects the signals before it writes and the last step reconnects them.
 * unitIndex remembers which unit the field texts are in, which is how a change of unit knows
 * whether to convert. matchPaperSize works on what the fields already hold, so they must be filled
 * before it is called.
 */
#include "cpapersizedlg.h"

#include "cappsettings.h"
#include "cthemeresources.h"
#include "ctranslate.h"
#include "uihelpers.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

#include <cmath>

namespace {
const int kWidth = 400;
const int kHeight = 230;
const int kCardHeight = 200;
const double kMmPerInch = 25.4;
// Two sizes in inches name the same paper when both sides differ by less than this.
const double kMatchTolerance = 0.02;
const double kMinInches = 0.1;
const double kMaxInches = 50.0;
const int kMaxPages = 100000;

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}
} // namespace

// sizeOnly hides the paper and orientation combos; card mode hides those and the units combo too.
// The hidden combos still exist, so the handlers and OnOk can read them without null checks.
CPaperSizeDlg::CPaperSizeDlg(CAppSettings *settings, QWidget *parent, bool sizeOnly, int mode)
    : QWidget(parent)
    , settings(settings)
    , mode(mode)
    , sizeOnly(sizeOnly)
{
    CThemeResources *theme = settings ? settings->theme : nullptr;
    const bool card = mode == PAPER_CARD;

    okButton = new QPushButton(caption("Ok"), this);
    okButton->resize(80, 20);
    connect(okButton, &QPushButton::clicked, this, &CPaperSizeDlg::OnOk);
    cancelButton = new QPushButton(caption("Cancel"), this);
    cancelButton->resize(80, 20);
    connect(cancelButton, &QPushButton::clicked, this, &CPaperSizeDlg::OnCancel);

    auto row = [this](const QString &name, double w, double h, int unit, bool notAPaper) {
        paperSize paper;
        paper.name = name;
        paper.width = w;
        paper.height = h;
        paper.unit = unit;
        paper.notAPaper = notAPaper;
        papers << paper;
    };
    // A row's index here is also its index in paperCombo. Row 0 must stay the free size, because
    // OnPSCombo falls back to it and unlocks the fields there. The nameless rows are separators.
    row(caption("Custom"), 0, 0, 0, true);
    row(QString(), 0, 0, 0, true);
    row(QStringLiteral("Letter (8.5\" x 11\")"), 8.5, 11, 0, false);
    row(QStringLiteral("Legal (8.5\" x 14\")"), 8.5, 14, 0, false);
    row(QStringLiteral("Junior Legal (8\" x 5\")"), 8, 5, 0, false);
    row(QStringLiteral("Ledger (17\" x 11\")"), 17, 11, 0, false);
    row(QStringLiteral("Tabloid (11\" x 17\")"), 11, 17, 0, false);
    row(QString(), 0, 0, 0, true);
    row(QStringLiteral("A3 (297mm x 420mm)"), 297, 420, 1, false);
    row(QStringLiteral("A4 (210mm x 297mm)"), 210, 297, 1, false);
    // ISO 216: each size halves the longer side of the one before, rounded down to a whole
    // millimetre.
    row(QStringLiteral("A5 (148mm x 210mm)"), 148, 210, 1, false);
    row(QStringLiteral("A6 (105mm x 148mm)"), 105, 148, 1, false);

    titleLabel = new QLabel(caption("Title"), this);
    titleLabel->resize(100, 20);
    sizeLabel = new QLabel(sizeOnly ? caption("Size") : caption("Paper size"), this);
    sizeLabel->resize(100, 20);
    xLabel = new QLabel(QStringLiteral("X"), this);
    xLabel->setAlignment(Qt::AlignCenter);
    xLabel->resize(20, 20);

    titleEdit = new QLineEdit(caption("Untitled"), this);
    // The texts must agree with the inch members: 3 x 2 is set here, while 8.5 x 11 matches the
    // members' initial values.
    if (sizeOnly) {
        widthEdit = new QLineEdit(QStringLiteral("3"), this);
        heightEdit = new QLineEdit(QStringLiteral("2"), this);
        widthInches = 3.0;
        heightInches = 2.0;
    } else {
        widthEdit = new QLineEdit(QStringLiteral("8.5"), this);
        heightEdit = new QLineEdit(QStringLiteral("11"), this);
    }

    paperCombo = new QComboBox(this);
    for (const paperSize &paper : qAsConst(papers))
        paperCombo->addItem(paper.name);
    paperCombo->setCurrentIndex(0);
    if (card) {
        sizeLabel->setText(caption("Card Size"));
        paperCombo->hide();
    }

    orientationCombo = new QComboBox(this);
    orientationCombo->addItem(caption("Vertical"));
    orientationCombo->addItem(caption("Horizontal"));
    orientationCombo->setCurrentIndex(0);
    if (card) {
        orientationCombo->setCurrentIndex(1);
        orientationCombo->hide();
    }

    unitsCombo = new QComboBox(this);
    unitsCombo->addItem(caption("inches"));
    unitsCombo->addItem(caption("mm"));
    unitsCombo->setCurrentIndex(0);
    unitIndex = 0;
    if (sizeOnly) {
        paperCombo->hide();
        orientationCombo->hide();
    }

    titleLabel->move(10, 20);
    titleEdit->setGeometry(10, 40, 380, 25);
    sizeLabel->move(10, 70);
    paperCombo->setGeometry(10, 90, 250, 25);
    orientationCombo->setGeometry(265, 90, 125, 25);
    // In the size-only form the fields move up into the row of the hidden paper list.
    const int y = sizeOnly ? 90 : 125;
    widthEdit->setGeometry(10, y, 80, 25);
    xLabel->move(90, y + 5);
    heightEdit->setGeometry(110, y, 80, 25);
    unitsCombo->setGeometry(200, y, 120, 25);
    if (card) {
        widthEdit->move(10, 90);
        heightEdit->move(110, 90);
        xLabel->move(90, 95);
        unitsCombo->setCurrentIndex(1);
        unitsCombo->hide();
    }

    // Connected only after the initial indexes are set, so none of the setup above runs a handler.
    connectSignals();

    if (sizeOnly)
        windowTitleText = caption("Properties");
    else
        windowTitleText = caption("Report Properties");
    if (card)
        windowTitleText = caption("Card Properties");

    if (theme) {
        theme->applyStyle(this, CThemeResources::BodyRole);
        theme->applyStyle(okButton, CThemeResources::MainRole);
        theme->applyStyle(cancelButton, CThemeResources::MainRole);
        for (QLineEdit *edit : {titleEdit, widthEdit, heightEdit})
            theme->applyStyle(edit, CThemeResources::EditorBodyRole);
        for (QComboBox *combo : {paperCombo, orientationCombo, unitsCombo})
            theme->applyStyle(combo, 14);
        for (QLabel *label : {titleLabel, sizeLabel, xLabel})
            theme->applyStyle(label, CThemeResources::LabelRole);
    }

    const int h = card ? kCardHeight : kHeight;
    resize(kWidth, h);
    // Centres the dialog window over the caller's top-level window, or on the primary screen when
    // there is no caller. With no screen either, the empty rectangle gives x = (0 - 400) / 2 =
    // -200, which the qMax below raises to 0.
    if (QWidget *window = parentWidget()) {
        setFixedDialogFrame(window, windowTitleText, kWidth, h);
        int x;
        int top;
        if (QWidget *caller = window->parentWidget()) {
            const QWidget *host = caller->window();
            x = host->x() + (host->width() - kWidth) / 2;
            top = host->y() + (host->height() - h) / 2;
        } else {
            const QRect desktop = QGuiApplication::primaryScreen()
                                          ? QGuiApplication::primaryScreen()->availableGeometry()
                                          : QRect();
            x = desktop.x() + (desktop.width() - kWidth) / 2;
            top = desktop.y() + (desktop.height() - h) / 2;
        }
        window->move(qMax(0, x), qMax(0, top));
    }
    okButton->move(width() / 2 - 90, this->height() - 30);
    cancelButton->move(width() / 2 + 10, this->height() - 30);
}

QString CPaperSizeDlg::caption(const char *text) const
{
    return translate(settings ? settings->translations : nullptr, QString::fromUtf8(text));
}

double CPaperSizeDlg::fieldNumber(const QLineEdit *edit)
{
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// Handlers call each other and may each reconnect, so this can run when the connections already
// exist. UniqueConnection keeps a second call from making a handler run twice per signal.
void CPaperSizeDlg::connectSignals()
{
    connect(paperCombo,
            QOverload<int>::of(&QComboBox::currentIndexChanged),
            this,
            &CPaperSizeDlg::OnPSCombo,
            Qt::UniqueConnection);
    connect(widthEdit,
            &QLineEdit::editingFinished,
            this,
            &CPaperSizeDlg::OnTextChanged,
            Qt::UniqueConnection);
    connect(heightEdit,
            &QLineEdit::editingFinished,
            this,
            &CPaperSizeDlg::OnTextChanged,
            Qt::UniqueConnection);
    connect(orientationCombo,
            QOverload<int>::of(&QComboBox::currentIndexChanged),
            this,
            &CPaperSizeDlg::OnOrientationCombo,
            Qt::UniqueConnection);
    connect(unitsCombo,
            QOverload<int>::of(&QComboBox::currentIndexChanged),
            this,
            &CPaperSizeDlg::OnUnitsCombo,
            Qt::UniqueConnection);
}

// Must drop the same connections that connectSignals makes; one left out would fire while a
// handler is rewriting the controls.
void CPaperSizeDlg::disconnectSignals()
{
    disconnect(paperCombo,
               QOverload<int>::of(&QComboBox::currentIndexChanged),
               this,
               &CPaperSizeDlg::OnPSCombo);
    disconnect(widthEdit, &QLineEdit::editingFinished, this, &CPaperSizeDlg::OnTextChanged);
    disconnect(heightEdit, &QLineEdit::editingFinished, this, &CPaperSizeDlg::OnTextChanged);
    disconnect(orientationCombo,
               QOverload<int>::of(&QComboBox::currentIndexChanged),
               this,
               &CPaperSizeDlg::OnOrientationCombo);
    disconnect(unitsCombo,
               QOverload<int>::of(&QComboBox::currentIndexChanged),
               this,
               &CPaperSizeDlg::OnUnitsCombo);
}

void CPaperSizeDlg::OnPSCombo(int index)
{
    if (mode == PAPER_CARD)
        return;
    // Without this, changing the units combo below would run OnUnitsCombo and changing the
    // orientation would run OnOrientationCombo, both in the middle of the update.
    disconnectSignals();
    int i = index;
    // A separator or an index out of range selects "Custom" and leaves the size and unit as they
    // were.
    if (i < 0 || i >= papers.size() || papers.at(i).notAPaper) {
        paperCombo->setCurrentIndex(0);
        i = 0;
    } else {
        const paperSize &paper = papers.at(i);
        unitIndex = paper.unit;
        unitsCombo->setCurrentIndex(paper.unit);
        widthEdit->setText(twoDecimals(paper.width));
        heightEdit->setText(twoDecimals(paper.height));
        // Letter, 8.5 x 11, selects Vertical and Ledger, 17 x 11, selects Horizontal. The
        // orientation has to follow the paper, or the call at the end would swap the sides just
        // written.
        orientationCombo->setCurrentIndex(paper.height < paper.width ? 1 : 0);
    }
    // Without the paper list (the size-only form) there would be no way back to a free size,
    // so the fields stay editable there.
    const bool editable = i == 0 || sizeOnly;
    widthEdit->setEnabled(editable);
    heightEdit->setEnabled(editable);
    unitsCombo->setEnabled(editable);
    // This call also reconnects the signals; leaving it out would leave the combos and fields
    // without handlers.
    OnOrientationCombo(orientationCombo->currentIndex());
}

void CPaperSizeDlg::OnOrientationCombo(int)
{
    if (mode == PAPER_CARD)
        return;
    disconnectSignals();
    const double w = fieldNumber(widthEdit);
    const double h = fieldNumber(heightEdit);
    // A widget is not visible until its window is shown, so sizes filled in beforehand are not
    // swapped; nor are those of the size-only form, whose combo stays hidden.
    if (orientationCombo->isVisible()) {
        const int orientation = orientationCombo->currentIndex();
        // Horizontal with 8.5 x 11 becomes 11 x 8.5. The texts are swapped, not the parsed
        // numbers, so what the user typed is not reformatted. Equal sides meet neither condition.
        if ((orientation == 1 && h > w) || (orientation == 0 && h < w)) {
            const QString text = widthEdit->text();
            widthEdit->setText(heightEdit->text());
            heightEdit->setText(text);
        }
    }
    connectSignals();
}

void CPaperSizeDlg::OnUnitsCombo(int index)
{
    // An index equal to unitIndex means the texts are already in that unit, and converting them
    // again would spoil the size.
    if (mode == PAPER_CARD || index == unitIndex)
        return;
    disconnectSignals();
    unitIndex = index;
    double w = fieldNumber(widthEdit);
    double h = fieldNumber(heightEdit);
    // 8.5 inches becomes 215.90 mm, and switching back gives 8.50. The texts keep two decimals, so
    // each switch can round the size slightly.
    if (index == 1) {
        w *= kMmPerInch;
        h *= kMmPerInch;
    } else {
        w /= kMmPerInch;
        h /= kMmPerInch;
    }
    widthEdit->setText(twoDecimals(w));
    heightEdit->setText(twoDecimals(h));
    connectSignals();
}

void CPaperSizeDlg::OnTextChanged()
{
    // A typed size is only checked against the orientation: 14 x 5 under Vertical turns into 5 x
    // 14. The paper list is not searched.
    OnOrientationCombo(orientationCombo->currentIndex());
}

void CPaperSizeDlg::matchPaperSize()
{
    // The unit is read back from the combo, so the fields must already hold numbers in the unit it
    // shows.
    unitIndex = unitsCombo->currentIndex();
    double w = fieldNumber(widthEdit);
    double h = fieldNumber(heightEdit);
    if (unitIndex == 1) {
        w /= kMmPerInch;
        h /= kMmPerInch;
    }
    // Papers are compared in inches whatever their own unit. A4 is 210 / 25.4 = 8.268 inches wide,
    // so a field of 8.27 is well within the tolerance.
    auto inches = [](const paperSize &paper, double value) {
        return paper.unit == 1 ? value / kMmPerInch : value;
    };
    // The first pass compares the sides as they stand and the second compares them turned. The
    // order matters: 11 x 17 must find Tabloid, but a turned comparison would stop at Ledger,
    // which comes earlier in the list.
    int found = -1;
    for (int i = 0; i < papers.size() && found < 0; ++i) {
        const paperSize &paper = papers.at(i);
        if (!paper.notAPaper && qAbs(inches(paper, paper.width) - w) < kMatchTolerance
            && qAbs(inches(paper, paper.height) - h) < kMatchTolerance)
            found = i;
    }
    for (int i = 0; i < papers.size() && found < 0; ++i) {
        const paperSize &paper = papers.at(i);
        if (!paper.notAPaper && qAbs(inches(paper, paper.width) - h) < kMatchTolerance
            && qAbs(inches(paper, paper.height) - w) < kMatchTolerance)
            found = i;
    }
    if (found < 0)
        return;

    // The paper's own values replace the typed ones, turned the way the page is: a landscape
    // page stays landscape whether or not the window is on screen yet.
    disconnectSignals();
    paperCombo->setCurrentIndex(found);
    // Called directly because the signals are off. It sets the unit and locks the fields, but
    // finishes by reconnecting, hence the second disconnect after it.
    OnPSCombo(found);
    disconnectSignals();
    const paperSize &paper = papers.at(found);
    // Taken from the numbers read at the start, since OnPSCombo has overwritten the fields by now.
    // For 297 x 210 mm it wrote A4 as 210 x 297, and the lines below turn that back to 297 x 210
    // and select Horizontal.
    const bool landscape = w > h;
    const double shortSide = qMin(paper.width, paper.height);
    const double longSide = qMax(paper.width, paper.height);
    if (w == h) {
        widthEdit->setText(twoDecimals(paper.width));
        heightEdit->setText(twoDecimals(paper.height));
    } else {
        widthEdit->setText(twoDecimals(landscape ? longSide : shortSide));
        heightEdit->setText(twoDecimals(landscape ? shortSide : longSide));
    }
    orientationCombo->setCurrentIndex(landscape ? 1 : 0);
    connectSignals();
}

// Call this once pages is set, as the combo takes its starting text from it. The size widgets are
// only hidden, so OnOk still reads a size from them.
void CPaperSizeDlg::addPagesCombo()
{
    pagesCombo = new QComboBox(this);
    pagesCombo->setEditable(true);
    pagesCombo->addItem(caption("All"));
    for (int i = 1; i <= 10; ++i)
        pagesCombo->addItem(QString::number(i));
    if (settings && settings->theme)
        settings->theme->applyStyle(pagesCombo, 14);
    pagesCombo->setGeometry(10, 90, 200, 25);
    sizeLabel->setText(caption("Pages"));
    widthEdit->hide();
    heightEdit->hide();
    unitsCombo->hide();
    xLabel->hide();
    // The combo is editable, so a count beyond the listed 1 to 10, such as 25, can still be shown.
    if (pages > 0)
        pagesCombo->setEditText(QString::number(pages));
    else
        pagesCombo->setCurrentIndex(0);
    // A child added to a window that is already on screen stays hidden until it is shown
    // explicitly.
    pagesCombo->show();
}

void CPaperSizeDlg::OnOk()
{
    unitIndex = unitsCombo->currentIndex();
    double w = fieldNumber(widthEdit);
    double h = fieldNumber(heightEdit);
    if (unitIndex == 1) {
        w /= kMmPerInch;
        h /= kMmPerInch;
    }
    // An empty or unreadable field arrives as 0 and is stored as 0.1 inch, so the accepted size is
    // never zero or negative.
    widthInches = qBound(kMinInches, w, kMaxInches);
    heightInches = qBound(kMinInches, h, kMaxInches);
    if (mode == PAPER_CARD) {
        // Card callers read the fields themselves; leave only sizes a card can have there.
        auto steps = [](const QLineEdit *edit) {
            // Fractions are dropped, so 12.7 gives 12, and an empty field gives 9. The bounds are
            // applied while the value is still a double, so a huge entry cannot overflow the
            // conversion to int.
            return qBound(double(minCardSteps), std::floor(fieldNumber(edit)), double(maxCardSteps));
        };
        widthEdit->setText(QString::number(int(steps(widthEdit))));
        heightEdit->setText(QString::number(int(steps(heightEdit))));
    }
    // Null unless addPagesCombo was called, in which case pages keeps its value.
    if (pagesCombo) {
        const QString text = pagesCombo->currentText().trimmed();
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        static const QRegularExpression digits(QStringLiteral("^\\d+$"));
        // "All", 0 and negative numbers end as 0, and 250000 is cut to 100000. The cut happens
        // before the conversion to int, which a larger number might not fit.
        if (ok)
            pages = value < 1 ? 0 : int(qMin<qlonglong>(value, kMaxPages));
        else
            pages = digits.match(text).hasMatch() ? kMaxPages : 0; // too long for a number
    }
    // result starts at -1 and changes only here, so closing the window in another way counts as
    // not accepted.
    result = 0;
    closeWindow();
}

void CPaperSizeDlg::OnCancel()
{
    closeWindow();
}

void CPaperSizeDlg::OnExit()
{
    closeWindow();
}

void CPaperSizeDlg::closeWindow()
{
    // The form is only the content, so its parent window is what has to close; the form closes
    // itself when it has no parent.
    if (QWidget *window = parentWidget())
        window->close();
    else
        close();
}

void CPaperSizeDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 2, false);
}

void CPaperSizeDlg::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The opener fills the title in after the window was built, which leaves the edit showing
    // the end of a long title: the window opens on its beginning.
    titleEdit->home(false);
}

void CPaperSizeDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
    QWidget::resizeEvent(event);
}
