// Paints the program's pictures into a folder at build time: the theme pictures, the button and
// menu icons and the program icon. Icons are symbols (see LICENSE-adwaita.txt) or our own
// drawing on coloured tiles; the program icon is the desktop icon of linux/icons; everything
// else is drawn here.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// main sets this once before any painting; save() puts it in front of every picture name.
QString outFolder;
// Pictures that cannot be written and symbols that cannot be loaded are counted here. Painting
// goes on regardless, and main returns 1 at the end if the count is not 0.
int failures = 0;

// The ending of the name selects the file format, so the same call writes PNG and JPEG. The name
// may contain a folder, as in menuicons/about.png, which is created when needed.
void save(const QImage &image, const QString &name)
{
    const QString path = outFolder + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++failures;
    }
}

QImage canvas(int w, int h)
{
    // The transparent fill is needed because a new QImage has undefined pixels, and most pictures
    // leave their corners or background unpainted. The premultiplied format is the one QPainter
    // blends fastest with an alpha channel.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A symbol from the resource file in one colour.
QImage symbol(const QString &name, int size, const QColor &colour)
{
    QImage image = canvas(size, size);
    QSvgRenderer renderer(QStringLiteral(":/artwork/") + name + QStringLiteral("-symbolic.svg"));
    // A missing symbol is counted and gives an empty picture of the right size, so callers can go
    // on drawing without a test of their own.
    if (!renderer.isValid()) {
        std::fprintf(stderr, "missing symbol %s\n", qPrintable(name));
        ++failures;
        return image;
    }
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, size, size));
    // SourceIn keeps the alpha of what is already painted and replaces its colour, so a half
    // covered edge pixel becomes the wanted colour at half strength. It must be set after the
    // symbol is rendered, for it recolours only what is there.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    return image;
}

// A rounded tile in a colour with a white symbol; hover tiles are lighter.
QImage tile(const QString &symbolName, int w, int h, const QColor &colour, bool hover = false)
{
    QImage image = canvas(w, h);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = hover ? colour.lighter(130) : colour;
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, base.lighter(125));
    gradient.setColorAt(1, base.darker(115));
    // Radius and rim follow the shorter side: a 96 x 48 tile gets a radius of 9.6 and a rim of 2.
    // The division for the rim is in whole numbers and gives 0 for 16 pixels, which qMax raises to
    // 1.
    const qreal radius = qMin(w, h) / 5.0;
    painter.setPen(QPen(base.darker(160), qMax(1, qMin(w, h) / 24)));
    painter.setBrush(gradient);
    // The half pixel offset puts the middle of a one pixel line in the middle of a pixel. At whole
    // coordinates antialiasing would spread it over two pale rows. The other outlines here use the
    // same offset.
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), radius, radius);
    // The symbol takes 62 percent of the shorter side, rounded down, and is centred. A 32 x 32
    // tile gets 19 pixels at offset 6; a 96 x 48 tile gets 29 pixels at 33, 9.
    const int s = qMin(w, h) * 62 / 100;
    painter.drawImage((w - s) / 2, (h - s) / 2, symbol(symbolName, s, Qt::white));
    return image;
}

// Like tile(), but with text in place of a symbol, and with a flat colour and a rim that stays one
// pixel wide at every size.
QImage textTile(const QString &text, int size, const QColor &colour)
{
    QImage image = canvas(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour.darker(160), 1));
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Texts of three or more characters get a smaller font so that they fit. At size 32 that is 9
    // pixels, against 16 for one or two characters. The count is in QString characters, not in the
    // bytes of the source text.
    font.setPixelSize(size * (text.size() > 2 ? 30 : 50) / 100);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// Everything here is driven by tables: a new icon needs one more row, and its symbol must exist in
