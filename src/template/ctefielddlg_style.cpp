// The style options of the field properties dialog: fonts, colours and alignments of the
// field's name and value, with the live preview of both.
#include "ctefielddlg.h"

#include "cappsettings.h"
#include "ccolordialog.h"
#include "ctepageitem.h"
#include "ctextdlg.h"
#include "ctextdlgwin.h"
#include "uihelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

// The comparison is case-sensitive. "none", which setAlignmentOption stores for index 0, matches
// no word and so gives no flag, just like a missing option.
Qt::Alignment alignmentFromWord(const QString &word)
{
    if (word == QLatin1String("left"))
        return Qt::AlignLeft;
    if (word == QLatin1String("right"))
        return Qt::AlignRight;
    if (word == QLatin1String("center"))
        return Qt::AlignHCenter;
    return Qt::Alignment();
}

// The inverse of the words array in setAlignmentOption. Both must keep the order none, left,
// right, center, or a stored alignment would show as another entry in the box.
int alignmentIndex(const QString &word)
{
    if (word == QLatin1String("left"))
        return 1;
    if (word == QLatin1String("right"))
        return 2;
    if (word == QLatin1String("center"))
        return 3;
    return 0;
}

namespace {

// A missing option reaches styleFont as an empty string; chooseFont checks the resulting font for
// an empty family.
QFont optionFont(const QMap<QString, QString> &options, const QString &key)
{
    return styleFont(options.value(key));
}

// A missing option or an unknown colour name gives an invalid QColor, not black. Callers pass it
// on as it is, except the rating preview, which tests the option's text itself.
QColor optionColour(const QMap<QString, QString> &options, const QString &key)
{
    QColor colour;
    colour.setNamedColor(options.value(key));
    return colour;
}

} // namespace

void CTEFieldDlg::setAlignmentOption(const QString &key, int index)
{
    static const char *const words[4] = {"none", "left", "right", "center"};
    // Index 2 stores "right"; -1 (no current entry) or anything above 3 falls back to "none", so
    // the array is never read out of bounds.
    field.options.insert(key, QString::fromLatin1(words[index >= 1 && index <= 3 ? index : 0]));
    updateStyle();
}

void CTEFieldDlg::OnCurrentAlignTitle(int index)
{
    setAlignmentOption(QStringLiteral("Title/Align"), index);
}

void CTEFieldDlg::OnCurrentAlignField(int index)
{
    setAlignmentOption(QStringLiteral("Edit/Align"), index);
}

// Runs the font window modally and stores the choice as QFont::toString() text, the form
// optionFont reads back. The preview is not refreshed here; the calling slots do that.
void CTEFieldDlg::chooseFont(const QString &key)
{
    CTextDlgWin window(settings, this);
    QFont font = optionFont(field.options, key);
    // Only a starting point for the window: Arial 12 gets into the options only if the user
    // confirms.
    if (font.family().isEmpty()) {
        font.setFamily(QStringLiteral("Arial"));
        font.setPointSize(12);
    }
    window.content->setFont(font);
    window.content->setText(tr2("Example Text"));
    window.exec();
    // Any result other than 0 leaves the option as it was, including leaving it unset.
    if (window.content->result == 0)
        field.options.insert(key, window.content->font().toString());
}

// The colour counterpart of chooseFont. name() stores "#rrggbb", so 255, 128, 0 becomes "#ff8000"
// and any transparency is dropped.
void CTEFieldDlg::chooseColour(const QString &key)
{
    // Without a parent: the dialog's style sheet would reach into the colour window.
    CColorDialog dialog(settings, true, nullptr);
    // Having no parent, the dialog has to be placed over this window explicitly.
    centreWindowOver(&dialog, window(), dialog.size());
    dialog.slotSetColor(optionColour(field.options, key));
    dialog.slotUpdate();
    dialog.exec();
    if (dialog.ground.mode != background::Cancelled)
        field.options.insert(key, dialog.ground.color.name());
}

void CTEFieldDlg::onTitleFont()
{
    chooseFont(QStringLiteral("Title/Font"));
    // This also runs after a cancelled choice; the options are then unchanged and the preview is
    // simply drawn again from them.
    updateStyle();
}

void CTEFieldDlg::onTitleColor()
{
    chooseColour(QStringLiteral("Title/Color"));
    updateStyle();
}

