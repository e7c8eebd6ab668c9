/*
 * Edits one picture by cropping, turning, flipping and colour sliders, holding it at full size
 * (base, adjusted) and as a reduced copy for the screen (basePreview, adjustedPreview). Slider
 * changes are computed from the base pair into the adjusted pair, so moving a slider back and
 * forth does not pile up losses. Changing the page copies the adjusted pair into the base pair,
 * which makes the earlier work the start of the next step. setImage must come first; the caller
 * collects the outcome with getImage, and result tells whether the window was accepted. Crop bands
 * are kept in full-size picture coordinates, with an x of -1 meaning no band.
 */
#include "cimgadj.h"

#include "cappsettings.h"
#include "cinfodlgwin.h"
#include "cthemeresources.h"
#include "ctranslate.h"
#include "uihelpers.h"

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The three slider modes must stay together from ModeRgb to ModeBrightness, because
// OnSliderValChanged tests for them as a range and ignores crop and rotate.
enum Mode { ModeRgb = 0, ModeHsv = 1, ModeBrightness = 2, ModeCrop = 3, ModeRotate = 4 };
// Pages in the stack, in the order they were added.
enum Page { PageBrightness, PageRotate, PageRgb, PageHsv, PageCrop };
enum Operation { FlipH, FlipV, HalfTurn, TurnCW, TurnCCW };

// Bounds the preview to 800 x 800, at most 640,000 pixels, so that dragging a slider does not have
// to recompute the full-size picture.
constexpr int kPreviewEdge = 800;

const char *const kRadioSheet =
        "QRadioButton { background: transparent; border: none; }"
        "QRadioButton::indicator { width: 11px; height: 11px; border: 1px solid #777777; "
        "border-radius: 6px; background: #FFFFFF; }"
        "QRadioButton::indicator:checked { background: qradialgradient(cx:0.5, cy:0.5, "
        "radius:0.5, fx:0.5, fy:0.5, stop:0 #303030, stop:0.55 #303030, stop:0.65 #FFFFFF, "
        "stop:1 #FFFFFF); }"
        "QRadioButton::indicator:disabled { background: #DDDDDD; border-color: #AAAAAA; }";
constexpr int kSmallestCrop = 16; // a crop band this narrow or narrower is a slip of the mouse

// The raster's pixels as a QImage that refers to them; valid while the raster is unchanged.
QImage wrap(const sRawImage &raster)
{
    if (raster.isEmpty())
        return QImage();
    // The stride is exactly width * 4, so the raster's rows must be packed without padding.
    // Nothing is copied, and the raster must outlive the returned image.
    return QImage(raster.data, raster.width, raster.height, raster.width * 4,
                  QImage::Format_ARGB32);
}

} // namespace

