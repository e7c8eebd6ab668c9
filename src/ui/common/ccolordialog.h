#pragma once

#include "background.h"
#include "ctranslate.h"

#include <QDialog>
#include <QList>

class CAppSettings;
class CModLabel;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The colour chooser. In colour-only mode it picks one colour; in background mode it edits a
// background record: a colour plus an optional picture drawn at 1:1 or fitted. The result is
// `ground`; its mode is -1 unless the user pressed OK.
class CColorDialog : public QDialog
{
    Q_OBJECT
public:
    CColorDialog(CAppSettings *settings, bool colorOnly, QWidget *parent = nullptr);
    ~CColorDialog() override;

    // A loaded picture limited to 1024 × 1024 and enlarged to at least 8 × 8, aspect kept.
    static QImage fitLoadedImage(const QImage &image);

    background ground;
    QString imageFolder;
    const CTranslationTable *translations;
    CAppSettings *settings;
    bool colorOnly;
    QList<CModLabel *> swatches;
    CModLabel *spectrumLabel;
    CModLabel *valueStrip;
    QLabel *colorPreview;
    QImage *spectrumImage;
    QImage *arrowImage;
    QImage *crossImage;
    QLabel *hueCaption;
    QLabel *satCaption;
    QLabel *valCaption;
    QLabel *redCaption;
    QLabel *greenCaption;
    QLabel *blueCaption;
    QSpinBox *hueSpin;
    QSpinBox *satSpin;
    QSpinBox *valSpin;
    QSpinBox *redSpin;
    QSpinBox *greenSpin;
    QSpinBox *blueSpin;
    QLabel *imageLabel;
    QLabel *previewCaption;
    QCheckBox *addImageCheck;
    QPushButton *openImageButton;
    QRadioButton *oneToOneRadio;
    QRadioButton *fitSizeRadio;
    int hue = 179;
    int sat = 127;
    int val = 127;
    double hueStep = 360.0 / 190;
    double svStep = 256.0 / 187;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    void slotSetColor(const QColor &colour);
    void slotSetGround(const background &record);
    void slotUpdate();
    void alotSetHue(int value);
    void slotSetSat(int value);
    void slotSetVal(int value);
    void done(int code) override;

private slots:
    void slotClickSpector(QPoint position);
    void slotClickSpectorLine(QPoint position);
    void slotSelBasicColor(QColor &colour);
    void slotStRGB();
    void slotStHSV();
    void slotAddImage(bool on);
    void slotLoadImage();
    void slotSetImage();
    void slotOk();
    void slotCancel();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString caption(const char *text) const;
    void connectControls();
    void disconnectControls();
    void drawPickers();
    void buildPictures();

    bool closedByButton = false;
};