void CTEFieldDlg::onEditFont()
{
    chooseFont(QStringLiteral("Edit/Font"));
    updateStyle();
}

void CTEFieldDlg::onEditColor()
{
    chooseColour(QStringLiteral("Edit/Color"));
    updateStyle();
}

// Redraws both previews from field.options, so every change to a style option has to be followed
// by a call to it. The name is styled here, while the value's picture comes from
// OnItemTypeChanged.
void CTEFieldDlg::updateStyle()
{
    const QFont font = optionFont(field.options, QStringLiteral("Title/Font"));
    const QColor colour = optionColour(field.options, QStringLiteral("Title/Color"));
    previewCaption->setStyleSheet(fontToCss(font, colour, 1.0));
    // The index is ignored by the callee, which asks currentType() itself; the call serves to
    // redraw the value's picture with the new style.
    OnItemTypeChanged(typeBox->currentIndex());
    previewCaption->setAlignment(alignmentFromWord(field.options.value(QStringLiteral("Title/Align")))
                                 | Qt::AlignVCenter);
}

// Serves both a change of type and, through updateStyle, a change of style. It draws the value's
// preview and then enables only the controls that suit the type.
void CTEFieldDlg::OnItemTypeChanged(int)
{
    const int type = currentType();

    // The value's look: a picture of the item editor's editor for the type.
    const QFont font = optionFont(field.options, QStringLiteral("Edit/Font"));
    const QColor colour = optionColour(field.options, QStringLiteral("Edit/Color"));
    {
        // A temporary, hidden editor that lives only to the end of this block. Its picture is
        // copied into the label's pixmap before it is destroyed.
        CTEPageItem box(this, settings, dataFile, false);
        box.hide();
        box.alignment = alignmentFromWord(field.options.value(QStringLiteral("Edit/Align")));
        box.editStyle = fontToCss(font, colour, 1.0);
        if (type == CDataFile::FT_RATING) {
            // An unset colour is passed on as noColour, since the parsed colour would be invalid;
            // box.colour then keeps its own default.
            const QString named = field.options.value(QStringLiteral("Edit/Color"));
            box.noColour = named.isEmpty();
            if (!named.isEmpty())
                box.colour = colour;
        }
        const bool tall = type == CDataFile::FT_TAGS || type == CDataFile::FT_IMAGELIST
                          || type == CDataFile::FT_AUTHORS || type == CDataFile::FT_TEXT;
        // Style, alignment and size are all set before setType, and the picture is read right
        // after it; keep this order.
        box.resize(210, tall ? 145 : 24);
        box.setType(type);
        previewBox->setPixmap(QPixmap::fromImage(box.samplePicture));
    }

    // The controls the type has.
    const bool values = type == CDataFile::FT_CATEGORY || type == CDataFile::FT_FIXEDCATEGORY;
    valuesEdit->setEnabled(values);
    // Typed values are discarded as soon as a type without a list is chosen, and switching back to
    // a category does not restore them here.
    if (!values)
        valuesEdit->clear();
    formulaButton->setVisible(type == CDataFile::FT_FORMULA);
    if (type == CDataFile::FT_FORMULA)
        formulaButton->raise();
    // Only the box is disabled. A stored "Edit/Align" stays in the options and takes effect again
    // when the type changes back.
    const bool noAlign = type == CDataFile::FT_TEXT || type == CDataFile::FT_IMAGELIST
                         || type == CDataFile::FT_TAGS || type == CDataFile::FT_RATING
                         || type == CDataFile::FT_AUTHORS || type == CDataFile::FT_LOCATION;
    valueAlignBox->setEnabled(!noAlign);
    const bool currency = type == CDataFile::FT_NUMBER || type == CDataFile::FT_INTEGER
                          || type == CDataFile::FT_FORMULA;
    currencyBox->setEnabled(currency);
    // Unchecking as well as disabling keeps a type without currency from carrying a ticked box
    // that the user could not change.
    if (!currency)
        currencyBox->setChecked(false);
    // A rating has no font but keeps its colour button, because its preview above uses the chosen
    // colour.
    valueFontButton->setEnabled(type != CDataFile::FT_IMAGELIST && type != CDataFile::FT_RATING);
    valueColorButton->setEnabled(type != CDataFile::FT_IMAGELIST);
}
