#include "ccolordialog.h"

#include "cappsettings.h"
#include "cinfodlgwin.h"
#include "cmodlabel.h"
#include "cpicturelimit.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

const char *const kFrame = "border-width: 1px; border-style: solid; border-color: #000000;";

// Basic colours by row and column.
const int kBasic[6][8][3] = {
        {{255, 128, 128},
         {255, 255, 128},
         {128, 255, 128},
         {0, 255, 128},
         {128, 255, 255},
         {0, 128, 255},
         {255, 128, 192},
         {255, 128, 255}},
        {{255, 0, 0},
         {255, 255, 0},
         {128, 255, 0},
         {0, 255, 64},
         {0, 255, 255},
         {0, 128, 192},
         {128, 128, 192},
         {255, 0, 255}},
        {{128, 64, 64},
         {255, 128, 64},
         {0, 255, 0},
         {0, 128, 128},
         {0, 64, 128},
         {128, 128, 255},
         {128, 0, 64},
         {255, 0, 128}},
        {{128, 0, 0},
         {255, 128, 0},
         {0, 128, 0},
         {0, 128, 64},
         {0, 0, 255},
         {0, 0, 160},
         {128, 0, 128},
         {128, 0, 255}},
        {{64, 0, 0},
         {128, 64, 0},
         {0, 64, 0},
         {0, 64, 64},
         {0, 0, 128},
         {0, 0, 64},
         {64, 0, 64},
         {64, 0, 128}},
        {{0, 0, 0},
         {128, 128, 0},
         {128, 128, 64},
         {128, 128, 128},
         {64, 128, 128},
         {192, 192, 192},
         {64, 0, 64},
         {255, 255, 255}},
};

QSpinBox *makeSpin(QWidget *parent, int x, int y, int maximum)
{
    auto *spin = new QSpinBox(parent);
    spin->setGeometry(x, y, 57, 25);
    spin->setRange(0, maximum);
    return spin;
}

} // namespace

