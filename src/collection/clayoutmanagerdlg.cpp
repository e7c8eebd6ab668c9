#include "clayoutmanagerdlg.h"

#include "cappsettings.h"
#include "ccolordialog.h"
#include "cinfodlg.h"
#include "cinfodlgwin.h"
#include "clmcontainer.h"
#include "clmcontainerwidget.h"
#include "clmitem.h"
#include "ctextdlg.h"
#include "ctextdlgwin.h"
#include "cthemeresources.h"
#include "uihelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

namespace {

struct AreaPlace
{
    int index;
    const char *caption;
    QRect rect;
};

// Created in this order; kept in area-index order.
const AreaPlace areaPlaces[6] = {{4, "Header", QRect(15, 40, 180, 100)},
                                 {5, "Header R", QRect(415, 40, 180, 100)},
                                 {3, "Left", QRect(15, 165, 180, 190)},
                                 {0, "Center", QRect(215, 165, 180, 190)},
                                 {1, "Right", QRect(415, 165, 180, 190)},
                                 {2, "Bottom", QRect(15, 380, 180, 160)}};

// Characters that separate the parts of a stored layout text.
bool holdsSeparator(const QString &text)
{
    return text.contains(QLatin1Char('&')) || text.contains(QLatin1Char('#'))
           || text.contains(QLatin1Char('|'));
}

} // namespace

