/*
 * Stateless free functions that place and size windows, turn stored style options into style-sheet
 * text, and do small geometry sums. The style helpers form a chain: applyTitleEditStyle reads a
 * font and a colour out of an option map, styleFont parses the font, and fontToCss writes both as
 * declarations. scaleStyleSheet works separately, on literal texts inside a finished sheet. The
 * window helpers change the widget they are given, so the order of their calls into Qt matters.
 */
#include "uihelpers.h"

#include <QHeaderView>
#include <QLayout>
#include <QListView>
#include <QSplitter>
#include <QTreeView>

#include <QColor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

void fitWindowToScreen(QWidget *window)
{
    if (!window)
        return;
    // screenAt gives null when the window's centre lies on no screen, for example after a monitor
    // was unplugged; the screen Qt associates with the window is used then.
    QScreen *screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    int x = window->x();
    int y = window->y();
    const int w = window->width();
    const int h = window->height();
    // QRect::right() is x + width - 1, so on an area 1920 wide starting at 0 a window 800 wide at
    // x 1500 moves to 1919 - 800 = 1119.
    if (x + w > area.right())
        x = area.right() - w;
    if (y + h > area.bottom())
        y = area.bottom() - h;
    // The left and top edges are tested last so that they win: a window larger than the area keeps
    // its top left corner visible and runs over on the right and bottom.
    if (x < area.x())
        x = area.x();
    if (y < area.y())
        y = area.y();
    if (x != window->x() || y != window->y())
        window->move(x, y);
}

