/*
 * Edits the statistic settings in place while the panel shows the result. The chips of the order
 * column are the working copy of the selected setting: an editor changes the selected chip, then
 * slotPress() writes the column back into `calc` and has the panel computed and painted anew.
 * Selecting a setting goes the other way and builds the chips from `calc`. Rows of the settings
 * list match the indexes of `calc.settings`, so the two must change together. saveSettings() runs
 * only in OnOk(); leaving in another way reloads what was stored.
 */
#include "cstatsdlg.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "cinfodlgwin.h"
#include "cscriptdlgwin.h"
#include "csdlcontainer.h"
#include "csdlcontainerwidget.h"
#include "csdlitem.h"
#include "cstats.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

namespace {

const int contentWidth = 580;
const int contentHeight = 530;

// Fields of these types can be grouped by value, so they are offered as the data set of a chart.
bool isCategoryType(int type)
{
    return type == CDataFile::FT_FIXEDCATEGORY || type == CDataFile::FT_TAGS
           || type == CDataFile::FT_CATEGORY;
}

// Fields of these types can be added up. Formulas and times count as numbers here, so they are
// offered as source and as quantity.
bool isNumericType(int type)
{
    return type == CDataFile::FT_NUMBER || type == CDataFile::FT_INTEGER
           || type == CDataFile::FT_FORMULA || type == CDataFile::FT_TIME;
}

// The entry of a field combo whose key is `key`; the first entry when none is.
int entryOfKey(const QComboBox *combo, const QString &key)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemData(i, Qt::UserRole).toString() == key)
            return i;
    // A combo without entries gives -1, which setCurrentIndex() takes as no selection.
    return combo->count() > 0 ? 0 : -1;
}

} // namespace