CLayoutManagerDlg::CLayoutManagerDlg(CDataFile *dataFile, CAppSettings *settings, QWidget *parent)
    : QWidget(parent)
    , settings(settings)
    , translations(settings ? settings->translations : nullptr)
    , dataFile(dataFile)
{
    savedHideEmpty = dataFile && dataFile->hideEmptyFields;

    okButton = new QPushButton(tr2("Ok"), this);
    okButton->resize(80, 20);
    cancelButton = new QPushButton(tr2("Cancel"), this);
    cancelButton->resize(80, 20);
    connect(okButton, &QPushButton::clicked, this, &CLayoutManagerDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CLayoutManagerDlg::OnExit);

    for (int i = 0; i < 6; ++i)
        areas.append(nullptr);
    for (const AreaPlace &place : areaPlaces) {
        auto *area = new CLMContainer(settings, this);
        area->setGeometry(place.rect);
        areas[place.index] = area;
    }

    if (dataFile) {
        workingLayouts = dataFile->layouts;
        // A collection without layouts still shows its fields, in the default placement.
        if (workingLayouts.isEmpty()) {
            const QStringList stored = dataFile->layoutTexts;
            dataFile->makeDefaultLayout();
            dataFile->convertLayouts(false);
            CDataFile::getLayouts(dataFile, workingLayouts);
            dataFile->layoutTexts = stored;
        }
    }
    layoutList = new QListWidget(this);
    layoutList->setGeometry(611, 409, 170, 100);
    for (const CDataFile::layoutType &layout : qAsConst(workingLayouts))
        layoutList->addItem(layout.name);
    newButton = new QPushButton(tr2("New"), this);
    newButton->setGeometry(610, 520, 80, 20);
    deleteButton = new QPushButton(tr2("Delete"), this);
    deleteButton->setGeometry(702, 520, 80, 20);
    connect(newButton, &QPushButton::clicked, this, &CLayoutManagerDlg::slotAddSetting);
    connect(deleteButton, &QPushButton::clicked, this, &CLayoutManagerDlg::slotDelSetting);

    for (CLMContainer *area : qAsConst(areas)) {
        connect(area->content, &CLMContainerWidget::itemSel, this, &CLayoutManagerDlg::OnItemSelected);
        connect(area, &CLMContainer::signalDroped, this, &CLayoutManagerDlg::slotDroped);
        auto *frame = new QLabel(this);
        frame->setGeometry(area->geometry());
        frame->setStyleSheet(QStringLiteral("QWidget, QLabel { background: transparent; border: none; }"));
        frame->setAlignment(Qt::AlignCenter);
        if (settings && settings->theme) {
            const int h = area->height();
            const int picture = h == 160   ? CThemeResources::LmCont160
                                : h == 190 ? CThemeResources::LmCont190
                                           : CThemeResources::LmCont;
            frame->setPixmap(settings->theme->layoutPictures[picture]);
        }
        frame->stackUnder(area);
        area->setGeometry(area->geometry().adjusted(1, 1, -1, -1));
    }
    connect(layoutList, &QListWidget::currentRowChanged, this, &CLayoutManagerDlg::slotSelectSetting);

    titleHiddenBox = new QCheckBox(tr2("Hidden"), this);
    titleHiddenBox->setGeometry(720, 10, 80, 25);
    valueHiddenBox = new QCheckBox(tr2("Hidden"), this);
    valueHiddenBox->setGeometry(720, 70, 80, 25);
    hideEmptyBox = new QCheckBox(tr2("Hide Empty Fields"), this);
    hideEmptyBox->setGeometry(15, 550, 280, 25);
    hideEmptyBox->setChecked(savedHideEmpty);
    connect(titleHiddenBox, &QCheckBox::toggled, this, &CLayoutManagerDlg::slotHiddenTitle);
    connect(valueHiddenBox, &QCheckBox::toggled, this, &CLayoutManagerDlg::slotHiddenValue);
    connect(hideEmptyBox, &QCheckBox::toggled, this, &CLayoutManagerDlg::slotHiddenEF);

    titleFontButton = new QPushButton(tr2("Font"), this);
    titleFontButton->setGeometry(610, 39, 80, 25);
    valueFontButton = new QPushButton(tr2("Font"), this);
    valueFontButton->setGeometry(610, 100, 80, 25);
    titleColorButton = new QPushButton(tr2("Color"), this);
    titleColorButton->setGeometry(700, 39, 80, 25);
    valueColorButton = new QPushButton(tr2("Color"), this);
    valueColorButton->setGeometry(700, 100, 80, 25);
    connect(titleFontButton, &QPushButton::clicked, this, &CLayoutManagerDlg::slotFontTitle);
    connect(valueFontButton, &QPushButton::clicked, this, &CLayoutManagerDlg::slotFontValue);
    connect(titleColorButton, &QPushButton::clicked, this, &CLayoutManagerDlg::slotColor);
    connect(valueColorButton, &QPushButton::clicked, this, &CLayoutManagerDlg::slotColorVal);

    namePositionBox = new QComboBox(this);
    namePositionBox->setGeometry(610, 271, 170, 25);
    namePositionBox->addItems({tr2("None"), tr2("Above"), tr2("Below")});
    alignBox = new QComboBox(this);
    alignBox->setGeometry(610, 160, 170, 25);
    alignBox->addItem(tr2("None"), QStringLiteral("none"));
    alignBox->addItem(tr2("Left"), QStringLiteral("left"));
    alignBox->addItem(tr2("Right"), QStringLiteral("right"));
    alignBox->addItem(tr2("Center"), QStringLiteral("center"));
    imagePositionBox = new QComboBox(this);
    imagePositionBox->setGeometry(610, 196, 170, 25);
    imagePositionBox->addItem(tr2("Hide"), QStringLiteral("hide"));
    imagePositionBox->addItem(tr2("Top"), QStringLiteral("top"));
    imagePositionBox->addItem(tr2("Bottom"), QStringLiteral("bottom"));
    connect(alignBox,
            QOverload<int>::of(&QComboBox::currentIndexChanged),
            this,
            &CLayoutManagerDlg::OnCurrentAlignChanged);
    connect(imagePositionBox,
            QOverload<int>::of(&QComboBox::currentIndexChanged),
            this,
            &CLayoutManagerDlg::OnCurrentAlignNameImage);
    connect(namePositionBox,
            QOverload<int>::of(&QComboBox::currentIndexChanged),
            this,
            &CLayoutManagerDlg::OnCurrentIndex5Changed);

    sampleLabel = new QLabel(this);
    sampleLabel->setGeometry(260, 400, 300, 120);
    sampleLabel->setAlignment(Qt::AlignVCenter);
    sampleLabel->setWordWrap(true);

    templateBox = new QComboBox(this);
    templateBox->setGeometry(610, 339, 170, 25);
    templateBox->addItem(tr2("Default"), QStringLiteral("default"));
    if (settings) {
        const QString folder = settings->dataRoot + QStringLiteral("/TavrinFS/templatePreview")
                               + QStringLiteral(".zfk") + QLatin1Char('/');
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.html")}, QDir::Files);
        for (const QString &file : files) {
            // The layout text separates its parts by these characters: a template name that
            // holds one would split the stored layout apart.
            if (holdsSeparator(file)) {
                skippedTemplates.append(file);
                continue;
            }
            templateBox->addItem(file.left(file.size() - 5), file);
        }
    }
    connect(templateBox,
            QOverload<int>::of(&QComboBox::currentIndexChanged),
            this,
            &CLayoutManagerDlg::slotDroped);

    if (settings && settings->theme) {
        const CThemeResources *theme = settings->theme;
        theme->applyStyle(this, CThemeResources::BodyRole);
        theme->applyStyle(okButton, CThemeResources::OkButtonRole);
        theme->applyStyle(cancelButton, CThemeResources::CancelButtonRole);
        for (QWidget *button : {titleFontButton,
                                valueFontButton,
                                titleColorButton,
                                valueColorButton,
                                newButton,
                                deleteButton})
            theme->applyStyle(button, CThemeResources::MainRole);
        theme->applyStyle(titleHiddenBox, 18);
        theme->applyStyle(valueHiddenBox, 18);
        theme->applyStyle(hideEmptyBox, 18);
        for (QWidget *box : {namePositionBox, templateBox, alignBox, imagePositionBox})
            theme->applyStyle(box, 14);
        theme->applyStyle(layoutList, CThemeResources::WhiteListRole);
    }
    const QSize size(800, 590);
    resize(size);
    if (QWidget *window = parentWidget()) {
        setFixedDialogFrame(window, tr2("Layout Manager"), size.width(), size.height());
        centreWindowOver(window,
                         window->parentWidget() ? window->parentWidget()->window() : nullptr,
                         size);
    }
    const int selected = dataFile ? int(dataFile->currentLayout) : 0;
    layoutList->setCurrentRow(selected < layoutList->count() ? selected : 0);

    okButton->move(width() / 2 - 90, height() - 30);
    cancelButton->move(width() / 2 + 10, height() - 30);
    refreshControls();
}