// the resource file, or symbol() counts a failure.
void paintIcons()
{
    struct Icon
    {
        // The path is relative to the output folder and includes the subfolder, if there is one.
        const char *file;
        // The bare symbol name; symbol() adds the resource folder in front and the "-symbolic.svg"
        // ending.
        const char *symbol;
        int w, h;
        QRgb colour;
        // Makes the tile colour 30 percent lighter, for the picture shown under the pointer. Such
        // a row otherwise repeats the symbol and size of its plain partner.
        bool hover;
    };
    // One set of colours serves the tiles, the small buttons and the text tiles, so a change here
    // recolours them all.
    const QRgb blue = qRgb(60, 110, 170), green = qRgb(70, 140, 60), red = qRgb(180, 60, 50),
               grey = qRgb(110, 110, 110), gold = qRgb(190, 150, 40), violet = qRgb(120, 80, 160),
               teal = qRgb(40, 130, 140);
    // Several rows share a symbol and differ in colour, size or hover, for example edit-find in
    // green for shon.png and in grey for shoff.png. The file names must stay unique, since a later
    // row would overwrite the picture of an earlier one.
    const Icon icons[] = {
            {"menuicons/about.png", "help-about", 32, 32, blue, false},
            {"menuicons/authors.png", "avatar-default", 32, 32, violet, false},
            {"menuicons/backup-mgr.png", "drive-harddisk", 32, 32, teal, false},
            {"menuicons/backup.png", "document-save-as", 20, 20, teal, false},
            {"menuicons/bug-report.png", "dialog-warning", 32, 32, red, false},
            {"menuicons/contact.png", "mail-send", 32, 32, blue, false},
            {"menuicons/currency.png", "accessories-calculator", 32, 32, gold, false},
            {"menuicons/dbsettings.png", "document-properties", 32, 32, grey, false},
            {"menuicons/def-value.png", "edit-select-all", 32, 32, grey, false},
            {"menuicons/details.png", "view-paged", 32, 32, blue, false},
            {"menuicons/export.png", "send-to", 32, 32, green, false},
            {"menuicons/files.png", "folder", 32, 32, gold, false},
            {"menuicons/import.png", "document-open", 32, 32, green, false},
            {"menuicons/layout.png", "view-dual", 32, 32, blue, false},
            {"menuicons/list.png", "view-list", 32, 32, blue, false},
            {"menuicons/manager.png", "view-grid", 32, 32, violet, false},
            {"menuicons/new.png", "document-new", 32, 32, green, false},
            {"menuicons/open-s.png", "document-open", 32, 32, grey, false},
            {"menuicons/open-s-h.png", "document-open", 32, 32, blue, true},
            {"menuicons/open.png", "document-open", 32, 32, blue, false},
            {"menuicons/passw.png", "dialog-password", 32, 32, gold, false},
            {"menuicons/refresh.png", "view-refresh", 32, 32, green, false},
            {"menuicons/report.png", "document-print-preview", 32, 32, blue, false},
            {"menuicons/request.png", "mail-message-new", 32, 32, blue, false},
            {"menuicons/save-s.png", "document-save", 32, 32, grey, false},
            {"menuicons/save-s-h.png", "document-save", 32, 32, blue, true},
            {"menuicons/save.png", "document-save", 32, 32, blue, false},
            {"menuicons/scale.png", "zoom-fit-best", 32, 32, grey, false},
            {"menuicons/settings.png", "preferences-system", 32, 32, grey, false},
            {"menuicons/statistics.png", "x-office-spreadsheet", 32, 32, green, false},
            {"menuicons/style.png", "preferences-desktop-appearance", 32, 32, violet, false},
            {"menuicons/templ-edit.png", "document-edit", 32, 32, gold, false},
            {"menuicons/thumbnail.png", "view-app-grid", 32, 32, blue, false},
            {"menuicons/uguide.png", "help-contents", 32, 32, blue, false},
            {"add.png", "list-add", 32, 32, green, false},
            {"wadd.png", "web-browser", 32, 32, green, false},
            {"delete.png", "edit-delete", 32, 32, red, false},
            {"manager.png", "view-grid", 32, 32, violet, false},
            {"filter.png", "edit-find", 32, 32, blue, false},
            {"new-db.png", "document-new", 48, 48, green, false},
            {"new-gen.png", "applications-engineering", 48, 48, gold, false},
            {"new-web.png", "web-browser", 48, 48, blue, false},
            {"od-new.png", "document-new", 64, 64, green, false},
            {"od-newh.png", "document-new", 64, 64, green, true},
            {"od-add.png", "folder-new", 64, 64, gold, false},
            {"od-addh.png", "folder-new", 64, 64, gold, true},
            {"od-backup.png", "drive-harddisk", 64, 64, teal, false},
            {"od-backuph.png", "drive-harddisk", 64, 64, teal, true},
            {"od-help.png", "help-contents", 64, 64, blue, false},
            {"od-helph.png", "help-contents", 64, 64, blue, true},
            {"od-open.png", "document-open", 64, 64, blue, false},
            {"od-openh.png", "document-open", 64, 64, blue, true},
            {"od-remove.png", "edit-delete", 64, 64, red, false},
            {"od-removeh.png", "edit-delete", 64, 64, red, true},
            {"badd.png", "list-add", 24, 24, green, false},
            {"bbound.png", "view-fullscreen", 24, 24, grey, false},
            {"bbringback.png", "go-bottom", 24, 24, grey, false},
            {"bbringfront.png", "go-top", 24, 24, grey, false},
            {"bcopy.png", "edit-copy", 24, 24, blue, false},
            {"bdelete.png", "edit-delete", 24, 24, red, false},
            {"bedit.png", "document-edit", 24, 24, gold, false},
            {"bgrid.png", "view-grid", 24, 24, grey, false},
            {"bnew.png", "document-new", 24, 24, green, false},
            {"bpdf.png", "x-office-document", 24, 24, red, false},
            {"bprint.png", "document-print", 24, 24, blue, false},
            {"bprinter.png", "printer", 24, 24, blue, false},
            {"bprops.png", "document-properties", 24, 24, grey, false},
            {"bsnap.png", "view-pin", 24, 24, grey, false},
            {"bwback.png", "edit-undo", 24, 24, grey, false},
            {"bzoomi.png", "zoom-in", 24, 24, grey, false},
            {"bzoomn.png", "zoom-original", 24, 24, grey, false},
            {"bzoomo.png", "zoom-out", 24, 24, grey, false},
            {"camcapt.png", "camera-photo", 24, 24, blue, false},
            {"camoff.png", "camera-disabled", 24, 24, red, false},
            {"camon.png", "camera-web", 24, 24, green, false},
            {"collapse.png", "go-up", 16, 16, grey, false},
            {"expand.png", "go-down", 16, 16, grey, false},
            {"grp1.png", "x-office-document", 96, 48, blue, false},
            {"grp2.png", "document-properties", 96, 48, green, false},
            {"grp3.png", "list-add", 96, 48, gold, false},
            {"grp4.png", "image-x-generic", 96, 48, violet, false},
            {"grp5.png", "emblem-favorite", 96, 48, red, false},
            {"iad1.png", "display-brightness", 24, 24, gold, false},
            {"iad2.png", "object-rotate-right", 24, 24, blue, false},
            {"iad3.png", "preferences-desktop-appearance", 24, 24, red, false},
            {"iad4.png", "color-select", 24, 24, violet, false},
            {"iad5.png", "edit-cut", 24, 24, teal, false},
            {"rep-adv.png", "document-print-preview", 48, 48, blue, false},
            {"rep-html.png", "web-browser", 48, 48, teal, false},
            {"rep-pdf-full.png", "x-office-document", 48, 48, red, false},
            {"rep-pdf.png", "x-office-document", 48, 48, gold, false},
            {"rep-wiz-card.png", "view-app-grid", 48, 48, violet, false},
            {"rep-wiz-list.png", "view-list-bullet", 48, 48, green, false},
            {"thumb.png", "image-x-generic", 64, 64, grey, false},
            {"shon.png", "edit-find", 24, 24, green, false},
            {"shoff.png", "edit-find", 24, 24, grey, false},
            {"tagson.png", "bookmark-new", 24, 24, green, false},
            {"tags.png", "user-bookmarks", 24, 24, grey, false},
            {"rszbut.png", "zoom-fit-best", 16, 16, grey, false},
            {"text-bold.png", "format-text-bold", 24, 24, grey, false},
            {"text-italic.png", "format-text-italic", 24, 24, grey, false},
            {"text-under.png", "format-text-underline", 24, 24, grey, false},
    };
    for (const Icon &icon : icons)
        save(tile(QLatin1String(icon.symbol), icon.w, icon.h, QColor(icon.colour), icon.hover),
             QLatin1String(icon.file));

    // Small list buttons: plain symbols without a tile.
    const struct
    {
        const char *file;
        const char *symbol;
        QRgb colour;
    } small[] = {{"delete-all12.png", "list-remove-all", red},
                 {"edit-add12.png", "list-add", green},
                 {"edit12.png", "document-edit", grey},
                 {"gear12.png", "emblem-system", grey},
                 {"nav-left12.png", "go-previous", grey},
                 {"remove12.png", "list-remove", red}};
    // Twelve pixels leave no room for a rim and a gradient, so the symbol itself carries the
    // colour here instead of white on a tile.
    for (const auto &icon : small)
        save(symbol(QLatin1String(icon.symbol), 12, QColor(icon.colour)), QLatin1String(icon.file));

    // The escapes are UTF-8 bytes, so the texts have to go through fromUtf8. Two bytes then become
    // one character, and textTile() picks its larger font for them; "f(x)" and "{ }" get the
    // smaller one.
    const struct
    {
        const char *file;
        const char *text;
        QRgb colour;
    } stats[] = {{"sum32.png", "\xce\xa3", gold},
                 {"average32.png", "\xc3\x98", teal},
                 {"formula32.png", "f(x)", violet},
                 {"script32.png", "{ }", grey}};
    for (const auto &icon : stats)
        save(textTile(QString::fromUtf8(icon.text), 32, QColor(icon.colour)),
             QLatin1String(icon.file));
}