// The order of the steps matters: the chips take a default field from the filled combos, the
// combos and editors get their entries before their signals are connected, and updateEditors()
// comes last because it touches all of them. `panel` must not be null, while `settings` and
// `collection` may be.
CStatsDlg::CStatsDlg(CDataFile *collection, CAppSettings *settings, CStats *panel, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
    , collection(collection)
    , panel(panel)
{
    resize(contentWidth, contentHeight);
    // 1. Start from what the collection holds.
    panel->loadSettings();
    // 2.
    setMouseTracking(true);

    // 3. Buttons.
    newButton = new QPushButton(caption("New"), this);
    newButton->setGeometry(15, 470, 80, 20);
    deleteButton = new QPushButton(caption("Delete"), this);
    deleteButton->setGeometry(115, 470, 80, 20);
    okButton = new QPushButton(caption("Ok"), this);
    okButton->resize(80, 20);
    cancelButton = new QPushButton(caption("Cancel"), this);
    cancelButton->resize(80, 20);
    connect(newButton, &QPushButton::clicked, this, &CStatsDlg::slotAddSetting);
    connect(deleteButton, &QPushButton::clicked, this, &CStatsDlg::slotDelSetting);
    connect(okButton, &QPushButton::clicked, this, &CStatsDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CStatsDlg::OnExit);

    // 4., 5. The settings.
    settingList = new QListWidget(this);
    settingList->setGeometry(15, 360, 180, 100);
    for (const StatSetting &setting : panel->calc.settings)
        settingList->addItem(setting.name);
    settingList->setCurrentRow(panel->calc.selectedIndex);
    // Connected only after the current row is set. slotSelectSetting() uses the chip areas, which
    // do not exist at this point.
    connect(settingList, &QListWidget::currentRowChanged, this, &CStatsDlg::slotSelectSetting);
    // The first setting cannot be deleted; slotDelSetting() checks this once more.
    deleteButton->setEnabled(panel->calc.selectedIndex != 0);

    // 6. The three chip areas, each framed by a picture behind it.
    const QRect areaRects[3] = {QRect(15, 25, 180, 300), QRect(205, 25, 180, 300),
                                QRect(205, 360, 180, 100)};
    for (int i = 0; i < 3; ++i) {
        // The area of the available templates is the one created with `keepsDrops` false.
        auto *area = new CSDLContainer(settings, this, i != AreaAvailable);
        area->setGeometry(areaRects[i]);
        auto *frame = new QLabel(this);
        frame->setGeometry(areaRects[i]);
        frame->setStyleSheet(QStringLiteral("QWidget, QLabel { background: transparent; border: none; }"));
        frame->setAlignment(Qt::AlignCenter);
        if (settings && settings->theme)
            frame->setPixmap(settings->theme->layoutPictures[areaRects[i].height() == 300
                                                                 ? CThemeResources::LmCont300
                                                                 : CThemeResources::LmCont]);
        // The picture lies under the area, so that the area gets the mouse, and the area is one
        // pixel smaller on each side, so that the edge of the picture shows around it.
        frame->stackUnder(area);
        area->setGeometry(areaRects[i].adjusted(1, 1, -1, -1));
        areas.append(area);
    }

    // 7. The field combos.
    dataSetCombo = new QComboBox(this);
    sourceCombo = new QComboBox(this);
    quantityCombo = new QComboBox(this);
    // This has to stay the first entry: entryOfKey() falls back to index 0, so a chip whose
    // quantity field no longer exists shows "None".
    quantityCombo->addItem(caption("None"), QString());
    QString quantityDefault;
    if (collection) {
        for (const CDataFile::sfielddata &field : collection->fields) {
            if (isCategoryType(field.type))
                dataSetCombo->addItem(field.title, field.key);
            if (isNumericType(field.type)) {
                sourceCombo->addItem(field.title, field.key);
                quantityCombo->addItem(field.title, field.key);
                // A numeric field titled "quantity", in any mix of cases, becomes the preset
                // quantity of the templates. With several such fields the last one wins.
                if (field.title.toLower() == QLatin1String("quantity"))
                    quantityDefault = field.key;
            }
        }
    }

    // 8. Wiring of the areas: template chips cannot be selected.
    for (int i = 0; i < 3; ++i) {
        if (i != AreaAvailable)
            connect(areas.at(i)->content, &CSDLContainerWidget::itemSel, this, &CStatsDlg::OnItemSelected);
        connect(areas.at(i), &CSDLContainer::signalPress, this, &CStatsDlg::slotPress);
    }

    // 9., 10. The chips.
    loadSettingChips();
    CSDLContainer *available = areas.at(AreaAvailable);
    for (const StatDataSet &set : panel->calc.templates) {
        // The template's data set is taken over first and the defaults are laid over it, otherwise
        // setDataSet() would overwrite them. A template without a source field gets the first
        // numeric field, if there is one.
        CSDLItem *chip = makeChip(available, true);
        chip->setDataSet(set);
        chip->outputFormat = 0;
        if (!quantityDefault.isEmpty())
            chip->secondQuantityKey = quantityDefault;
        if (chip->quantityKey.isEmpty())
            chip->quantityKey = sourceCombo->count() > 0 ? sourceCombo->itemData(0).toString() : QString();
        available->content->chips.append(chip);
    }
    available->content->relayout();

    // 11. The editors.
    nameEdit = new QLineEdit(this);
    widthSpin = new QSpinBox(this);
    widthSpin->setRange(0, 3000);
    styleCombo = new QComboBox(this);
    colorCombo = new QComboBox(this);
    // The position of an entry is the number stored as the chip's colour scheme: 0 to 9 are the
    // single colours, 10 to 17 the pairs, so 12 is "Green -> Yellow". Inserting or reordering
    // entries would change the colours of stored settings.
    const char *colours[] = {"Blue", "Green", "Red", "Gray", "Pink", "Brown", "Orange", "Yellow",
                             "Cyan", "Violet"};
    for (const char *c : colours)
        colorCombo->addItem(caption(c));
    const char *pairs[][2] = {{"Green", "Red"},  {"Blue", "Red"},    {"Green", "Yellow"},
                              {"Blue", "Yellow"}, {"Red", "Green"},   {"Red", "Blue"},
                              {"Yellow", "Green"}, {"Yellow", "Blue"}};
    for (const auto &p : pairs)
        colorCombo->addItem(caption(p[0]) + QStringLiteral(" -> ") + caption(p[1]));
    formatCombo = new QComboBox(this);
    formatCombo->addItems({caption("Number"), caption("Currency"), caption("Time (HHHH:MM:SS)"),
                           caption("Time (HHHH:MM)")});
    // As with the formats above, the position of the entry is what the chip stores.
    sortCombo = new QComboBox(this);
    sortCombo->addItems({caption("A-Z"), caption("Z-A"), QStringLiteral("123"), QStringLiteral("321")});
    scriptLine = new QLineEdit(this);
    scriptLine->setReadOnly(true);
    editButton = new QPushButton(caption("Edit"), this);

    // Some editors share a place: data set and source field in row 4, format and sorting in row 5.
    // updateEditors() shows at most one of each pair, and the script line with its button uses row
    // 4 when neither combo is shown.
    placeEditor(nameEdit, 0);
    placeEditor(widthSpin, 1);
    placeEditor(styleCombo, 2);
    placeEditor(colorCombo, 3);
    placeEditor(dataSetCombo, 4);
    placeEditor(sourceCombo, 4);
    placeEditor(formatCombo, 5);
    placeEditor(sortCombo, 5);
    placeEditor(quantityCombo, 6);
    scriptLine->setGeometry(400, 24 + 46 * 4, 105, 25);
    editButton->setGeometry(510, 24 + 46 * 4, 60, 25);

    // textEdited is sent for typing but not for setText(), so filling the field from a chip does
    // not write back into that chip.
    connect(nameEdit, &QLineEdit::textEdited, this, &CStatsDlg::slotEnterTxt);
    connect(widthSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &CStatsDlg::slotSetSpinBox);
    connect(colorCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CStatsDlg::OnCurrentIndex1Changed);
    connect(styleCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CStatsDlg::slotChangedStyle);
    connect(sortCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CStatsDlg::slotOnSort);
    connect(formatCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CStatsDlg::slotOnComboSet4);
    connect(editButton, &QPushButton::clicked, this, &CStatsDlg::slotOnScriptEdit);
    connectFieldCombos(true);

    // 12. The window.
    if (QWidget *window = parentWidget())
        window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                               | Qt::CustomizeWindowHint);
    applyStyles();

    // 13.
    okButton->move(width() / 2 - 90, height() - 30);
    cancelButton->move(width() / 2 + 10, height() - 30);

    // 14.
    updateEditors();
}