CLayoutManagerDlg::~CLayoutManagerDlg()
{
    if (accepted == 1 || !dataFile)
        return;
    dataFile->hideEmptyFields = savedHideEmpty;
    // The preview showed the layout being edited: it goes back to the collection's own.
    const int index = int(dataFile->currentLayout);
    if (index >= 0 && index < dataFile->layouts.size())
        emit previewData(&dataFile->layouts.at(index));
}

QString CLayoutManagerDlg::tr2(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

CDataFile::layoutType *CLayoutManagerDlg::currentLayout()
{
    const int row = layoutList ? layoutList->currentRow() : -1;
    if (row < 0 || row >= workingLayouts.size())
        return nullptr;
    return &workingLayouts[row];
}

void CLayoutManagerDlg::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (skippedShown || skippedTemplates.isEmpty())
        return;
    skippedShown = true;
    CInfoDlgWin::message(tr2("Error"),
                         tr2("These layout templates are not offered, their names hold one of "
                             "the characters \"&, #, |\":")
                                 + QStringLiteral("\r\n") + skippedTemplates.join(QStringLiteral(", ")),
                         settings,
                         this);
}

void CLayoutManagerDlg::slotSelectSetting(int)
{
    currentChip = nullptr;
    for (CLMContainer *area : qAsConst(areas)) {
        qDeleteAll(area->content->findChildren<CLMItem *>(QString(), Qt::FindDirectChildrenOnly));
        area->content->chips.clear();
    }
    const CDataFile::layoutType *layout = currentLayout();
    if (layout && dataFile) {
        for (const CDataFile::layoutItem &item : layout->items) {
            const int field = dataFile->findFieldByKey(item.key);
            if (field < 0 || item.area < 0 || item.area > 5)
                continue;
            CLMContainerWidget *content = areas.at(item.area)->content;
            auto *chip = new CLMItem(settings, content);
            chip->text = dataFile->fields.at(field).title;
            chip->fieldIndex = field;
            chip->titleColor = item.titleColor;
            chip->valueColor = item.valueColor;
            chip->order = item.order;
            chip->titleFont = item.titleFont;
            chip->valueFont = item.valueFont;
            chip->titleVisible = item.titleVisible;
            chip->valueVisible = item.valueVisible;
            chip->namePosition = item.namePosition;
            chip->alignment = item.alignment;
            chip->imagePosition = item.imagePosition;
            chip->resize(CLMItem::ChipWidth, CLMItem::ChipHeight);
            connect(chip, &CLMItem::itemSel, this, &CLayoutManagerDlg::OnItemSelected);
            content->chips.append(chip);
            chip->show();
        }
    }
    {
        const QSignalBlocker blocker(templateBox);
        const int found = layout ? templateBox->findData(layout->templateName) : 0;
        templateBox->setCurrentIndex(found < 0 ? 0 : found);
    }
    for (CLMContainer *area : qAsConst(areas)) {
        if (settings && settings->theme)
            settings->theme->applyStyle(area, CThemeResources::PanelRole);
        area->content->layoutItems();
    }
    refreshControls();
    slotDroped();
}