// Kinds 0, 1 and 2 are bars, pie and line; any other value gives the paired columns. All four
// share the same light panel.
QImage chart(int kind)
{
    QImage image = canvas(32, 32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(70, 70, 70), 1));
    painter.setBrush(QColor(245, 245, 245));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 5, 5);
    const QColor colours[] = {QColor(60, 110, 170),
                              QColor(200, 120, 40),
                              QColor(70, 140, 60),
                              QColor(180, 60, 50)};
    switch (kind) {
    case 0: // bars
        // The bars are 6, 10, 14 and 18 high. Subtracting the height from 26 gives the top, so all
        // of them stand on the same base line at y = 26.
        for (int i = 0; i < 4; ++i)
            painter.fillRect(QRectF(6 + i * 5.5, 26 - (6 + i * 4), 4, 6 + i * 4), colours[i]);
        break;
    case 1: { // pie
        int start = 0;
        // The angles add up to 360, so the slices close the circle; changing one means changing
        // another. drawPie counts in sixteenths of a degree, hence the factor 16 for both start
        // and span.
        const int spans[] = {140, 100, 70, 50};
        for (int i = 0; i < 4; ++i) {
            painter.setBrush(colours[i]);
            painter.drawPie(QRectF(5, 5, 22, 22), start * 16, spans[i] * 16);
            start += spans[i];
        }
        break;
    }
    case 2: { // line
        painter.setPen(QPen(colours[0], 2));
        const QPointF points[] = {{5, 24}, {11, 16}, {17, 20}, {22, 10}, {27, 7}};
        painter.drawPolyline(points, 5);
        break;
    }
    default: // columns side by side
        for (int i = 0; i < 3; ++i) {
            // Each top and height add up to 26, which keeps both columns of a pair on one base
            // line: 12 + 14, 15 + 11 and 18 + 8 for the first colour, 8 + 18, 12 + 14 and 16 + 10
            // for the second.
            painter.fillRect(QRectF(5 + i * 8, 12 + i * 3, 3, 14 - i * 3), colours[0]);
            painter.fillRect(QRectF(8 + i * 8, 8 + i * 4, 3, 18 - i * 4), colours[1]);
        }
    }
    return image;
}

