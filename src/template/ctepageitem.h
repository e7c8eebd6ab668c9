#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

class CAppSettings;
class CDataFile;
class CTEPageItemHandle;

// A field box on the template canvas: either the field's name (at its label cell) or a
// picture of the item editor's value editor for the field's type (at its editor cell). The
// editor that owns the canvas handles its mouse work.
class CTEPageItem : public QWidget
{
    Q_OBJECT
public:
    CTEPageItem(QWidget *parent, CAppSettings *settings, CDataFile *dataFile, bool nameBox);
    ~CTEPageItem() override;

    void setType(int type);
    void setSelected(bool on);
    bool isSelected() const { return selected; }
    bool isNameBox() const { return nameBox; }
    // Shows or hides the box with its handles (a drag hides what it carries).
    void setShown(bool on);
    void placeHandles();
    void paintBox(QPainter *painter, bool frame, bool forDrag);

    int type = -1;
    bool nameBox;
    CTEPageItemHandle *handles[8];
    bool selected = false;
    QString title;
    QString key;
    QWidget *sampleEditor = nullptr;
    QImage samplePicture;
    QString editStyle;
    QColor colour;
    Qt::Alignment alignment;
    bool noColour = false;
    CAppSettings *settings;
    CDataFile *dataFile;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void renderSample();
};

// The widget drawn into a transparent 32-bit image of its size, with its children.
QImage renderWidget(QWidget *widget, int type);
// Every pixel of a 32-bit image gets the alpha `alpha`, its colour kept.
void setImageAlpha(QImage &image, int alpha);