CImgAdj::CImgAdj(QWidget *parent, CStorage *storage, CAppSettings *settings)
    : QWidget(parent)
    , rulerFont(new QFont(QStringLiteral("Arial"), 7, QFont::Normal, false))
    , storage(storage)
    , settings(settings)
{
    // Settings may be null; then translate gets a null table, icons get bare file names and no
    // theme style is applied.
    const CTranslationTable *table = settings ? settings->translations : nullptr;
    const QString images = settings ? settings->imagesFolder : QString();
    CThemeResources *theme = settings ? settings->theme : nullptr;
    auto style = [theme](QWidget *w, int role) {
        if (theme)
            theme->applyStyle(w, role);
    };
    // This local tr hides QObject::tr, so captions in the constructor go through the program's own
    // translation table.
    auto tr = [table](const char *text) { return translate(table, QLatin1String(text)); };

    pageList = new QListWidget(this);
    pageList->setMovement(QListView::Static);
    pageList->setMaximumWidth(250);
    pageList->setSpacing(1);
    pageList->setIconSize(QSize(24, 24));
    pageList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    const struct
    {
        const char *text;
        const char *icon;
    } entries[] = {{"Crop image", "iad5.png"},
                   {"Rotate and Flip", "iad2.png"},
                   {"Brightness and Contrast", "iad1.png"},
                   {"RGB", "iad3.png"},
                   {"HSV", "iad4.png"}};
    for (const auto &entry : entries) {
        auto *item = new QListWidgetItem(QIcon(images + QLatin1String(entry.icon)),
                                         tr(entry.text), pageList);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // Five rows fit the list's height without a scroll bar.
        item->setSizeHint(QSize(230, 26));
    }

    pageStack = new QStackedWidget(this);
    auto addPage = [this]() {
        auto *page = new QWidget(pageStack);
        pageStack->addWidget(page);
        return page;
    };
    // The order of these five calls fixes the stack indexes and must match the Page enum, which
    // changePage uses to open a page.
    QWidget *brightnessPage = addPage();
    QWidget *rotatePage = addPage();
    QWidget *rgbPage = addPage();
    QWidget *hsvPage = addPage();
    QWidget *cropPage = addPage();

    auto button = [&](QWidget *page, const char *text, int x, int y, int w, int h) {
        auto *b = new QPushButton(tr(text), page);
        b->setGeometry(x, y, w, h);
        style(b, CThemeResources::MainRole);
        return b;
    };
    cropButton = button(cropPage, "Crop", 10, 40, 80, 20);
    sizeLabel = new QLabel(cropPage);
    sizeLabel->setGeometry(10, 10, 100, 25);
    sizeLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sizeLabel->setFont(*rulerFont);
    flipHButton = button(rotatePage, "FlipH", 10, 15, 48, 20);
    flipVButton = button(rotatePage, "FlipV", 80, 15, 48, 20);
    rotateCWButton = button(rotatePage, "Rotate CW", 150, 15, 100, 20);
    rotateCCWButton = button(rotatePage, "Rotate CCW", 270, 15, 100, 20);

    brightnessSlider = buildSlider(brightnessPage, "Brightness", 10, 12, 90);
    contrastSlider = buildSlider(brightnessPage, "Contrast", 10, 55, 90);
    redSlider = buildSlider(rgbPage, "Red", 10, 12, 70);
    greenSlider = buildSlider(rgbPage, "Green", 10, 55, 70);
    blueSlider = buildSlider(rgbPage, "Blue", 10, 98, 70);
    hueSlider = buildSlider(hsvPage, "Hue", 6, 12, 82);
    saturationSlider = buildSlider(hsvPage, "Saturation", 6, 55, 82);
    lightnessSlider = buildSlider(hsvPage, "Lightness", 6, 98, 82);
    freeRadio = new QRadioButton(tr("Free"), hsvPage);
    freeRadio->setGeometry(360, 10, 100, 20);
    greyRadio = new QRadioButton(tr("Greyscale"), hsvPage);
    greyRadio->setGeometry(360, 35, 100, 20);
    sepiaRadio = new QRadioButton(tr("Sepia"), hsvPage);
    sepiaRadio->setGeometry(360, 60, 100, 20);
    // The page's sheet makes the buttons transparent, which leaves the platform style nothing
    // to draw an unticked circle with: the sheet draws the circles itself.
    for (QRadioButton *radio : {freeRadio, greyRadio, sepiaRadio})
        radio->setStyleSheet(QString::fromLatin1(kRadioSheet));
    colorizeCheck = new QCheckBox(tr("Colorize"), hsvPage);
    // 120 wide: the page ends there, and a box reaching past it would be cut off.
    colorizeCheck->setGeometry(360, 85, 120, 24);

    okButton = new QPushButton(tr("Ok"), this);
    cancelButton = new QPushButton(tr("Cancel"), this);

    style(this, CThemeResources::BodyRole);
    style(pageList, 4);
    style(pageStack, CThemeResources::LabelRole);
    style(okButton, CThemeResources::OkButtonRole);
    style(cancelButton, CThemeResources::CancelButtonRole);

    // Moves must arrive with no button held: hovering sets the hit flags that mousePressEvent
    // reads to decide between grabbing the band and starting a new one.
    setMouseTracking(true);
    resize(800, 640);

    // The first entry is chosen before the connections exist, so building opens no page.
    pageList->setCurrentRow(0);
    pageList->item(0)->setSelected(true);

    connect(pageList, &QListWidget::currentItemChanged, this, &CImgAdj::changePage);
    // buildSlider has put the sliders in this list, so a slider made through it is connected
    // without further code.
    for (QSlider *slider : qAsConst(sliders)) {
        connect(slider, &QSlider::valueChanged, this, &CImgAdj::OnSliderValChanged);
        connect(slider, &QSlider::sliderPressed, this, &CImgAdj::OnSliderPressed);
        connect(slider, &QSlider::sliderReleased, this, &CImgAdj::OnSliderReleased);
    }
    connect(flipHButton, &QPushButton::clicked, this, &CImgAdj::OnBut51);
    connect(flipVButton, &QPushButton::clicked, this, &CImgAdj::OnBut52);
    connect(rotateCWButton, &QPushButton::clicked, this, &CImgAdj::OnBut54);
    connect(rotateCCWButton, &QPushButton::clicked, this, &CImgAdj::OnBut55);
    connect(cropButton, &QPushButton::clicked, this, &CImgAdj::OnBut61);
    connect(cancelButton, &QPushButton::clicked, this, &CImgAdj::OnCancel);
    connect(okButton, &QPushButton::clicked, this, &CImgAdj::OnOk);
    connect(freeRadio, &QRadioButton::clicked, this, &CImgAdj::OnHSVFree);
    connect(greyRadio, &QRadioButton::clicked, this, &CImgAdj::OnHSVGrey);
    connect(sepiaRadio, &QRadioButton::clicked, this, &CImgAdj::OnHSVSepia);
    connect(colorizeCheck, &QCheckBox::clicked, this, &CImgAdj::OnRepaint);
}

