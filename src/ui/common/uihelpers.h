#pragma once

#include <QFont>
#include <QMap>
#include <QPointF>
#include <QSize>
#include <QString>

class QColor;
class QResizeEvent;
class QWidget;

// Small operations shared by the dialogs, panels and painting code of every window.

// Moves a window so that it lies inside the available area of its screen; a null window is
// ignored.
void fitWindowToScreen(QWidget *window);

// Centres a window of the given size over `over` (over the desktop when it is null); a
// coordinate that would be negative becomes 0.
void centreWindowOver(QWidget *window, const QWidget *over, const QSize &size);

// Gives one of Qt's own file choosers room to be read: at least 720 x 420, the dates of its
// detail view whole, and its side bar as wide as its longest place name (up to a third of the
// chooser). Choosers without widgets of their own (a desktop's) are left alone.
void fitFileChooser(QWidget *chooser);

// Asks for a folder (folders only, links not resolved); the answer with "/" separators and a
// trailing "/", or empty when the chooser was cancelled.
QString chooseFolderWithSlash(QWidget *parent, const QString &caption, const QString &start);

// Hooks that every dialog window constructor and every dialog content resize handler call.
void setupDialogWindow(QWidget *window);
void dialogResizeHook(QWidget *widget, QResizeEvent *event);

// Gives a dialog window its title and a fixed size, with a title bar that has only a close
// button.
void setFixedDialogFrame(QWidget *window, const QString &title, int width, int height);

// Style-sheet declarations for a font and colour, sizes multiplied by scale. A font without
// family, or without a size, is drawn in Arial at 12 (the field style's standard font).
QString fontToCss(const QFont &font, const QColor &colour, double scale);
// The font a field style option holds (QFont::toString text); a font without family when the
// text is empty or unreadable, which fontToCss then draws in the standard font.
QFont styleFont(const QString &text);
// The alignment a field style asks for its title (title true) or its editor.
Qt::Alignment styleAlignment(const QMap<QString, QString> &style, bool title);
// Applies a field style to a field's title label (may be null) and editor.
void applyTitleEditStyle(QWidget *titleLabel,
                         QWidget *editor,
                         const QMap<QString, QString> &style,
                         double scale);

// "font-size: " + 12 × scale + "px;" with up to six significant digits.
QString scaledFontSizeCss(double scale);
// Replaces "font-size: 12px;", "/*FONT_SCALE_12PX*/" and "/*TREE_ITEM_HEIGHT_22PX*/" by the
// sizes of the given scale.
QString scaleStyleSheet(QString css, double scale);

// x to n decimal places (n may be negative); halves go toward positive infinity.
double roundTo(double x, int n);
// The turn from centre→a to centre→b in whole degrees, 0 to 359.
double angleBetween(const QPointF &centre, const QPointF &a, const QPointF &b);
// The scale that fits a w × h picture into a W × H box, with the offsets that centre it.
double fitScale(int w, int h, int W, int H, int *dx, int *dy);
// Each side multiplied by factor and rounded, halves away from zero.
QSize scaledSize(const QSize &size, double factor);