// Uses the panel, so the panel has to outlive the dialog.
CStatsDlg::~CStatsDlg()
{
    // Closing without "Ok" throws the edits away; after "Ok" this reads back what was stored.
    panel->loadSettings();
    panel->recalc();
}

QString CStatsDlg::caption(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

// Rows are 46 apart, which leaves room for the caption that paintEvent() draws above each editor.
// Row 3, for example, is at 24 + 138 = 162.
void CStatsDlg::placeEditor(QWidget *editor, int row)
{
    editor->setGeometry(400, 24 + 46 * row, 170, 25);
}

// Creates a chip as a child of the area's column but does not enter it in the column's list. The
// caller fills it, appends it to `chips` and calls relayout(). A selection travels from the chip
// to its column and, except for the templates, on to OnItemSelected().
CSDLItem *CStatsDlg::makeChip(CSDLContainer *area, bool isTemplate)
{
    auto *chip = new CSDLItem(settings, area->content);
    chip->isTemplate = isTemplate;
    chip->resize(150, 44);
    connect(chip, &CSDLItem::itemSel, area->content, &CSDLContainerWidget::OnItemSel);
    chip->show();
    return chip;
}

// Calls have to alternate: switching on twice would connect each slot twice and compute the panel
// twice per change.
void CStatsDlg::connectFieldCombos(bool on)
{
    if (on) {
        connect(dataSetCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CStatsDlg::slotOnComboSet1);
        connect(sourceCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CStatsDlg::slotOnComboSet2);
        connect(quantityCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CStatsDlg::slotOnComboSet3);
    } else {
        // The null signal and slot remove whatever connects this combo with the dialog, so a
        // further connection made elsewhere would have to be restored in the branch above.
        disconnect(dataSetCombo, nullptr, this, nullptr);
        disconnect(sourceCombo, nullptr, this, nullptr);
        disconnect(quantityCombo, nullptr, this, nullptr);
    }
}

void CStatsDlg::applyStyles()
{
    title = caption("Statistic Manager");
    if (QWidget *window = parentWidget()) {
        window->setWindowTitle(title);
        // Equal minimum and maximum sizes keep the window from being resized, as the editors have
        // fixed places.
        window->setMinimumSize(contentWidth, contentHeight);
        window->setMaximumSize(contentWidth, contentHeight);
    }
    if (!settings || !settings->theme)
        return;
    const CThemeResources *theme = settings->theme;
    theme->applyStyle(this, CThemeResources::BodyRole);
    theme->applyStyle(okButton, CThemeResources::OkButtonRole);
    theme->applyStyle(cancelButton, CThemeResources::CancelButtonRole);
    for (QWidget *w : {static_cast<QWidget *>(editButton), static_cast<QWidget *>(newButton),
                       static_cast<QWidget *>(deleteButton)})
        theme->applyStyle(w, CThemeResources::MainRole);
    theme->applyStyle(settingList, CThemeResources::WhiteListRole);
    theme->applyStyle(widthSpin, CThemeResources::EditorBodyRole);
    theme->applyStyle(nameEdit, CThemeResources::EditorBodyRole);
    theme->applyStyle(scriptLine, CThemeResources::EditorBodyRole);
    for (QComboBox *c : {colorCombo, styleCombo, dataSetCombo, sourceCombo, quantityCombo,
                         formatCombo, sortCombo})
        theme->applyStyle(c, 14);
    for (CSDLContainer *area : qAsConst(areas)) {
        theme->applyStyle(area, CThemeResources::PanelRole);
        area->content->relayout();
    }
}

// Appends to the order column without emptying it, so slotSelectSetting() deletes the old chips
// first. The chips follow the order of the data sets, which slotPress() later reads back. A
// missing source field is replaced by the first numeric one.
void CStatsDlg::loadSettingChips()
{
    CSDLContainer *order = areas.at(AreaOrder);
    const StatSetting *setting = panel->calc.currentSetting();
    if (setting) {
        for (const StatDataSet &set : setting->dataSets) {
            CSDLItem *chip = makeChip(order, false);
            chip->setDataSet(set);
            if (chip->quantityKey.isEmpty())
                chip->quantityKey = sourceCombo->count() > 0 ? sourceCombo->itemData(0).toString()
                                                             : QString();
            order->content->chips.append(chip);
        }
    }
    order->content->relayout();
}

void CStatsDlg::clearChipSelection()
{
    for (CSDLContainer *area : qAsConst(areas)) {
        for (CSDLItem *chip : qAsConst(area->content->chips)) {
            if (chip) {
                chip->selected = false;
                chip->update();
            }
        }
    }
    selectedChip = nullptr;
}

// The pointer is first looked up in the chip lists and only used when found there. For an unknown
// or null item the selection ends up empty and the editors are switched off.
void CStatsDlg::OnItemSelected(void *item)
{
    clearChipSelection();
    auto *chip = static_cast<CSDLItem *>(item);
    for (CSDLContainer *area : qAsConst(areas)) {
        if (chip && area->content->chips.contains(chip)) {
            selectedChip = chip;
            chip->selected = true;
            chip->update();
            break;
        }
    }
    updateEditors();
}

// Fills the editors from the selected chip and shows those its kind needs. Filling must not count
// as user input, or half-filled editors would write into the chip: the field combos are
// disconnected for the time, the others are blocked.
void CStatsDlg::updateEditors()
{
    connectFieldCombos(false);
    CSDLItem *chip = selectedChip.data();
    // Without a selection the name and width stay visible but disabled, and the others are hidden.
    // This early way out has to reconnect the field combos too.
    if (!chip) {
        nameEdit->setEnabled(false);
        widthSpin->setEnabled(false);
        for (QWidget *w : {static_cast<QWidget *>(styleCombo), static_cast<QWidget *>(colorCombo),
                           static_cast<QWidget *>(dataSetCombo), static_cast<QWidget *>(sourceCombo),
                           static_cast<QWidget *>(quantityCombo), static_cast<QWidget *>(formatCombo),
                           static_cast<QWidget *>(sortCombo), static_cast<QWidget *>(scriptLine),
                           static_cast<QWidget *>(editButton)})
            w->hide();
        connectFieldCombos(true);
        update();
        return;
    }
    // The blockers hold until the function returns, so they also cover clear() and the new entries
    // of the style combo below.
    const QSignalBlocker blockStyle(styleCombo);
    const QSignalBlocker blockSort(sortCombo);
    const QSignalBlocker blockColour(colorCombo);
    const QSignalBlocker blockFormat(formatCombo);
    const QSignalBlocker blockWidth(widthSpin);
    // The list is rebuilt because an index means different things per kind: style 2 is "2D-lines"
    // for a value line, "Toroid" for a pie and "2D Filled" for a line chart.
    styleCombo->clear();
    styleCombo->addItems({QStringLiteral("2D"), QStringLiteral("3D")});
    if (chip->chartFlag == 0)
        styleCombo->addItems({QStringLiteral("2D-lines"), QStringLiteral("3D-lines")});
    if (chip->kind == CStatsCalc::KIND_PIE)
        styleCombo->addItem(QStringLiteral("Toroid"));
    else if (chip->kind == CStatsCalc::KIND_LINE)
        styleCombo->addItem(QStringLiteral("2D Filled"));
    styleCombo->setCurrentIndex(chip->style);
    styleCombo->show();
    sortCombo->setCurrentIndex(chip->sorting);
    // A pie colours its slices from its own palette, so the colour combo goes and the two field
    // combos move up to close the gap. The other branch has to put them back, since the last chip
    // may have been a pie.
    if (chip->kind == CStatsCalc::KIND_PIE) {
        colorCombo->hide();
        placeEditor(dataSetCombo, 3);
        placeEditor(quantityCombo, 4);
    } else {
        placeEditor(dataSetCombo, 4);
        placeEditor(quantityCombo, 6);
        colorCombo->setCurrentIndex(chip->colorScheme);
        colorCombo->show();
    }
    nameEdit->setEnabled(true);
    widthSpin->setEnabled(true);
    nameEdit->setText(chip->text);
    widthSpin->setValue(chip->chipWidth);
    widthSpin->show();
    // When the key is not in the combo, the first entry is shown, but the chip keeps its own key
    // until the user picks something.
    dataSetCombo->setCurrentIndex(entryOfKey(dataSetCombo, chip->sourceKey));
    sourceCombo->setCurrentIndex(entryOfKey(sourceCombo, chip->quantityKey));
    quantityCombo->setCurrentIndex(entryOfKey(quantityCombo, chip->secondQuantityKey));
    formatCombo->setCurrentIndex(chip->outputFormat);

    // Takes the editors to show and hides the rest of these seven, so nothing remains from the
    // kind selected before.
    auto showOnly = [this](std::initializer_list<QWidget *> shown) {
        for (QWidget *w : {static_cast<QWidget *>(sortCombo), static_cast<QWidget *>(dataSetCombo),
                           static_cast<QWidget *>(sourceCombo), static_cast<QWidget *>(quantityCombo),
                           static_cast<QWidget *>(formatCombo), static_cast<QWidget *>(scriptLine),
                           static_cast<QWidget *>(editButton)})
            w->setVisible(std::find(shown.begin(), shown.end(), w) != shown.end());
    };
    if (chip->kind == CStatsCalc::KIND_FORMULA || chip->kind == CStatsCalc::KIND_SCRIPT) {
        scriptLine->setText(chip->script);
        editButton->setEnabled(true);
        showOnly({scriptLine, editButton, formatCombo});
    } else if (chip->kind == CStatsCalc::KIND_SUMMATION || chip->kind == CStatsCalc::KIND_AVERAGE) {
        showOnly({formatCombo, sourceCombo, quantityCombo});
    } else if (chip->chartFlag == 1) {
        if (chip->kind == CStatsCalc::KIND_LINE || chip->kind == CStatsCalc::KIND_BAR)
            showOnly({quantityCombo, dataSetCombo, sortCombo});
        else
            showOnly({quantityCombo, dataSetCombo});
    } else {
        // Any other value line has no field, format or script to choose; name, width, style and
        // colour remain.
        showOnly({});
    }
    connectFieldCombos(true);
    // The captions are painted by the dialog itself and depend on which editors are shown, so it
    // has to be repainted.
    update();
}

// Replaces the data sets of the current setting by those of the chips in the order column, in
// their order, and shows the result at once. Both the editors and a drop on an area end here. A
// chip in the trash is not read, so changing it has no effect on the panel.
void CStatsDlg::slotPress()
{
    StatSetting *setting = panel->calc.currentSetting();
    if (setting) {
        setting->dataSets.clear();
        for (CSDLItem *chip : qAsConst(areas.at(AreaOrder)->content->chips))
            if (chip)
                setting->dataSets.append(chip->dataSet());
    }
    panel->clearScene();
    panel->recalc();
    panel->repaint();
}

void CStatsDlg::slotEnterTxt(const QString &text)
{
    if (!selectedChip)
        return;
    // The markers of the stored text would cut the setting apart when it is read back.
    if (CStatsCalc::containsMarker(text)) {
        // Puts back the last accepted name. setText() does not send textEdited, so this slot is
        // not entered again.
        nameEdit->setText(selectedChip->text);
        CInfoDlgWin::message(caption("Message"),
                             caption("A name cannot contain \"[NAM]\", \"[|]\" or \"[,]\"."),
                             settings, this);
        return;
    }
    selectedChip->text = text;
    slotPress();
    if (selectedChip)
        selectedChip->update();
}

void CStatsDlg::slotSetSpinBox(int value)
{
    if (!selectedChip)
        return;
    selectedChip->chipWidth = value;
    slotPress();
}

void CStatsDlg::OnCurrentIndex1Changed(int index)
{
    // An index below 0 means that the combo has no current entry, so there is nothing to store.
    if (!selectedChip || index < 0)
        return;
    selectedChip->colorScheme = index;
    slotPress();
}

void CStatsDlg::slotChangedStyle(int index)
{
    if (!selectedChip || index < 0)
        return;
    // The index is read against the list updateEditors() built for this chip's kind.
    selectedChip->style = index;
    slotPress();
}

void CStatsDlg::slotOnSort(int index)
{
    if (!selectedChip || index < 0)
        return;
    selectedChip->sorting = index;
    slotPress();
}

// The three field slots below store into fields whose names differ from the combos: the data set
// goes to `sourceKey`, the source field to `quantityKey`, and the quantity field to
// `secondQuantityKey`. updateEditors() reads them back by the same pairing.
void CStatsDlg::slotOnComboSet1(int index)
{
    if (!selectedChip || index < 0)
        return;
    selectedChip->sourceKey = dataSetCombo->itemData(index).toString();
    slotPress();
}

void CStatsDlg::slotOnComboSet2(int index)
{
    if (!selectedChip || index < 0)
        return;
    selectedChip->quantityKey = sourceCombo->itemData(index).toString();
    slotPress();
}

void CStatsDlg::slotOnComboSet3(int index)
{
    if (!selectedChip || index < 0)
        return;
    selectedChip->secondQuantityKey = quantityCombo->itemData(index).toString();
    slotPress();
}

void CStatsDlg::slotOnComboSet4(int index)
{
    if (!selectedChip || index < 0)
        return;
    selectedChip->outputFormat = index;
    slotPress();
}

// The editor works on the chip directly, so the old script is kept to restore it when the new one
// contains a marker that would break the stored text. The panel is computed again in either case.
void CStatsDlg::slotOnScriptEdit()
{
    if (!selectedChip)
        return;
    CSDLItem *chip = selectedChip.data();
    const QString before = chip->script;
    auto *editor = new CScriptDlgWin(collection, settings, chip, this);
    editor->exec();
    delete editor;
    // exec() runs its own event loop, so the selection is checked again before the chip is used.
    if (!selectedChip)
        return;
    if (CStatsCalc::containsMarker(chip->script)) {
        chip->script = before;
        CInfoDlgWin::message(caption("Message"),
                             caption("A script cannot contain \"[NAM]\", \"[|]\" or \"[,]\"."),
                             settings, this);
    }
    scriptLine->setText(chip->script);
    slotPress();
}

void CStatsDlg::slotSelectSetting(int row)
{
    // The selected chip may lie in the trash, which is not rebuilt here, so its mark has to be
    // taken off before the selection is dropped.
    if (selectedChip)
        selectedChip->selected = false;
    deleteButton->setEnabled(row != 0);
    // Brings the row into the list: with 3 settings a row of 5 becomes 2, and the -1 of an empty
    // selection becomes 0 below.
    if (row > panel->calc.settings.size() - 1)
        row = panel->calc.settings.size() - 1;
    panel->calc.selectedIndex = qMax(0, row);
    CSDLContainerWidget *order = areas.at(AreaOrder)->content;
    // The old chips are deleted and their list emptied before new ones are loaded; otherwise the
    // next slotPress() would write data sets of the former setting into this one.
    qDeleteAll(order->chips);
    order->chips.clear();
    loadSettingChips();
    applyStyles();
    panel->clearCache(true);
    // Cleared before updateEditors(), which would otherwise read the chip selected before.
    selectedChip = nullptr;
    updateEditors();
    panel->recalc();
    panel->repaint();
}

void CStatsDlg::slotAddSetting()
{
    QString name;
    // A result other than 0 means that no name was given, and nothing changes.
    if (CInfoDlgWin::newSettingName(settings, &name, this) != 0)
        return;
    if (name.isEmpty() || CStatsCalc::containsMarker(name)) {
        CInfoDlgWin::message(caption("New setting"), caption("Wrong name!"), settings, this);
        return;
    }
    settingList->addItem(name);
    // The setting is added to `calc` before its row is made current, because that runs
    // slotSelectSetting(), which would fall back to the last existing setting if the new one were
    // not there yet.
    panel->addSetting(name, panel->calc.settings.size());
    settingList->setCurrentRow(settingList->count() - 1);
}

void CStatsDlg::slotDelSetting()
{
    if (CInfoDlgWin::question(caption("Question"), caption("Do you want to delete selected Setting?"),
                              settings, this)
        != 0)
        return;
    const int row = settingList->currentRow();
    // The first setting stays: the panel always has one to show.
    if (row <= 0 || row >= panel->calc.settings.size())
        return;
    // The setting leaves `calc` before its row leaves the list. Taking out the current row can
    // move the selection and run slotSelectSetting(), which then has to find the shortened list of
    // settings.
    panel->calc.settings.removeAt(row);
    panel->calc.selectedIndex = row - 1;
    // takeItem() hands the entry over to the caller, who has to delete it.
    delete settingList->takeItem(row);
    settingList->setCurrentRow(row - 1);
}

void CStatsDlg::OnOk()
{
    // Saving comes before closing, because the destructor reads the stored settings back.
    panel->saveSettings();
    if (collection)
        collection->modified = true;
    if (QWidget *window = parentWidget())
        window->close();
}

// Drops the edits at once, so the panel shows the stored settings again before the window closes.
void CStatsDlg::OnExit()
{
    panel->loadSettings();
    panel->recalc();
    if (QWidget *window = parentWidget())
        window->close();
}

// Minimises the window; the dialog and its unsaved edits stay as they are.
void CStatsDlg::OnHide()
{
    if (QWidget *window = parentWidget())
        window->showMinimized();
}

void CStatsDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
    CThemeResources::setCaptionFont(&painter);
    const struct
    {
        QRect rect;
        const char *text;
    } areaCaptions[] = {{QRect(20, 5, 160, 20), "Field order"},
                        {QRect(210, 5, 160, 20), "Available fields"},
                        {QRect(210, 335, 160, 20), "Trash"},
                        {QRect(20, 335, 160, 20), "Settings"}};
    for (const auto &c : areaCaptions)
        painter.drawText(c.rect, Qt::AlignCenter, caption(c.text));
    const struct
    {
        QWidget *editor;
        const char *text;
    } editorCaptions[] = {{nameEdit, "Name"},         {widthSpin, "Width"},
                          {styleCombo, "Style"},      {colorCombo, "Color"},
                          {dataSetCombo, "Data Set"}, {sourceCombo, "Source field"},
                          {scriptLine, "Script"},     {formatCombo, "Output format"},
                          {sortCombo, "Sorting"},     {quantityCombo, "Quantity field"}};
    for (const auto &c : editorCaptions) {
        // isHidden() tells whether an editor was hidden itself, whether or not the window is on
        // screen. Hidden editors get no caption.
        if (c.editor->isHidden())
            continue;
        // The caption takes its height from the editor, so it follows when updateEditors() moves a
        // combo: an editor at 162 has its caption at 143.
        painter.drawText(QRect(400, c.editor->y() - 19, 150, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         caption(c.text));
    }
}

// Only a press in the top 28 pixels starts moving the window. The mouse is grabbed for any press,
// so the release that ends it arrives here even outside the dialog.
void CStatsDlg::mousePressEvent(QMouseEvent *event)
{
    if (event->pos().y() < 28)
        dragging = true;
    pressX = event->pos().x();
    pressY = event->pos().y();
    grabMouse();
    QWidget::mousePressEvent(event);
}

void CStatsDlg::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking is on, so moves also arrive without a pressed button; `dragging` tells them
    // apart.
    QWidget *window = parentWidget() ? parentWidget() : this;
    // Positions are relative to the dialog, which moves along with the window. Each step brings
    // the pressed spot back under the pointer, so the press position stays unchanged during the
    // drag: pressed at x = 50 and now at 58, the window moves 8 to the right.
    if (dragging && (event->pos().x() != pressX || event->pos().y() != pressY))
        window->move(window->x() + event->pos().x() - pressX, window->y() + event->pos().y() - pressY);
    QWidget::mouseMoveEvent(event);
}

void CStatsDlg::mouseReleaseEvent(QMouseEvent *event)
{
    dragging = false;
    releaseMouse();
    QWidget::mouseReleaseEvent(event);
}

void CStatsDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
}