void CLayoutManagerDlg::slotDroped()
{
    CDataFile::layoutType *layout = currentLayout();
    if (!layout) {
        refreshControls();
        return;
    }
    layout->items.clear();
    for (int a = 0; a < areas.size(); ++a) {
        for (const CLMItem *chip : qAsConst(areas.at(a)->content->chips)) {
            if (!chip || !dataFile || chip->fieldIndex < 0
                || chip->fieldIndex >= dataFile->fields.size())
                continue;
            CDataFile::layoutItem item;
            item.area = a;
            item.key = dataFile->fields.at(chip->fieldIndex).key;
            item.titleColor = chip->titleColor;
            item.order = chip->order;
            item.titleFont = chip->titleFont;
            item.valueFont = chip->valueFont;
            item.titleVisible = chip->titleVisible;
            item.valueVisible = chip->valueVisible;
            item.namePosition = chip->namePosition;
            item.valueColor = chip->valueColor;
            item.alignment = chip->alignment;
            item.imagePosition = chip->imagePosition;
            layout->items.append(item);
        }
    }
    layout->templateName = templateBox->currentData().toString();
    refreshControls();
    emit previewData(layout);
}

void CLayoutManagerDlg::refreshControls()
{
    if (!sampleLabel || !layoutList)
        return;
    sampleLabel->setText(sampleHtml());
    deleteButton->setEnabled(layoutList->currentRow() > 0);
    const bool chip = currentChip != nullptr;
    for (QWidget *control : {static_cast<QWidget *>(titleFontButton),
                             static_cast<QWidget *>(valueFontButton),
                             static_cast<QWidget *>(titleHiddenBox),
                             static_cast<QWidget *>(valueHiddenBox),
                             static_cast<QWidget *>(titleColorButton),
                             static_cast<QWidget *>(valueColorButton),
                             static_cast<QWidget *>(namePositionBox),
                             static_cast<QWidget *>(alignBox)})
        control->setEnabled(chip);
    const bool imageList = chip && dataFile && currentChip->fieldIndex >= 0
                           && currentChip->fieldIndex < dataFile->fields.size()
                           && dataFile->fields.at(currentChip->fieldIndex).type
                                      == CDataFile::FT_IMAGELIST;
    imagePositionBox->setEnabled(imageList);
    if (!chip) {
        namePositionBox->setCurrentIndex(0);
        alignBox->setCurrentIndex(0);
        imagePositionBox->setCurrentIndex(0);
        return;
    }
    CLMItem *current = currentChip;
    titleHiddenBox->setChecked(!current->titleVisible);
    if (currentChip != current)
        return;
    valueHiddenBox->setChecked(!current->valueVisible);
    const QString &position = current->namePosition;
    namePositionBox->setCurrentIndex(position == QLatin1String("above")   ? 1
                                     : position == QLatin1String("below") ? 2
                                                                          : 0);
    const QString &align = current->alignment;
    alignBox->setCurrentIndex(align == QLatin1String("left")     ? 1
                              : align == QLatin1String("right")  ? 2
                              : align == QLatin1String("center") ? 3
                                                                 : 0);
    const QString &image = current->imagePosition;
    imagePositionBox->setCurrentIndex(!imageList                        ? 0
                                      : image == QLatin1String("top")    ? 1
                                      : image == QLatin1String("bottom") ? 2
                                                                         : 0);
}