CImgAdj::~CImgAdj()
{
    // The ruler labels took their own copies of the font through setFont, so it can go before
    // QWidget's destructor deletes those child labels.
    delete rulerFont;
}

// Builds caption, slider and ruler as one row. Sliders share the range -100 to 100 with 0 as the
// rest position; applyAdjustment shifts or scales that to what the pixel functions take. rulerFont
// must already exist.
QSlider *CImgAdj::buildSlider(QWidget *page, const char *name, int labelX, int y, int x)
{
    const CTranslationTable *table = settings ? settings->translations : nullptr;
    auto *label = new QLabel(translate(table, QLatin1String(name)) + QLatin1Char(':'), page);
    label->setGeometry(labelX, y + 5, x - labelX - 2, 16);
    if (settings && settings->theme)
        settings->theme->applyStyle(label, CThemeResources::LabelRole);
    auto *slider = new QSlider(Qt::Horizontal, page);
    slider->setGeometry(x, y, 230, 24);
    slider->setRange(-100, 100);
    slider->setPageStep(10);
    slider->setTickInterval(10);
    slider->setTickPosition(QSlider::TicksAbove);
    slider->setValue(0);
    buildRuler(page, x, y - 12, 230);
    sliders << slider;
    return slider;
}

// Writes 21 marks for -100 to 100, one per step of 10; the signs at the ends stand for the two
// extremes.
void CImgAdj::buildRuler(QWidget *page, int x, int y, int width)
{
    static const char *const marks[21] = {"-", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0",
                                          "1", "2", "3", "4", "5", "6", "7", "8", "9", "+"};
    for (int i = 0; i < 21; ++i) {
        auto *label = new QLabel(QLatin1String(marks[i]), page);
        // Multiplying before dividing keeps rounding from adding up. With width 230, mark 10
        // starts at 230 * 10 / 21 = 109 and is 12 wide, so the zero is centred on 115, the middle
        // of the slider.
        label->setGeometry(x + width * i / 21, y, width / 21 + 2, 12);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        label->setFont(*rulerFont);
    }
}

// Loads the picture as both base and adjusted, then derives the preview pair. A null pointer
// leaves the current picture alone; running out of memory reports an error and closes the window
// as cancelled.
void CImgAdj::setImage(const QImage *image)
{
    if (!image)
        return;
    try {
        rawImageFromQImage(base, *image);
        copyRawImage(adjusted, base);
        makePreview();
    } catch (const std::bad_alloc &) {
        showError(23);
        OnCancel();
        return;
    }
    update();
    // A picture that yields no pixels raises no exception, so it is caught here and ends the
    // window in the same way.
    if (base.isEmpty() || adjusted.isEmpty()) {
        showError(24);
        OnCancel();
    }
}