CColorDialog::CColorDialog(CAppSettings *settings, bool colorOnly, QWidget *parent)
    : QDialog(parent, Qt::Tool)
    , translations(settings ? settings->translations : nullptr)
    , settings(settings)
    , colorOnly(colorOnly)
{
    // Closing the window without OK must never read as a choice.
    ground.mode = background::Cancelled;

    setWindowTitle(caption(colorOnly ? "Select Color" : "Background"));
    setFixedSize(465, 325);
    // The fixed places below leave room for text of the 12 pixels that the style sheets of the
    // other windows use, whatever the desktop's font size.
    QFont text = font();
    text.setPixelSize(12);
    setFont(text);

    auto *basicCaption = new QLabel(caption("Basic colors"), this);
    basicCaption->setGeometry(10, 2, 160, 20);
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 6; ++r) {
            const int *rgb = kBasic[r][c];
            auto *swatch = new CModLabel(this);
            swatch->setGeometry(9 + 26 * c, 25 + 22 * r, 19, 16);
            swatch->color = qRgb(rgb[0], rgb[1], rgb[2]);
            swatch->setStyleSheet(QStringLiteral("background-color : rgb(%1, %2, %3); ")
                                          .arg(rgb[0])
                                          .arg(rgb[1])
                                          .arg(rgb[2])
                                  + QLatin1String(kFrame));
            connect(swatch,
                    QOverload<QColor &>::of(&CModLabel::signalClick),
                    this,
                    &CColorDialog::slotSelBasicColor);
            swatches.append(swatch);
        }
    }

    spectrumLabel = new CModLabel(this);
    spectrumLabel->setGeometry(229, 8, 190, 187);
    valueStrip = new CModLabel(this);
    valueStrip->setGeometry(435, 8, 22, 187);
    colorPreview = new QLabel(this);
    colorPreview->setGeometry(229, 202, 28, 83);
    colorPreview->setStyleSheet(QLatin1String(kFrame));

    auto makeCaption = [this](const QString &text, int x, int y) {
        auto *label = new QLabel(text, this);
        label->setGeometry(x, y, 50, 25);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The captions share their fixed 50 pixels with the neighbouring spin box.
        QFont font = label->font();
        font.setPixelSize(11);
        label->setFont(font);
        return label;
    };
    hueCaption = makeCaption(caption("Hue") + QLatin1Char(':'), 240, 207);
    satCaption = makeCaption(caption("Sat") + QLatin1Char(':'), 240, 237);
    valCaption = makeCaption(caption("Val") + QLatin1Char(':'), 240, 269);
    redCaption = makeCaption(caption("Red:"), 347, 207);
    greenCaption = makeCaption(caption("Green:"), 347, 237);
    blueCaption = makeCaption(caption("Blue:"), 347, 269);
    hueSpin = makeSpin(this, 295, 202, 359);
    satSpin = makeSpin(this, 295, 232, 255);
    valSpin = makeSpin(this, 295, 262, 255);
    redSpin = makeSpin(this, 402, 202, 255);
    greenSpin = makeSpin(this, 402, 232, 255);
    blueSpin = makeSpin(this, 402, 262, 255);
    for (QLabel *label : {redCaption, greenCaption, blueCaption})
        label->raise();

    previewCaption = new QLabel(caption("Preview"), this);
    previewCaption->setGeometry(10, 160, 100, 110);
    previewCaption->setAlignment(Qt::AlignCenter);
    imageLabel = new QLabel(this);
    imageLabel->setGeometry(10, 160, 100, 110);
    imageLabel->setStyleSheet(QLatin1String(kFrame));
    addImageCheck = new QCheckBox(caption("Add Image"), this);
    addImageCheck->setGeometry(120, 170, 110, 20);
    openImageButton = new QPushButton(caption("Open Image"), this);
    openImageButton->setGeometry(120, 195, 100, 21);
    oneToOneRadio = new QRadioButton(caption("1:1"), this);
    oneToOneRadio->setGeometry(120, 223, 110, 20);
    fitSizeRadio = new QRadioButton(caption("Fit Size"), this);
    fitSizeRadio->setGeometry(120, 248, 110, 20);
    fitSizeRadio->setChecked(true);
    slotAddImage(false);

    okButton = new QPushButton(caption("OK"), this);
    okButton->setGeometry(290, 295, 74, 21);
    cancelButton = new QPushButton(caption("Cancel"), this);
    cancelButton->setGeometry(374, 295, 74, 21);

    connect(addImageCheck, &QCheckBox::clicked, this, &CColorDialog::slotAddImage);
    connect(openImageButton, &QPushButton::clicked, this, &CColorDialog::slotLoadImage);
    connect(oneToOneRadio, &QRadioButton::clicked, this, &CColorDialog::slotSetImage);
    connect(fitSizeRadio, &QRadioButton::clicked, this, &CColorDialog::slotSetImage);
    connect(okButton, &QPushButton::clicked, this, &CColorDialog::slotOk);
    connect(cancelButton, &QPushButton::clicked, this, &CColorDialog::slotCancel);

    buildPictures();
    if (colorOnly) {
        for (QWidget *w : std::initializer_list<QWidget *> {addImageCheck,
                                                            previewCaption,
                                                            imageLabel,
                                                            openImageButton,
                                                            oneToOneRadio,
                                                            fitSizeRadio})
            w->hide();
    }
    slotUpdate();
}

CColorDialog::~CColorDialog()
{
    delete spectrumImage;
    delete arrowImage;
    delete crossImage;
}

QString CColorDialog::caption(const char *text) const
{
    return translate(translations, QString::fromUtf8(text));
}

void CColorDialog::buildPictures()
{
    arrowImage = new QImage(10, 20, QImage::Format_ARGB32);
    arrowImage->fill(qRgba(0, 0, 0, 0));
    for (int x = 0; x < 10; ++x) {
        const int d = 10 - x;
        for (int y = 0; y < 20; ++y) {
            if (d < y && y < 20 - d)
                arrowImage->setPixel(x, y, qRgba(0, 0, 0, 255));
        }
    }

    crossImage = new QImage(19, 19, QImage::Format_ARGB32);
    crossImage->fill(qRgba(0, 0, 0, 0));
    for (int x = 0; x < 19; ++x) {
        for (int y = 0; y < 19; ++y) {
            const bool onBar = (x >= 8 && x <= 10) || (y >= 8 && y <= 10);
            const bool inHole = x >= 5 && x <= 13 && y >= 5 && y <= 13;
            if (onBar && !inHole)
                crossImage->setPixel(x, y, qRgba(0, 0, 0, 255));
        }
    }

    spectrumImage = new QImage(spectrumLabel->size(), QImage::Format_RGB32);
    spectrumImage->fill(Qt::white);
    for (int h = 0; h < 360; ++h) {
        for (int s = 0; s < 256; ++s) {
            const QColor colour = QColor::fromHsv(h, 255 - s, int(255 - s / 2.0), 255);
            spectrumImage->setPixel(int(h / hueStep), int(s / svStep), colour.rgb());
        }
    }
}