// Layout and card pictures: a panel with item boxes of the given count and width.
QImage layoutPicture(int w, int h, int boxWidth, bool container)
{
    QImage image = canvas(w, h);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(container ? QColor(225, 225, 225) : QColor(250, 250, 250));
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 4, 4);
    // Without container the result is a single card: a picture area above three text lines, each
    // shorter than the one before. All of it scales with w and h, and boxWidth is not used.
    if (!container) {
        painter.fillRect(QRectF(w * 0.15, h * 0.1, w * 0.7, h * 0.5), QColor(160, 185, 215));
        for (int i = 0; i < 3; ++i)
            painter.fillRect(QRectF(w * 0.15, h * (0.66 + i * 0.09), w * (0.7 - i * 0.15), h * 0.04),
                             QColor(120, 120, 120));
        return image;
    }
    const int gap = 6;
    // The number of boxes follows from the width. With w = 160 and boxWidth = 24 they start at 6,
    // 36, 66, 96 and 126; a sixth at 156 would pass the limit of 154. Space left over stays at the
    // right.
    for (int x = gap; x + boxWidth <= w - gap; x += boxWidth + gap) {
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(x + 0.5, gap + 0.5, boxWidth - 1, h - 2 * gap - 1));
        // The coloured part covers the upper half of the box, 44 of 88 pixels at a height of 100,
        // and stands for the item's picture.
        painter.fillRect(QRectF(x + 3, gap + 3, boxWidth - 6, (h - 2 * gap) / 2),
                         QColor(160, 185, 215));
    }
    return image;
}