// Hands the caller a new QImage to delete, or null when there is no picture or no memory for it.
// It does not look at result, so the caller has to check that before using the edits.
void CImgAdj::getImage(QImage **image) const
{
    *image = nullptr;
    if (adjusted.isEmpty())
        return;
    // A copy of its own: the image store may keep the picture after this window is gone.
    auto *copy = new QImage(adjusted.width, adjusted.height, QImage::Format_ARGB32);
    if (copy->isNull()) {
        delete copy;
        return;
    }
    // As size_t, row * y cannot overflow an int: 30000 x 30000 pixels take 3.6 billion bytes.
    const size_t row = size_t(adjusted.width) * 4;
    for (int y = 0; y < adjusted.height; ++y)
        std::memcpy(copy->scanLine(y), adjusted.data + row * y, row);
    *image = copy;
}

// Rebuilds both previews from adjusted, and is needed whenever the full-size picture is replaced
// rather than changed alike in both sizes. Throws bad_alloc, which the callers catch.
void CImgAdj::makePreview()
{
    if (adjusted.isEmpty())
        return;
    int dx, dy;
    const double s = fitScale(adjusted.width, adjusted.height, kPreviewEdge, kPreviewEdge, &dx, &dy);
    int w = adjusted.width;
    int h = adjusted.height;
    // With s = 0.2, a height of 3 gives int(0.6) = 0, which is raised to 1.
    if (s < 1) {
        // A very long, thin picture must not lose its last row or column of preview.
        w = qMax(1, int(s * w));
        h = qMax(1, int(s * h));
    }
    QImage preview(w, h, QImage::Format_ARGB32);
    if (preview.isNull())
        throw std::bad_alloc();
    // Transparent pixels are blended over white here, in the preview alone; adjusted is only read.
    preview.fill(Qt::white);
    {
        // The inner block ends the painter before the preview's pixels are read below.
        QPainter painter(&preview);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRect(0, 0, w, h), wrap(adjusted));
    }
    rawImageFromQImage(basePreview, preview);
    copyRawImage(adjustedPreview, basePreview);
}

// setValue signals a change just for sliders that were not at 0, and each such signal runs
// OnSliderValChanged under the current mode. Base must therefore be up to date before this is
// called.
void CImgAdj::resetSliders()
{
    for (QSlider *slider : {redSlider, greenSlider, blueSlider, hueSlider, saturationSlider,
                            lightnessSlider, brightnessSlider, contrastSlider})
        slider->setValue(0);
}

// Opens the chosen page and commits the work of the page being left.
void CImgAdj::changePage(QListWidgetItem *current, QListWidgetItem *)
{
    if (!current)
        return;
    // List rows, stack indexes and mode values are three different orders, tied together here: row
    // 0 is crop, which is mode 3 and stack page 4. A new list entry needs a case of its own.
    switch (pageList->row(current)) {
    case 0:
        mode = ModeCrop;
        pageStack->setCurrentIndex(PageCrop);
        // Drops a band left from an earlier visit to the crop page.
        cropStart.setX(-1);
        dragging = false;
        break;
    case 1:
        mode = ModeRotate;
        pageStack->setCurrentIndex(PageRotate);
        break;
    case 2:
        mode = ModeBrightness;
        pageStack->setCurrentIndex(PageBrightness);
        break;
    case 3:
        mode = ModeRgb;
        pageStack->setCurrentIndex(PageRgb);
        break;
    case 4:
        mode = ModeHsv;
        pageStack->setCurrentIndex(PageHsv);
        break;
    default:
        return;
    }
    try {
        // Must come before resetSliders: the mode is already the new one, so a slider returning to
        // 0 may recompute adjusted from base and would wipe out work not yet committed.
        copyRawImage(base, adjusted);
        copyRawImage(basePreview, adjustedPreview);
    } catch (const std::bad_alloc &) {
        showError(100);
    }
    resetSliders();
    update();
}