void CColorDialog::drawPickers()
{
    QPixmap spectrum(spectrumLabel->size());
    {
        QPainter painter(&spectrum);
        painter.drawImage(0, 0, *spectrumImage);
        painter.drawImage(int(hue / hueStep - 9), int((255 - sat) / svStep - 9), *crossImage);
    }

    QImage strip(valueStrip->size(), QImage::Format_ARGB32);
    strip.fill(qRgba(0, 0, 0, 0));
    {
        QPainter painter(&strip);
        painter.drawImage(12, int((255 - val) / svStep - 10), *arrowImage);
        for (int v = 0; v <= 255; ++v) {
            painter.setPen(QColor::fromHsv(hue, sat, 255 - v));
            const int row = int(v / svStep);
            painter.drawLine(0, row, 10, row);
        }
    }

    QPixmap preview(colorPreview->size());
    preview.fill(QColor::fromHsv(hue, sat, val));

    spectrumLabel->setPixmap(spectrum);
    valueStrip->setPixmap(QPixmap::fromImage(strip));
    colorPreview->setPixmap(preview);
}

void CColorDialog::connectControls()
{
    connect(spectrumLabel,
            QOverload<QPoint>::of(&CModLabel::signalClick),
            this,
            &CColorDialog::slotClickSpector);
    connect(valueStrip,
            QOverload<QPoint>::of(&CModLabel::signalClick),
            this,
            &CColorDialog::slotClickSpectorLine);
    for (QSpinBox *spin : {hueSpin, satSpin, valSpin})
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &CColorDialog::slotStHSV);
    for (QSpinBox *spin : {redSpin, greenSpin, blueSpin})
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &CColorDialog::slotStRGB);
}

void CColorDialog::disconnectControls()
{
    disconnect(spectrumLabel,
               QOverload<QPoint>::of(&CModLabel::signalClick),
               this,
               &CColorDialog::slotClickSpector);
    disconnect(valueStrip,
               QOverload<QPoint>::of(&CModLabel::signalClick),
               this,
               &CColorDialog::slotClickSpectorLine);
    for (QSpinBox *spin : {hueSpin, satSpin, valSpin})
        disconnect(spin,
                   QOverload<int>::of(&QSpinBox::valueChanged),
                   this,
                   &CColorDialog::slotStHSV);
    for (QSpinBox *spin : {redSpin, greenSpin, blueSpin})
        disconnect(spin,
                   QOverload<int>::of(&QSpinBox::valueChanged),
                   this,
                   &CColorDialog::slotStRGB);
}

void CColorDialog::slotSetColor(const QColor &colour)
{
    hue = colour.hsvHue();
    sat = colour.hsvSaturation();
    val = colour.value();
    drawPickers();
}

void CColorDialog::slotUpdate()
{
    disconnectControls();
    const QColor colour = QColor::fromHsv(hue, sat, val);
    hueSpin->setValue(colour.hsvHue());
    satSpin->setValue(colour.hsvSaturation());
    valSpin->setValue(colour.value());
    redSpin->setValue(colour.red());
    greenSpin->setValue(colour.green());
    blueSpin->setValue(colour.blue());
    connectControls();
    drawPickers();
}

void CColorDialog::alotSetHue(int value)
{
    hue = qBound(0, value, 359);
    slotUpdate();
}

void CColorDialog::slotSetSat(int value)
{
    sat = qBound(0, value, 255);
    slotUpdate();
}

void CColorDialog::slotSetVal(int value)
{
    val = qBound(0, value, 255);
    slotUpdate();
}