// A frame around a drop area: a rounded rim with a light, slightly shaded inside.
QImage dropAreaFrame(int w, int h)
{
    // The caller gives the exact size of the area, so rim and corners keep their thickness; a
    // stretched picture would distort them.
    QImage image = canvas(w, h);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, QColor(246, 246, 246));
    fill.setColorAt(1, QColor(226, 226, 226));
    painter.setPen(QPen(QColor(130, 130, 130), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 5, 5);
    return image;
}

// The face of a field chip: a raised white tab with a blue rim and a shade at the bottom.
QImage fieldChipFace(int w, int h)
{
    QImage image = canvas(w, h);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, QColor(255, 255, 255));
    // The upper 60 percent stays nearly white, and most of the darkening falls in the lower part,
    // which makes the chip look raised.
    fill.setColorAt(0.6, QColor(238, 243, 250));
    fill.setColorAt(1, QColor(205, 216, 232));
    painter.setPen(QPen(QColor(110, 140, 180), 1));
    painter.setBrush(fill);
    // The outline ends two pixels above the bottom edge. For a height of 22 it runs from 0.5 to
    // 19.5, and the last two rows stay transparent.
    painter.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 3), 4, 4);
    return image;
}

void paintThemePictures()
{
    // Drop-down arrows of combo boxes. The ticked entry of an open list shows the arrow on
    // black, so a light rim keeps it visible there.
    for (int hover = 0; hover < 2; ++hover) {
        QImage image = canvas(11, 8);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(235, 235, 235));
        const QPointF rim[] = {{0, 0}, {11, 0}, {5.5, 7.5}};
        // The rim goes first and is one pixel larger on the left and right, so the smaller arrow
        // painted over it leaves a light edge all round.
        painter.drawPolygon(rim, 3);
        painter.setBrush(hover ? QColor(0, 64, 128) : QColor(70, 70, 70));
        const QPointF points[] = {{1, 1}, {10, 1}, {5.5, 6}};
        painter.drawPolygon(points, 3);
        // The painter is ended before saving, so that the image is no longer being painted on when
        // it is read. The blocks below do the same.
        painter.end();
        save(image, hover ? QStringLiteral("darrowh.png") : QStringLiteral("darrow.png"));
    }
    // Tick and partial tick of the check boxes that the style sheets draw.
    {
        QImage image = canvas(11, 11);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Round caps and joins keep the two strokes of the tick smooth at this small size; the
        // default square ends would stick out.
        painter.setPen(QPen(QColor(30, 30, 30), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF points[] = {{2, 5.5}, {4.5, 8}, {9, 2.5}};
        painter.drawPolyline(points, 3);
        painter.end();
        save(image, QStringLiteral("checkmark.png"));
    }
    {
        QImage image = canvas(11, 11);
        QPainter painter(&image);
        // Whole coordinates without antialiasing give sharp edges. The 7 x 3 bar leaves 2 pixels
        // at the left and right and 4 above and below.
        painter.fillRect(QRect(2, 4, 7, 3), QColor(30, 30, 30));
        painter.end();
        save(image, QStringLiteral("checkpart.png"));
    }
    {
        QImage image = canvas(16, 16);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(150, 150, 150));
        painter.drawEllipse(QRectF(1, 1, 14, 14));
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        // Both strokes run from 5.5 to 10.5, so the cross has its middle at 8, the same as the
        // disc.
        painter.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        painter.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
        painter.end();
        save(image, QStringLiteral("wtbclosen.png"));
    }

    // Page frame of the report designer: a soft shadow around a white page.
    const int edge = 8;
    // The gradient runs along the given orientation and is dark at its start, or at its end with
    // reverse. The dark end must lie next to the page: the left edge picture is therefore reversed
    // and dark on its right side, while the right one is dark on its left.
    auto shadow =
            [](QPainter &painter, const QRectF &rect, Qt::Orientation orientation, bool reverse) {
                QLinearGradient gradient(rect.topLeft(),
                                         orientation == Qt::Horizontal ? rect.topRight()
                                                                       : rect.bottomLeft());
                gradient.setColorAt(reverse ? 1 : 0, QColor(0, 0, 0, 90));
                gradient.setColorAt(reverse ? 0 : 1, QColor(0, 0, 0, 0));
                painter.fillRect(rect, gradient);
            };
    const struct
    {
        const char *file;
        int w, h;
        Qt::Orientation orientation;
        bool reverse;
    } edges[] = {{"repage-left.png", edge, 32, Qt::Horizontal, true},
                 {"repage-right.png", edge, 32, Qt::Horizontal, false},
                 {"repage-top.png", 32, edge, Qt::Vertical, true},
                 {"repage-bot.png", 32, edge, Qt::Vertical, false}};
    for (const auto &e : edges) {
        QImage image = canvas(e.w, e.h);
        QPainter painter(&image);
        shadow(painter, image.rect(), e.orientation, e.reverse);
        painter.end();
        save(image, QLatin1String(e.file));
    }
    const struct
    {
        const char *file;
        // The dark middle is the corner of the picture that touches the page. For the top left
        // piece that is its lower right corner at 8, 8; for the lower right piece it is 0, 0.
        QPointF centre;
    } corners[] = {{"repage-lt.png", {edge, edge}},
                   {"repage-rt.png", {0, edge}},
                   {"repage-lb.png", {edge, 0}},
                   {"repage-rb.png", {0, 0}}};
    for (const auto &c : corners) {
        QImage image(edge, edge, QImage::Format_ARGB32);
        image.fill(QColor(200, 200, 200));
        QPainter painter(&image);
        // The radius equals the picture size, so the shade has faded out where the piece ends.
        // Points farther away, such as the opposite corner at a distance of about 11.3, keep the
        // colour of the last stop.
        QRadialGradient gradient(c.centre, edge);
        gradient.setColorAt(0, QColor(120, 120, 120));
        gradient.setColorAt(1, QColor(200, 200, 200));
        painter.fillRect(image.rect(), gradient);
        painter.end();
        save(image, QLatin1String(c.file));
    }

    // Element handles of the report designer.
    const struct
    {
        const char *file;
        int kind;
    } handles[] = {{"scale-s.png", 0},
                   {"rotate-s.png", 1},
                   {"move-s.png", 2},
                   {"scale-i.png", 3},
                   {"scale-res-i.png", 4},
                   {"datafield-i.png", 5},
                   {"datafieldtitle-i.png", 6},
                   {"repimage.png", 7}};
    for (const auto &h : handles) {
        // Kinds 0 to 2 are small handles of 9 pixels, the others 16 pixel pictures. The order of
        // the kinds matters here: a new small handle must be numbered below this limit, or the
        // limit must move.
        const int size = h.kind < 3 ? 9 : 16;
        QImage image = canvas(size, size);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 64, 128), 1));
        switch (h.kind) {
        case 0:
            painter.setBrush(Qt::white);
            painter.drawRect(QRectF(0.5, 0.5, size - 1, size - 1));
            break;
        case 1:
            painter.setBrush(QColor(120, 200, 120));
            painter.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
            break;
        case 2:
            painter.setBrush(QColor(0, 64, 128));
            painter.drawRect(QRectF(0.5, 0.5, size - 1, size - 1));
            break;
        // Both kinds share the box with a diagonal line. Kind 4 adds a small square that ends at
        // 13.5 like the box and so fits into its upper right corner.
        case 3:
        case 4:
            painter.setBrush(Qt::white);
            painter.drawRect(QRectF(2.5, 2.5, 11, 11));
            painter.drawLine(QPointF(5, 11), QPointF(11, 5));
            if (h.kind == 4)
                painter.drawRect(QRectF(8.5, 2.5, 5, 5));
            break;
        case 5:
        // The two field pictures differ only in their sample text.
        case 6: {
            painter.setBrush(QColor(250, 240, 200));
            painter.drawRect(QRectF(0.5, 3.5, 15, 9));
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(7);
            painter.setFont(font);
            painter.drawText(QRectF(0, 3, 16, 10),
                             Qt::AlignCenter,
                             h.kind == 5 ? QStringLiteral("ab") : QStringLiteral("T:"));
            break;
        }
        // Only kind 7 comes here from the table. It has no shape of its own and uses a symbol in
        // the same blue as the outlines of the others.
        default:
            painter.drawImage(0,
                              0,
                              symbol(QStringLiteral("image-x-generic"), 16, QColor(0, 64, 128)));
        }
        painter.end();
        save(image, QLatin1String(h.file));
    }

    // The drop areas of the chip lists (180 pixels wide, 100, 160, 190 or 300 high), the face
    // of the 150 x 22 field chips and the tall 150 x 44 face of the statistic manager's chips.
    save(dropAreaFrame(180, 100), QStringLiteral("lmcont.png"));
    // Unlike the other pictures of this group, this one shows a row of item boxes and not an empty
    // frame.
    save(layoutPicture(160, 100, 24, true), QStringLiteral("lmcont100.png"));
    save(dropAreaFrame(180, 160), QStringLiteral("lmcont160.png"));
    save(dropAreaFrame(180, 190), QStringLiteral("lmcont190.png"));
    save(dropAreaFrame(180, 300), QStringLiteral("lmcont300.png"));
    save(fieldChipFace(150, 22), QStringLiteral("lmitem.png"));
    save(fieldChipFace(150, 44), QStringLiteral("lmitembig.png"));
    // The width of 0 has no effect, because a card without container does not use it.
    save(layoutPicture(110, 130, 0, false), QStringLiteral("ilitem.png"));
    {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(QColor(214, 214, 214));
        QPainter painter(&image);
        // Two lighter squares on the diagonal make a checkerboard that continues without a seam
        // when the picture is repeated in both directions.
        painter.fillRect(0, 0, 8, 8, QColor(222, 222, 222));
        painter.fillRect(8, 8, 8, 8, QColor(222, 222, 222));
        painter.end();
        save(image, QStringLiteral("ilcont.png"));
    }

    save(chart(0), QStringLiteral("statcomp32.png"));
    save(chart(1), QStringLiteral("pchart32.png"));
    save(chart(2), QStringLiteral("lchart32.png"));
    save(chart(3), QStringLiteral("cchart32.png"));
}