// Computes the current page's sliders for one of the two sizes. The source is the base picture, so
// going from 10 to 20 gives the effect of 20, not of 30. In crop and rotate mode it does nothing.
void CImgAdj::applyAdjustment(bool preview)
{
    const sRawImage &source = preview ? basePreview : base;
    sRawImage &target = preview ? adjustedPreview : adjusted;
    switch (mode) {
    case ModeRgb:
        // The channels are passed in the order blue, green, red. The sum turns -100 to 100 into 0
        // to 200, with 100 at rest.
        adjustRgb(blueSlider->value() + 100, greenSlider->value() + 100, redSlider->value() + 100,
                  source, target);
        break;
    case ModeHsv:
        // Hue becomes -180 to 180. Multiplying first keeps small steps: 5 * 180 / 100 is 9, while
        // 180 / 100 alone would be cut to 1.
        adjustHsv(hueSlider->value() * 180 / 100, saturationSlider->value() + 100,
                  lightnessSlider->value() + 100, colorizeCheck->isChecked(), source, target);
        break;
    case ModeBrightness:
        // Brightness goes in unchanged as -100 to 100, and contrast as 100 to 300 with 200 at
        // rest.
        adjustBrightnessContrast(brightnessSlider->value(), contrastSlider->value() + 200, source,
                                 target);
        break;
    default:
        break;
    }
}

// The argument is unused, since the values are read from the sliders; OnHSVFree relies on this and
// passes 0.
void CImgAdj::OnSliderValChanged(int)
{
    if (mode >= ModeRgb && mode <= ModeBrightness) {
        try {
            applyAdjustment(true);
            // While the handle is held just the preview follows; OnSliderReleased does the
            // full-size picture. Changes by keyboard or from code have no release to wait for, so
            // both sizes are done at once.
            if (!sliderDown)
                applyAdjustment(false);
        } catch (const std::bad_alloc &) {
            showError(100);
        }
    }
    update();
}

void CImgAdj::OnSliderPressed()
{
    sliderDown = true;
}

void CImgAdj::OnSliderReleased()
{
    sliderDown = false;
    try {
        applyAdjustment(true);
        applyAdjustment(false);
    } catch (const std::bad_alloc &) {
        showError(100);
    }
    update();
}