void CColorDialog::slotClickSpector(QPoint position)
{
    alotSetHue(int(position.x() * hueStep));
    slotSetSat(int(255 - position.y() * svStep));
}

void CColorDialog::slotClickSpectorLine(QPoint position)
{
    slotSetVal(int(255 - position.y() * svStep));
}

void CColorDialog::slotSelBasicColor(QColor &colour)
{
    hue = colour.hsvHue();
    sat = colour.hsvSaturation();
    val = colour.value();
    slotUpdate();
}

void CColorDialog::slotStRGB()
{
    slotSetColor(QColor(redSpin->value(), greenSpin->value(), blueSpin->value(), 255));
    disconnectControls();
    const QColor colour = QColor::fromHsv(hue, sat, val);
    hueSpin->setValue(colour.hsvHue());
    satSpin->setValue(colour.hsvSaturation());
    valSpin->setValue(colour.value());
    connectControls();
    drawPickers();
}

void CColorDialog::slotStHSV()
{
    slotSetColor(QColor::fromHsv(hueSpin->value(), satSpin->value(), valSpin->value()));
    disconnectControls();
    const QColor colour = QColor::fromHsv(hue, sat, val);
    redSpin->setValue(colour.red());
    greenSpin->setValue(colour.green());
    blueSpin->setValue(colour.blue());
    connectControls();
    drawPickers();
}

void CColorDialog::slotAddImage(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *> {previewCaption,
                                                        imageLabel,
                                                        openImageButton,
                                                        oneToOneRadio,
                                                        fitSizeRadio})
        w->setEnabled(on);
}

QImage CColorDialog::fitLoadedImage(const QImage &image)
{
    if (image.isNull())
        return image;
    if (image.width() > 1024 || image.height() > 1024)
        return image.scaled(1024, 1024, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.width() < 8 || image.height() < 8)
        return image.scaled(8, 8, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

void CColorDialog::slotLoadImage()
{
    const QString file = QFileDialog::getOpenFileName(
            this,
            caption("Open File"),
            imageFolder,
            caption("Image Files (*.png *.jpg *.jpeg *.tiff *.tif *.bmp)"));
    if (file.isEmpty())
        return;
    ground.image = fitLoadedImage(CPictureLimit::readFile(file));
    slotSetImage();
}

void CColorDialog::slotSetImage()
{
    if (ground.image.isNull())
        return;
    if (oneToOneRadio->isChecked())
        imageLabel->setPixmap(QPixmap::fromImage(ground.image));
    else if (fitSizeRadio->isChecked())
        imageLabel->setPixmap(QPixmap::fromImage(ground.image.scaled(imageLabel->size(),
                                                                     Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation)));
}

void CColorDialog::slotSetGround(const background &record)
{
    ground = record;
    slotSetColor(ground.color);
    if (!ground.image.isNull()) {
        const int mode = ground.mode;
        if (mode == 1 || mode == 2) {
            addImageCheck->setChecked(true);
            slotAddImage(true);
        }
        if (mode == 1 || mode == 3)
            oneToOneRadio->setChecked(true);
        else if (mode == 2 || mode == 4)
            fitSizeRadio->setChecked(true);
        slotSetImage();
    }
    slotUpdate();
}

void CColorDialog::slotOk()
{
    ground.mode = 0;
    ground.color = QColor::fromHsv(hue, sat, val, 255);
    const bool withImage = addImageCheck->isChecked();
    if (withImage && ground.image.isNull()) {
        CInfoDlgWin::message(caption("Warning"), caption("Image not selected"), settings, this);
        return;
    }
    const bool oneToOne = oneToOneRadio->isChecked();
    ground.mode = withImage ? (oneToOne ? 1 : 2) : (oneToOne ? 3 : 4);
    closedByButton = true;
    close();
}

void CColorDialog::slotCancel()
{
    ground.mode = background::Cancelled;
    closedByButton = true;
    close();
}

void CColorDialog::done(int code)
{
    // The title bar and Escape end the dialog without OK or Cancel: that is a cancel.
    if (!closedByButton)
        ground.mode = background::Cancelled;
    QDialog::done(code);
}

void CColorDialog::paintEvent(QPaintEvent *) { }