void fitFileChooser(QWidget *chooser)
{
    auto *details = chooser ? chooser->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
    if (!details)
        return;
    chooser->resize(chooser->size().expandedTo(QSize(720, 420)));
    // Size, type and date take the room their values need in the window's font (the themes'
    // fonts are wider than the one Qt measures them with); the name takes the rest, so a long
    // file name is shortened only when the window has no more room.
    QHeaderView *header = details->header();
    // The calls below address sections 0 to 3, which must exist. Stretching of the last section is
    // switched off because it would override that section's own resize mode.
    if (header->count() > 3) {
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column <= 3; ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    auto *sidebar = chooser->findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = chooser->findChild<QSplitter *>(QStringLiteral("splitter"));
    if (!sidebar || !splitter || splitter->count() != 2)
        return;
    // The panes' widths are read at the chooser's new size, before it first shows too.
    if (QLayout *layout = chooser->layout())
        layout->activate();
    // The frame is whatever the list spends outside its viewport, so the hinted text width plus
    // the frame and 8 spare pixels fits without clipping.
    const int frame = sidebar->width() - sidebar->viewport()->width();
    const int wanted = qMin(sidebar->sizeHintForColumn(0) + frame + 8, chooser->width() / 3);
    const QList<int> sizes = splitter->sizes();
    // The side bar only ever grows, and the other pane gives up the same amount. With sizes 150
    // and 570 and 210 wanted, the panes become 210 and 510.
    if (sizes.size() == 2 && sizes.at(0) < wanted)
        splitter->setSizes({wanted, sizes.at(0) + sizes.at(1) - wanted});
}

void centreWindowOver(QWidget *window, const QWidget *over, const QSize &size)
{
    if (!window)
        return;
    QRect area;
    if (over) {
        // A window's pos() is already in screen coordinates, while a child's is relative to its
        // parent and has to be mapped.
        area = QRect(over->isWindow() ? over->pos() : over->mapToGlobal(QPoint(0, 0)), over->size());
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    // The size comes from the caller, so the window need not have been resized yet. With neither a
    // widget nor a screen the area is empty, both sums are zero or less for an ordinary size, and
    // the window goes to 0, 0.
    window->move(qMax(0, area.x() + (area.width() - size.width()) / 2),
                 qMax(0, area.y() + (area.height() - size.height()) / 2));
}

QString chooseFolderWithSlash(QWidget *parent, const QString &caption, const QString &start)
{
    QString folder = QFileDialog::getExistingDirectory(parent,
                                                       caption,
                                                       start,
                                                       QFileDialog::ShowDirsOnly
                                                               | QFileDialog::DontResolveSymlinks);
    if (folder.isEmpty())
        return folder;
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A root such as "C:/" already ends with the slash and must not get a second one.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void setupDialogWindow(QWidget *) { }

void setFixedDialogFrame(QWidget *window, const QString &title, int width, int height)
{
    window->setWindowTitle(title);
    window->resize(width, height);
    window->setFixedSize(width, height);
    // CustomizeWindowHint turns off the default title bar buttons, leaving those named here.
    // Changing the flags hides a visible window, so call this before showing it.
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::CustomizeWindowHint);
}

void dialogResizeHook(QWidget *, QResizeEvent *) { }

QString fontToCss(const QFont &font, const QColor &colour, double scale)
{
    QString family = font.family();
    int size;
    // The family is tested first: without one the font's own size is ignored as well, which is how
    // styleFont asks for the standard font.
    if (family.isEmpty()) {
        family = QStringLiteral("Arial");
        size = int(12 * scale);
    } else if (font.pointSizeF() > 0) {
        // A font sized in pixels reports -1 points, hence the next branch. The product is
        // truncated: 9 at scale 1.5 gives 13.
        size = int(font.pointSizeF() * scale);
    } else if (font.pixelSize() > 0) {
        size = int(font.pixelSize() * scale);
    } else {
        size = int(12 * scale);
    }
    // A style sheet with a size below one pixel makes Qt complain for every widget it styles.
    size = qMax(1, size);
    QString css = QStringLiteral("color:") + colour.name() + QStringLiteral("; font-size:")
                  + QString::number(size) + QStringLiteral("px; font-family:") + family
                  + QLatin1Char(';');
    if (font.bold())
        css += QStringLiteral(" font-weight: bold;");
    if (font.italic())
        css += QStringLiteral(" font-style: italic;");
    if (font.underline())
        css += QStringLiteral(" text-decoration: underline;");
    return css;
}

Qt::Alignment styleAlignment(const QMap<QString, QString> &style, bool title)
{
    const QString value = style.value(title ? QStringLiteral("Title/Align")
                                            : QStringLiteral("Edit/Align"));
    if (value == QLatin1String("left"))
        return Qt::AlignLeft;
    if (value == QLatin1String("right"))
        return Qt::AlignRight;
    if (value == QLatin1String("center"))
        return Qt::AlignHCenter;
    // An absent or different value, including other letter case, gives no flags, which the caller
    // can tell from an explicit left.
    return Qt::Alignment();
}

QFont styleFont(const QString &text)
{
    QFont font;
    if (text.isEmpty() || !font.fromString(text)) {
        font = QFont();
        // A default QFont carries the application's family, so it is cleared to mark the font as
        // unset for fontToCss.
        font.setFamily(QString());
    }
    return font;
}

namespace {
QString styleCss(const QMap<QString, QString> &style, const QString &prefix, double scale)
{
    const QFont font = styleFont(style.value(prefix + QStringLiteral("/Font")));
    // A missing or unreadable colour makes an invalid QColor, whose name is written as black,
    // "#000000".
    return fontToCss(font, QColor(style.value(prefix + QStringLiteral("/Color"))), scale);
}
} // namespace

void applyTitleEditStyle(QWidget *titleLabel,
                         QWidget *editor,
                         const QMap<QString, QString> &style,
                         double scale)
{
    // The label's whole sheet is replaced, whereas the editor keeps its own and only has the
    // marker filled in.
    if (titleLabel)
        titleLabel->setStyleSheet(styleCss(style, QStringLiteral("Title"), scale));
    if (!editor)
        return;
    QString sheet = editor->styleSheet();
    if (!sheet.contains(QLatin1String("/*STYLE_MOD*/")))
        return;
    // This uses up the marker, so a second call leaves the editor as it is unless a sheet
    // containing the marker is set again first.
    sheet.replace(QLatin1String("/*STYLE_MOD*/"), styleCss(style, QStringLiteral("Edit"), scale));
    editor->setStyleSheet(sheet);
}

QString scaledFontSizeCss(double scale)
{
    return QStringLiteral("font-size: ") + QString::number(12 * scale, 'g', 6)
           + QStringLiteral("px;");
}

QString scaleStyleSheet(QString css, double scale)
{
    const QString font = scaledFontSizeCss(scale);
    // Only this exact spelling matches; fontToCss writes no space after the colon, so its sizes
    // are not scaled again. Start from the unscaled sheet each time, since the replaced texts are
    // gone afterwards.
    css.replace(QLatin1String("font-size: 12px;"), font);
    css.replace(QLatin1String("/*FONT_SCALE_12PX*/"), font);
    css.replace(QLatin1String("/*TREE_ITEM_HEIGHT_22PX*/"),
                QStringLiteral("height: ") + QString::number(22 * scale, 'g', 6)
                        + QStringLiteral("px;"));
    return css;
}

double roundTo(double x, int n)
{
    // At most one of the two loops runs. For x 1234 and n -2 the factor is 0.01, 12.34 rounds to
    // 12, and the result is 1200.
    double factor = 1.0;
    for (int i = 0; i < n; ++i)
        factor *= 10;
    for (int i = 0; i < -n; ++i)
        factor /= 10;
    return std::floor(x * factor + 0.5) / factor;
}

double angleBetween(const QPointF &centre, const QPointF &a, const QPointF &b)
{
    if (a == centre || b == centre)
        return 0;
    // With x passed first, angles count from the positive y axis towards positive x: around the
    // origin, a turn from (0, 1) to (1, 0) is 90, and the reverse is -90, returned as 270.
    const double angleA = std::atan2(a.x() - centre.x(), a.y() - centre.y());
    const double angleB = std::atan2(b.x() - centre.x(), b.y() - centre.y());
    const double d = (angleB - angleA) * 180 / M_PI;
    int l = int(roundTo(d, 0));
    if (l < 0)
        l += 360;
    return l;
}

double fitScale(int w, int h, int W, int H, int *dx, int *dy)
{
    // An empty picture has nothing to fit; a division by zero would give no usable offsets.
    if (w <= 0 || h <= 0) {
        *dx = 0;
        *dy = 0;
        return 1.0;
    }
    // The smaller ratio wins so that both sides fit. A 200 x 100 picture in a 300 x 300 box has
    // ratios 1.5 and 3, giving scale 1.5, dx 0 and dy (300 - 150) / 2 = 75.
    const double sx = double(W) / w;
    const double sy = double(H) / h;
    const double s = sx < sy ? sx : sy;
    *dx = int((W - w * s) / 2);
    *dy = int((H - h * s) / 2);
    return s;
}

QSize scaledSize(const QSize &size, double factor)
{
    // The sides are rounded separately, so the proportions can shift slightly: 5 x 4 at 0.5
    // becomes 3 x 2.
    return QSize(int(std::round(size.width() * factor)), int(std::round(size.height() * factor)));
}
