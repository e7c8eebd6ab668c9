/*
 * Edits four display settings of a collection: currency position, number format, currency symbol
 * and date format. The constructor loads the collection's values into four combo boxes, and
 * nothing is written back until OnOk(), which copies them all, sets result and closes the parent
 * window. OnExit() closes the window without touching the collection. Entry order matters, since
 * three of the boxes are read and set by index.
 */
#include "ccursettingsdlg.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

// Longest currency symbol stored, counted in QChar units; OnOk() cuts off the rest.
const int SymbolLimit = 16;

} // namespace

// datePatterns and dateMasks are parallel lists: entry i of one must describe the same format as
// entry i of the other, because the box shows the mask and OnOk() stores the pattern at that
// index.
CCurSettingsDlg::CCurSettingsDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , datePatterns({QStringLiteral("MM/dd/yyyy"),
                    QStringLiteral("dd/MM/yyyy"),
                    QStringLiteral("yyyy/MM/dd"),
                    QStringLiteral("yyyy/dd/MM")})
    , dateMasks({QStringLiteral("MM/DD/YYYY"),
                 QStringLiteral("DD/MM/YYYY"),
                 QStringLiteral("YYYY/MM/DD"),
                 QStringLiteral("YYYY/DD/MM")})
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
    , dataFile(dataFile)
{
    okButton = new QPushButton(tr2("Ok"), this);
    okButton->resize(80, 20);
    cancelButton = new QPushButton(tr2("Cancel"), this);
    cancelButton->resize(80, 20);
    connect(okButton, &QPushButton::clicked, this, &CCurSettingsDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CCurSettingsDlg::OnExit);

    positionBox = new QComboBox(this);
    // The index is the stored currencyPosition: 0 hidden, 1 left, 2 right. Reordering the entries
    // would change the meaning of saved values.
    positionBox->addItems({tr2("Hidden"), tr2("Left"), tr2("Right")});
    formatBox = new QComboBox(this);
    // The index is the stored decimalsMode: 0 for Float, 1 for Fixed.
    formatBox->addItems({tr2("Float") + QStringLiteral(" (12.3)"),
                         tr2("Fixed") + QStringLiteral(" (12.30)")});
    currencyBox = new QComboBox(this);
    currencyBox->setEditable(true);
    currencyBox->addItems({QStringLiteral("$"),
                           QString(QChar(0x20AC)),
                           QString(QChar(0x00A3)),
                           QString(QChar(0x00A5)),
                           QStringLiteral("Fr"),
                           QStringLiteral("USD"),
                           QStringLiteral("EUR"),
                           QStringLiteral("GBP"),
                           QStringLiteral("CAD"),
                           QStringLiteral("AUD"),
                           QStringLiteral("JPY"),
                           QStringLiteral("CHF")});
    // Typing never adds entries: the list stays the offered symbols.
    currencyBox->setInsertPolicy(QComboBox::NoInsert);
    dateBox = new QComboBox(this);
    dateBox->setEditable(false);
    dateBox->addItems(dateMasks);

    const char *captions[4] = {"Position", "Format", "Currency", "Date Format"};
    // Same order as the captions, so that each label lands beside its own box. Rows are 30 pixels
    // apart, at y 15, 45, 75 and 105.
    QComboBox *boxes[4] = {positionBox, formatBox, currencyBox, dateBox};
    for (int i = 0; i < 4; ++i) {
        labels[i] = new QLabel(tr2(captions[i]), this);
        labels[i]->setGeometry(25, 15 + 30 * i, 150, 22);
        boxes[i]->setGeometry(130, 15 + 30 * i, 250, 22);
    }

    if (dataFile) {
        // The box is editable, so a symbol that is not among the offered entries is still shown as
        // it is.
        currencyBox->setEditText(dataFile->currencySymbol);
        // A stored value outside the list selects nothing (-1) instead of passing for a valid
        // choice. If the user leaves it so, OnOk() writes 0.
        formatBox->setCurrentIndex(dataFile->decimalsMode >= 0 && dataFile->decimalsMode < 2
                                           ? dataFile->decimalsMode
                                           : -1);
        positionBox->setCurrentIndex(
                dataFile->currencyPosition >= 0 && dataFile->currencyPosition < 3
                        ? dataFile->currencyPosition
                        : -1);
        // indexOf() gives -1 for a pattern that is not offered, which leaves the box without a
        // selection.
        dateBox->setCurrentIndex(datePatterns.indexOf(dataFile->dateFormat));
    }

    if (settings && settings->theme) {
        const CThemeResources *theme = settings->theme;
        theme->applyStyle(this, CThemeResources::BodyRole);
        theme->applyStyle(okButton, CThemeResources::OkButtonRole);
        theme->applyStyle(cancelButton, CThemeResources::CancelButtonRole);
        for (QLabel *label : labels)
            theme->applyStyle(label, CThemeResources::LabelRole);
        for (QComboBox *box : boxes)
            theme->applyStyle(box, 14);
    }
    const QSize size(400, 190);
    resize(size);
    if (QWidget *window = parentWidget()) {
        setFixedDialogFrame(window, tr2("Currency, Date Settings"), size.width(), size.height());
        centreWindowOver(window,
                         window->parentWidget() ? window->parentWidget()->window() : nullptr,
                         size);
    }
    // Placed last because the position depends on the final height: at 190 the buttons stand at y
    // 160, below the date row.
    okButton->move(310, height() - 30);
    cancelButton->move(220, height() - 30);
}

QString CCurSettingsDlg::tr2(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

void CCurSettingsDlg::OnOk()
{
    if (dataFile) {
        dataFile->currencySymbol = currencyBox->currentText().left(SymbolLimit);
        // With no selection the index is -1, which qMax turns into 0, the first entry.
        dataFile->decimalsMode = qMax(0, formatBox->currentIndex());
        dataFile->currencyPosition = qMax(0, positionBox->currentIndex());
        // Unlike the two settings above, a missing selection keeps the stored date format, so an
        // unlisted pattern survives Ok.
        const int date = dateBox->currentIndex();
        if (date >= 0 && date < datePatterns.size())
            dataFile->dateFormat = datePatterns.at(date);
    }
    // Set even without a collection, and before the close, so that code run by closing already
    // sees it.
    result = 1;
    if (parentWidget())
        parentWidget()->close();
}

void CCurSettingsDlg::OnExit()
{
    if (parentWidget())
        parentWidget()->close();
}

void CCurSettingsDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
}

void CCurSettingsDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
}