QString CLayoutManagerDlg::sampleHtml() const
{
    if (!currentChip)
        return QString();
    const CLMItem *chip = currentChip;
    const QString q = QStringLiteral("\"");
    auto describe = [this](const QFont &font) {
        QString text = font.family() + QStringLiteral(", ") + QString::number(font.pointSize());
        if (font.bold())
            text += QStringLiteral(", ") + tr2("Bold");
        if (font.italic())
            text += QStringLiteral(", ") + tr2("Italic");
        if (font.underline())
            text += QStringLiteral(", ") + tr2("Underline");
        return text;
    };
    auto part = [&q](const QFont &font, const QColor &colour, const QString &word) {
        return QStringLiteral("<font style=") + q + QStringLiteral("font-family: '") + font.family()
               + QStringLiteral("'; font-size:") + QString::number(font.pointSize())
               + QStringLiteral("px;") + q + QStringLiteral(" color=") + colour.name()
               + QStringLiteral(">") + word + QStringLiteral("</font>");
    };
    auto wrap = [](const QFont &font, const QString &text) {
        QString open, close;
        if (font.bold()) {
            open += QStringLiteral("<b>");
            close += QStringLiteral("</b>");
        }
        if (font.italic()) {
            open += QStringLiteral("<i>");
            close += QStringLiteral("</i>");
        }
        if (font.underline()) {
            open += QStringLiteral("<u>");
            close += QStringLiteral("</u>");
        }
        return open + text + close;
    };
    QString block = QStringLiteral("<div align=") + q + chip->alignment + q + QStringLiteral(">");
    if (chip->namePosition == QLatin1String("above"))
        block += QStringLiteral("<br>");
    if (chip->titleVisible)
        block += wrap(chip->titleFont,
                      part(chip->titleFont, chip->titleColor, QStringLiteral("Title: ")));
    if (chip->valueVisible)
        block += wrap(chip->valueFont,
                      part(chip->valueFont, chip->valueColor, QStringLiteral("Value")));
    if (chip->namePosition == QLatin1String("below"))
        block += QStringLiteral("<br>");
    block += QStringLiteral("</div>");
    return QStringLiteral("<div align=") + q + QStringLiteral("center") + q
           + QStringLiteral("><b><font size=") + q + QStringLiteral("4") + q + QStringLiteral(" >")
           + tr2("Preview") + QStringLiteral("</font></b></div><br><br><font size=") + q
           + QStringLiteral("4") + q + QStringLiteral(" >Title: Value</font><wbr>") + block
           + QStringLiteral("<wbr><font size=") + q + QStringLiteral("4") + q + QStringLiteral(">")
           + describe(chip->titleFont) + QStringLiteral(": ") + describe(chip->valueFont)
           + QStringLiteral("</font>");
}