void paintProgramPictures()
{
    // One renderer serves all pictures below. The drawing is a vector picture and is rendered anew
    // at each size, which stays sharper than scaling one bitmap.
    QSvgRenderer icon(QStringLiteral(":/artwork/zfkicon.svg"));
    for (int size : {64, 256}) {
        QImage image = canvas(size, size);
        QPainter painter(&image);
        icon.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        save(image, size == 64 ? QStringLiteral("zfkicon.png") : QStringLiteral("zfkicon256.png"));
    }

    // Picture of the support dialog: the icon and the program name.
    {
        QImage image = canvas(380, 102);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The icon is centred in height, with 11 pixels above and below its 80. It ends at x =
        // 100, and the text begins at 110.
        icon.render(&painter, QRectF(20, 11, 80, 80));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(40);
        painter.setFont(font);
        painter.setPen(QColor(44, 90, 140));
        painter.drawText(QRect(110, 0, 270, 102),
                         Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("Shelfkeep"));
        painter.end();
        save(image, QStringLiteral("logo.png"));
    }

    // The logo button under the panes of the main window, plain and under the pointer.
    for (const auto &entry : {std::make_pair("logo1.png", QColor(60, 60, 60)),
                              std::make_pair("logo1h.png", QColor(230, 230, 230))}) {
        QImage image = canvas(88, 44);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        icon.render(&painter, QRectF(1, 9, 26, 26));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(10);
        painter.setFont(font);
        painter.setPen(entry.second);
        painter.drawText(QRect(28, 0, 60, 44),
                         Qt::AlignVCenter | Qt::AlignLeft,
                         QStringLiteral("Shelfkeep"));
        painter.end();
        save(image, QString::fromLatin1(entry.first));
    }

    for (const auto &entry :
         {std::make_pair("noimage.png", 128), std::make_pair("thumb-noimage.png", 64)}) {
        // All measures come from the size: at 128 the symbol is 64 pixels wide and starts at 32,
        // at 64 it is 32 wide and starts at 16, so it is centred in both.
        const int size = entry.second;
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(QColor(236, 236, 236));
        QPainter painter(&image);
        painter.setPen(QPen(QColor(190, 190, 190), 1));
        // Without antialiasing a one pixel outline covers one pixel more than the given width, so
        // size - 1 puts the right and bottom lines on the last column and row.
        painter.drawRect(0, 0, size - 1, size - 1);
        painter.drawImage(size / 4,
                          size / 4,
                          symbol(QStringLiteral("image-missing"), size / 2, QColor(170, 170, 170)));
        painter.end();
        save(image, QLatin1String(entry.first));
    }

    // The sixteen collection icons of the new-collection wizard; the first, the program's
    // own picture, is also the icon of a collection made without a choice.
    {
        QImage image = canvas(96, 96);
        QPainter painter(&image);
        icon.render(&painter, QRectF(8, 8, 80, 80));
        painter.end();
        save(image, QStringLiteral("ctbook01.png"));
    }
    {
        const char *symbols[] = {"user-bookmarks",
                                 "x-office-document",
                                 "emblem-favorite",
                                 "help-contents"};
        // Number 1 was painted above, so the loop starts at 2. The hue moves by 24 degrees each
        // time, from 0 for 2 up to 336 for 16, which gives fifteen different colours. The symbol
        // follows n % 4, so 2 takes the third entry, 3 the fourth and 4 the first.
        for (int n = 2; n <= 16; ++n) {
            const QColor colour = QColor::fromHsv((n - 2) * 24 % 360, 150, 190);
            // The number is padded to two digits, as in ctbook02.png, to match the name of the
            // first icon.
            save(tile(QLatin1String(symbols[n % 4]), 96, 96, colour),
                 QStringLiteral("ctbook%1.png").arg(n, 2, 10, QLatin1Char('0')));
        }
    }

    // The mask whose alpha channel rounds the corners of the collection icons.
    {
        QImage image = canvas(96, 96);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // No pen is set, so the shape needs no half pixel offset and fills the picture to its
        // edges. Only the corners outside the radius of 14 stay transparent.
        painter.drawRoundedRect(QRectF(0, 0, 96, 96), 14, 14);
        painter.end();
        save(image, QStringLiteral("aimg.png"));
    }

    // Backdrop of the database manager.
    {
        // JPEG has no alpha channel, so this picture uses a format without one, and the gradient
        // covers every pixel.
        QImage image(800, 600, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 0, 600);
        gradient.setColorAt(0, QColor(120, 120, 120));
        gradient.setColorAt(1, QColor(70, 70, 70));
        painter.fillRect(image.rect(), gradient);
        painter.end();
        save(image, QStringLiteral("od-backg.jpg"));
    }
}

} // namespace

// Returns 2 for a missing argument, 1 if any picture failed and 0 otherwise. Pictures already
// written stay in the folder after a failure.
int main(int argc, char *argv[])
{
    // Several pictures contain text, and Qt needs the application object before it can use fonts.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: paintart <images folder>\n");
        return 2;
    }
    // This must be set before the three calls below, because save() builds its paths from it. The
    // calls write different files and do not depend on each other's order.
    outFolder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(outFolder);
    paintIcons();
    paintThemePictures();
    paintProgramPictures();
    return failures == 0 ? 0 : 1;
}
