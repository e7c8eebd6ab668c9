#pragma once

#include "srawimage.h"

#include <QFont>
#include <QList>
#include <QPoint>
#include <QWidget>

class CAppSettings;
class CStorage;
class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;

// The content of the "Edit Image" window: crop with a rubber band, flips and quarter turns,
// brightness and contrast, RGB levels and hue, saturation and lightness with a live preview.
// It works on a full-size pair of rasters (the result) and a preview pair of at most 800 x 800
// pixels that follows the sliders while a handle is dragged.
class CImgAdj : public QWidget
{
    Q_OBJECT
public:
    CImgAdj(QWidget *parent, CStorage *storage, CAppSettings *settings);
    ~CImgAdj() override;

    // Loads the picture to edit; null is ignored.
    void setImage(const QImage *image);
    // A new picture (ARGB32) with its own copy of the adjusted pixels, or null when there are
    // none. The caller owns it; it stays valid after the window is gone.
    void getImage(QImage **image) const;

    int result = -1;
    sRawImage base;
    sRawImage adjusted;
    sRawImage basePreview;
    sRawImage adjustedPreview;
    int mode = -1;
    QPoint cropStart {-1, -1};
    QPoint cropEnd {-1, -1};
    QPoint moveAnchor;
    bool dragging = false;
    bool hitStartX = false;
    bool hitEndX = false;
    bool hitStartY = false;
    bool hitEndY = false;
    bool hitInside = false;
    bool sliderDown = false;
    QFont *rulerFont;
    QListWidget *pageList;
    QStackedWidget *pageStack;
    QLabel *sizeLabel;
    CStorage *storage;
    CAppSettings *settings;

    QSlider *redSlider;
    QSlider *greenSlider;
    QSlider *blueSlider;
    QSlider *hueSlider;
    QSlider *saturationSlider;
    QSlider *lightnessSlider;
    QSlider *brightnessSlider;
    QSlider *contrastSlider;
    QRadioButton *freeRadio;
    QRadioButton *greyRadio;
    QRadioButton *sepiaRadio;
    QCheckBox *colorizeCheck;
    QPushButton *cropButton;
    QPushButton *flipHButton;
    QPushButton *flipVButton;
    QPushButton *rotateCWButton;
    QPushButton *rotateCCWButton;
    QPushButton *okButton;
    QPushButton *cancelButton;

public slots:
    void changePage(QListWidgetItem *current, QListWidgetItem *previous);
    void OnSliderValChanged(int value);
    void OnSliderPressed();
    void OnSliderReleased();
    void OnBut51();
    void OnBut52();
    void OnBut53();
    void OnBut54();
    void OnBut55();
    void OnBut61();
    void OnCancel();
    void OnOk();
    void OnHSVFree();
    void OnHSVGrey();
    void OnHSVSepia();
    void OnRepaint();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QSlider *buildSlider(QWidget *page, const char *name, int labelX, int y, int x);
    void buildRuler(QWidget *page, int x, int y, int width);
    void makePreview();
    void resetSliders();
    void applyAdjustment(bool preview);
    // Runs one flip or turn on both pairs; false when memory ran out.
    bool transform(int operation);
    void transformButton(int operation, int errorCode);
    void showError(int code);
    // The scale and offsets of the shown picture in the image area.
    double imageScale(int *dx, int *dy) const;
    QPoint imagePoint(int px, int py, double s, int dx, int dy) const;
    void closeWindow();

    QList<QSlider *> sliders;
};