void CLayoutManagerDlg::OnItemSelected(void *chip)
{
    currentChip = nullptr;
    for (CLMContainer *area : qAsConst(areas)) {
        for (CLMItem *item : qAsConst(area->content->chips)) {
            if (!item)
                continue;
            if (item->selected) {
                item->selected = false;
                item->update();
            }
            if (item == chip)
                currentChip = item;
        }
    }
    if (currentChip) {
        currentChip->selected = true;
        currentChip->update();
    }
    refreshControls();
}

void CLayoutManagerDlg::OnCurrentIndex5Changed(int index)
{
    if (!currentChip)
        return;
    currentChip->namePosition = index == 1   ? QStringLiteral("above")
                                : index == 2 ? QStringLiteral("below")
                                             : QStringLiteral("none");
    slotDroped();
}

void CLayoutManagerDlg::OnCurrentAlignChanged(int index)
{
    if (!currentChip)
        return;
    currentChip->alignment = index == 1   ? QStringLiteral("left")
                             : index == 2 ? QStringLiteral("right")
                             : index == 3 ? QStringLiteral("center")
                                          : QStringLiteral("none");
    slotDroped();
}

void CLayoutManagerDlg::OnCurrentAlignNameImage(int index)
{
    if (!currentChip || !imagePositionBox->isEnabled())
        return;
    currentChip->imagePosition = index == 1   ? QStringLiteral("top")
                                 : index == 2 ? QStringLiteral("bottom")
                                              : QStringLiteral("hide");
    slotDroped();
}

void CLayoutManagerDlg::OnCurrentIndexTemplate(int) { }

QString CLayoutManagerDlg::checkNewName(QString *name) const
{
    *name = name->simplified();
    if (name->isEmpty())
        return tr2("Wrong name!");
    if (holdsSeparator(*name) || name->contains(QLatin1String("default"), Qt::CaseInsensitive))
        return tr2("The characters \"&, #, |\" and \"default\" are forbidden!");
    for (const CDataFile::layoutType &layout : workingLayouts) {
        if (layout.name.toLower() == name->toLower())
            return tr2("Name is occupied!");
    }
    return QString();
}

void CLayoutManagerDlg::slotAddSetting()
{
    const CDataFile::layoutType *selected = currentLayout();
    if (!selected)
        return;
    QString typed;
    for (;;) {
        CInfoDlgWin window(settings, this, 1.0, 400);
        window.setWindowTitle(tr2("New setting"));
        window.content->textLabel->setText(tr2("Enter new setting name"));
        window.content->textLabel->setGeometry(window.content->textLabel->x(), 50, 380, 40);
        auto *edit = new QLineEdit(window.content);
        edit->setGeometry(10, 90, 380, 22);
        edit->setText(typed);
        if (settings && settings->theme)
            settings->theme->applyStyle(edit, CThemeResources::EditorBodyRole);
        window.exec();
        if (window.content->result != 0)
            return;
        typed = edit->text();
        QString name = typed;
        const QString refusal = checkNewName(&name);
        if (refusal.isEmpty()) {
            CDataFile::layoutType copy = *currentLayout();
            copy.name = name;
            workingLayouts.append(copy);
            layoutList->addItem(name);
            refreshControls();
            return;
        }
        CInfoDlgWin::message(tr2("Error"), refusal, settings, this);
    }
}

void CLayoutManagerDlg::slotDelSetting()
{
    const int row = layoutList->currentRow();
    if (row <= 0 || row >= workingLayouts.size())
        return;
    disconnect(layoutList, &QListWidget::currentRowChanged, this, &CLayoutManagerDlg::slotSelectSetting);
    workingLayouts.removeAt(row);
    layoutList->clear();
    for (const CDataFile::layoutType &layout : qAsConst(workingLayouts))
        layoutList->addItem(layout.name);
    layoutList->setCurrentRow(qMin(row, layoutList->count() - 1));
    slotSelectSetting(layoutList->currentRow());
    connect(layoutList, &QListWidget::currentRowChanged, this, &CLayoutManagerDlg::slotSelectSetting);
}