// Applies one turn or flip to the full-size pair and then to the preview pair, so no new preview
// has to be scaled. Returns false when memory runs out, possibly with one pair already changed and
// the other not.
bool CImgAdj::transform(int operation)
{
    try {
        for (int pair = 0; pair < 2; ++pair) {
            sRawImage &from = pair == 0 ? base : basePreview;
            sRawImage &to = pair == 0 ? adjusted : adjustedPreview;
            if (from.isEmpty())
                continue;
            switch (operation) {
            case FlipH:
                flipHorizontal(from, to);
                break;
            case FlipV:
                flipVertical(from, to);
                break;
            case HalfTurn:
                // The second flip writes back into from, which then holds the finished half turn;
                // copying it to to leaves the pair equal, so the common copy below is skipped.
                flipVertical(from, to);
                flipHorizontal(to, from);
                copyRawImage(to, from);
                continue;
            case TurnCW:
            case TurnCCW:
                rotate90(from, to, operation == TurnCW);
                break;
            }
            // Base takes the result too, so a second click turns the already turned picture.
            copyRawImage(from, to);
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// A failure closes the window as cancelled, because the full-size picture and the preview may no
// longer match.
void CImgAdj::transformButton(int operation, int errorCode)
{
    if (!transform(operation)) {
        showError(errorCode);
        OnCancel();
        return;
    }
    update();
}

void CImgAdj::OnBut51()
{
    transformButton(FlipH, 6);
}

void CImgAdj::OnBut52()
{
    transformButton(FlipV, 8);
}

void CImgAdj::OnBut53()
{
    transformButton(HalfTurn, 10);
}

void CImgAdj::OnBut54()
{
    transformButton(TurnCW, 12);
}

void CImgAdj::OnBut55()
{
    transformButton(TurnCCW, 14);
}

// Cuts the band out of the full-size picture and makes the result the new base, adjusted and
// preview.
void CImgAdj::OnBut61()
{
    if (cropStart.x() < 0 || cropEnd.x() < 0)
        return;
    // The band may have been drawn in any direction, so its corners are sorted first: from x = 300
    // back to 100 gives left 100 and width 200.
    const int left = qMin(cropStart.x(), cropEnd.x());
    const int top = qMin(cropStart.y(), cropEnd.y());
    const int w = std::abs(cropStart.x() - cropEnd.x());
    const int h = std::abs(cropStart.y() - cropEnd.y());
    // Both sides must be at least 17 pixels; otherwise the click is ignored and the band stays.
    if (w <= kSmallestCrop || h <= kSmallestCrop)
        return;
    try {
        // Base can be reallocated to the band's size because the pixels are taken from adjusted,
        // which is replaced only after the copy.
        allocRawImage(base, w, h);
        cropCopy(left, top, base, adjusted);
        copyRawImage(adjusted, base);
        makePreview();
    } catch (const std::bad_alloc &) {
        showError(100);
        return;
    }
    // The old band's coordinates mean nothing in the smaller picture.
    cropStart.setX(-1);
    cropEnd.setX(-1);
    update();
}

// Expects result to be set already, as it decides between Accepted and Rejected. Without a QDialog
// as direct parent the window is just closed, and result is the only sign of the outcome.
void CImgAdj::closeWindow()
{
    if (auto *dialog = qobject_cast<QDialog *>(parentWidget()))
        dialog->done(result == 0 ? QDialog::Accepted : QDialog::Rejected);
    else
        window()->close();
}

void CImgAdj::OnCancel()
{
    result = -1;
    closeWindow();
}

// Nothing is left to compute here, since adjusted is brought up to date whenever a slider is
// released or a button has done its work.
void CImgAdj::OnOk()
{
    result = 0;
    closeWindow();
}

// Unlocks the controls but keeps their values. Enabling them sends no valueChanged, so the
// recomputation is started by hand.
void CImgAdj::OnHSVFree()
{
    for (QWidget *w : {static_cast<QWidget *>(hueSlider), static_cast<QWidget *>(saturationSlider),
                       static_cast<QWidget *>(lightnessSlider),
                       static_cast<QWidget *>(colorizeCheck)})
        w->setEnabled(true);
    OnSliderValChanged(0);
}

void CImgAdj::OnHSVGrey()
{
    hueSlider->setEnabled(false);
    saturationSlider->setEnabled(false);
    lightnessSlider->setEnabled(true);
    colorizeCheck->setChecked(false);
    colorizeCheck->setEnabled(false);
    // Set last, so that the recomputation started by valueChanged already sees Colorize cleared.
    // -100 reaches adjustHsv as a saturation of 0.
    saturationSlider->setValue(-100);
}

// A preset of the same HSV sliders: hue is locked, while saturation and lightness stay free for
// tuning the tone.
void CImgAdj::OnHSVSepia()
{
    hueSlider->setEnabled(false);
    saturationSlider->setEnabled(true);
    lightnessSlider->setEnabled(true);
    colorizeCheck->setChecked(true);
    colorizeCheck->setEnabled(false);
    // Passed on as a hue of 9, and the saturation below as 90. Colorize is ticked before both so
    // that their recomputations use it.
    hueSlider->setValue(5);
    saturationSlider->setValue(-10);
}

void CImgAdj::OnRepaint()
{
    update();
}

// The text is the same for all codes; the number tells which step failed, as in "Error 23: Not
// enough memory".
void CImgAdj::showError(int code)
{
    const CTranslationTable *table = settings ? settings->translations : nullptr;
    const QString error = translate(table, QStringLiteral("Error"));
    CInfoDlgWin::message(error,
                         error + QLatin1Char(' ') + QString::number(code) + QStringLiteral(": ")
                                 + translate(table, QStringLiteral("Not enough memory")),
                         settings,
                         this);
}

// Must use the same area as paintEvent, whose frame is width - 20 by height - 230 with a one-pixel
// border inside. If the two differ, the mouse no longer meets the band on screen.
double CImgAdj::imageScale(int *dx, int *dy) const
{
    return fitScale(adjusted.width, adjusted.height, width() - 22, height() - 232, dx, dy);
}

QPoint CImgAdj::imagePoint(int px, int py, double s, int dx, int dy) const
{
    return QPoint(int((px - 11 - dx) / s), int((py - 31 - dy) / s));
}

void CImgAdj::mousePressEvent(QMouseEvent *event)
{
    // A press already sends every move to this widget until the release (Qt's implicit grab),
    // so a rubber band dragged out of the window keeps following the pointer.
    if (mode != ModeCrop || adjusted.isEmpty())
        return;
    const QPoint p = event->pos();
    // The flags come from the last move without a button; they stay fixed during the drag, so the
    // same edge is held to the end.
    if (hitStartX || hitEndX || hitStartY || hitEndY || hitInside) {
        dragging = true;
        moveAnchor = p;
        return;
    }
    int dx, dy;
    const double s = imageScale(&dx, &dy);
    if (p.x() > 11 + dx && p.x() < 11 + dx + adjusted.width * s && p.y() > 31 + dy
        && p.y() < 31 + dy + adjusted.height * s) {
        dragging = true;
        // The band has no end until the first move, so a mere click leaves none to draw or crop.
        cropEnd.setX(-1);
        cropStart = imagePoint(p.x(), p.y(), s, dx, dy);
        update();
    }
}

// The band itself stays, ready to be adjusted or cropped.
void CImgAdj::mouseReleaseEvent(QMouseEvent *)
{
    if (mode == ModeCrop)
        dragging = false;
}

// While dragging, changes the band according to the flags set at hover time; otherwise works out
// those flags and the cursor for the next press.
void CImgAdj::mouseMoveEvent(QMouseEvent *event)
{
    if (mode == ModeCrop && !adjusted.isEmpty()) {
        if (!dragging)
            hitStartX = hitEndX = hitStartY = hitEndY = hitInside = false;
        int dx, dy;
        const double s = imageScale(&dx, &dy);
        // Keeps the point on the picture when the drag leaves it. Coordinates run from 0 up to and
        // including the width or height, as they mark edges, so a band can take in the last column
        // and row.
        const int px = qBound(11 + dx, event->pos().x(), int(11 + dx + adjusted.width * s));
        const int py = qBound(31 + dy, event->pos().y(), int(31 + dy + adjusted.height * s));
        const QPoint at = imagePoint(px, py, s, dx, dy);
        const int ix = at.x();
        const int iy = at.y();
        if (dragging) {
            // One edge moves at a time; at a corner, where two flags can be set, the vertical edge
            // wins.
            if (hitStartX) {
                cropStart.setX(ix);
            } else if (hitEndX) {
                cropEnd.setX(ix);
            } else if (hitStartY) {
                cropStart.setY(iy);
            } else if (hitEndY) {
                cropEnd.setY(iy);
            } else if (hitInside) {
                const int w = adjusted.width;
                const int h = adjusted.height;
                int ddx = int((px - moveAnchor.x()) / s);
                int ddy = int((py - moveAnchor.y()) / s);
                // Shortens the step so the band stops at the border: with w = 100 and its end at
                // 90, a step of 15 becomes 9.
                if (cropStart.x() + ddx < 0)
                    ddx = -cropStart.x();
                if (cropEnd.x() + ddx >= w)
                    ddx = w - cropEnd.x() - 1;
                if (cropStart.y() + ddy < 0)
                    ddy = -cropStart.y();
                if (cropEnd.y() + ddy >= h)
                    ddy = h - cropEnd.y() - 1;
                const QPoint a = cropStart + QPoint(ddx, ddy);
                const QPoint b = cropEnd + QPoint(ddx, ddy);
                auto inside = [w, h](const QPoint &q) {
                    return q.x() >= 0 && q.x() <= w && q.y() >= 0 && q.y() <= h;
                };
                // The limits above fit a band drawn from top left to bottom right. One drawn the
                // other way may still end up outside, and then the step is dropped.
                if (inside(a) && inside(b)) {
                    cropStart = a;
                    cropEnd = b;
                }
                // Steps are counted from the previous move, not from the press.
                moveAnchor = QPoint(px, py);
            } else {
                cropEnd = at;
            }
            update();
        } else if (cropStart.x() >= 0 && cropEnd.x() >= 0) {
            // The grab margin in picture pixels, about 5 on screen: 20 at s = 0.25. At least 2
            // remain when the picture is much enlarged.
            const int t = qMax(2, int(5.0 / s));
            const int minX = qMin(cropStart.x(), cropEnd.x());
            const int maxX = qMax(cropStart.x(), cropEnd.x());
            const int minY = qMin(cropStart.y(), cropEnd.y());
            const int maxY = qMax(cropStart.y(), cropEnd.y());
            // An edge counts only alongside the band, give or take the margin, and not along its
            // endless extension.
            const bool inY = minY - t < iy && iy < maxY + t;
            const bool inX = minX - t < ix && ix < maxX + t;
            hitStartX = cropStart.x() - t < ix && ix < cropStart.x() + t && inY;
            hitEndX = cropEnd.x() - t < ix && ix < cropEnd.x() + t && inY;
            hitStartY = cropStart.y() - t < iy && iy < cropStart.y() + t && inX;
            hitEndY = cropEnd.y() - t < iy && iy < cropEnd.y() + t && inX;
            hitInside = !hitStartX && !hitEndX && !hitStartY && !hitEndY && minX < ix && ix < maxX
                        && minY < iy && iy < maxY;
        }
        if (hitStartX || hitEndX)
            setCursor(Qt::SizeHorCursor);
        else if (hitStartY || hitEndY)
            setCursor(Qt::SizeVerCursor);
        else if (hitInside)
            setCursor(Qt::OpenHandCursor);
        else
            setCursor(Qt::ArrowCursor);
    }
    QWidget::mouseMoveEvent(event);
}

// Draws the preview, band and frame, and also refreshes the size label, so other methods need only
// call update() after a change.
void CImgAdj::paintEvent(QPaintEvent *)
{
    try {
        QPainter painter(this);
        if (settings && settings->theme)
            settings->theme->paintBackground(&painter, this, 1, false);
        const int W = width() - 20;
        const int H = height() - 230;
        painter.fillRect(QRect(10, 30, W, H), QColor(230, 230, 230));
        int dx, dy;
        // Scaled from the full-size dimensions, not the preview's, so the band's coordinates fit
        // the stretched preview.
        const double s = fitScale(adjusted.width, adjusted.height, W - 2, H - 2, &dx, &dy);
        if (!adjustedPreview.isEmpty()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.drawImage(QRectF(11 + dx, 31 + dy, adjusted.width * s, adjusted.height * s),
                              wrap(adjustedPreview));
        }
        if (cropStart.x() >= 0 && cropEnd.x() >= 0) {
            painter.setPen(QPen(QColor(30, 250, 100), 1));
            painter.setBrush(Qt::NoBrush);
            // Width and height may be negative for a band drawn backwards; the label below shows
            // them without sign.
            painter.drawRect(int(s * cropStart.x() + 11 + dx), int(s * cropStart.y() + 31 + dy),
                             int(s * (cropEnd.x() - cropStart.x())),
                             int(s * (cropEnd.y() - cropStart.y())));
            sizeLabel->setText(QStringLiteral("Size: ")
                               + QString::number(std::abs(cropStart.x() - cropEnd.x()))
                               + QLatin1Char('x')
                               + QString::number(std::abs(cropStart.y() - cropEnd.y())));
        } else {
            const CTranslationTable *table = settings ? settings->translations : nullptr;
            sizeLabel->setText(translate(table, QStringLiteral("Size")) + QStringLiteral(": ")
                               + QString::number(adjusted.width) + QLatin1Char('x')
                               + QString::number(adjusted.height));
        }
        painter.setPen(QPen(QColor(50, 50, 50), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(10, 30, W, H));
    } catch (const std::bad_alloc &) {
        showError(20);
        OnCancel();
    }
}

// The controls hang from the bottom edge. The picture frame ends at h - 200 and the list starts at
// h - 190, so moving them also means changing the 230 in paintEvent and the 232 in imageScale.
void CImgAdj::resizeEvent(QResizeEvent *event)
{
    dialogResizeHook(this, event);
    const int w = width();
    const int h = height();
    pageList->setGeometry(10, h - 190, 280, 150);
    pageStack->setGeometry(305, h - 185, w - 320, 140);
    okButton->setGeometry(320, h - 30, 70, 22);
    cancelButton->setGeometry(400, h - 30, 70, 22);
}