void CLayoutManagerDlg::chooseFont(bool title)
{
    if (!currentChip)
        return;
    CLMItem *chip = currentChip;
    CTextDlgWin window(settings, this);
    window.content->setFont(title ? chip->titleFont : chip->valueFont);
    window.content->setText(tr2("Example Text"));
    window.exec();
    if (window.content->result == 0 && chip == currentChip)
        (title ? chip->titleFont : chip->valueFont) = window.content->font();
    slotDroped();
}

void CLayoutManagerDlg::chooseColor(bool title)
{
    if (!currentChip)
        return;
    CLMItem *chip = currentChip;
    // Without a parent: the manager's style sheet would reach into the colour window.
    CColorDialog dialog(settings, true, nullptr);
    centreWindowOver(&dialog, window(), dialog.size());
    dialog.slotSetColor(title ? chip->titleColor : chip->valueColor);
    dialog.exec();
    if (dialog.ground.mode != background::Cancelled && chip == currentChip)
        (title ? chip->titleColor : chip->valueColor) = dialog.ground.color;
    slotDroped();
}

void CLayoutManagerDlg::slotFontTitle()
{
    chooseFont(true);
}

void CLayoutManagerDlg::slotFontValue()
{
    chooseFont(false);
}

void CLayoutManagerDlg::slotColor()
{
    chooseColor(true);
}

void CLayoutManagerDlg::slotColorVal()
{
    chooseColor(false);
}

void CLayoutManagerDlg::slotHiddenTitle(bool hidden)
{
    if (!currentChip)
        return;
    currentChip->titleVisible = !hidden;
    slotDroped();
}

void CLayoutManagerDlg::slotHiddenValue(bool hidden)
{
    if (!currentChip)
        return;
    currentChip->valueVisible = !hidden;
    slotDroped();
}

void CLayoutManagerDlg::slotHiddenEF(bool hide)
{
    if (dataFile)
        dataFile->hideEmptyFields = hide;
    slotDroped();
}

void CLayoutManagerDlg::OnOk()
{
    if (dataFile) {
        CDataFile::setLayouts(dataFile, workingLayouts);
        dataFile->currentLayout = uint(qMax(0, layoutList->currentRow()));
    }
    accepted = 1;
    closeWindow();
}

void CLayoutManagerDlg::OnExit()
{
    closeWindow();
}

void CLayoutManagerDlg::closeWindow()
{
    if (parentWidget())
        parentWidget()->close();
}

void CLayoutManagerDlg::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (settings && settings->theme)
        settings->theme->paintBackground(&painter, this, 1, false);
    CThemeResources::setCaptionFont(&painter);
    static const QPoint captionPlaces[6] = {QPoint(220, 145),
                                            QPoint(420, 145),
                                            QPoint(20, 360),
                                            QPoint(20, 145),
                                            QPoint(20, 20),
                                            QPoint(420, 20)};
    static const char *const captions[6] = {"Center", "Right", "Bottom", "Left", "Header", "Header R"};
    for (int i = 0; i < 6; ++i)
        painter.drawText(QRect(captionPlaces[i], QSize(160, 20)), Qt::AlignCenter, tr2(captions[i]));
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const struct
    {
        int y;
        const char *text;
    } column[] = {{13, "Field Name"},
                  {73, "Field Value"},
                  {140, "Alignment"},
                  {251, "Separator"},
                  {319, "Layout style"},
                  {388, "Settings"}};
    for (const auto &caption : column)
        painter.drawText(QRect(610, caption.y, 150, 20), left, tr2(caption.text));
}

void CLayoutManagerDlg::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
}
