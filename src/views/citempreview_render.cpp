// The item preview's pages: the page template of a preview layout and the page of one item.
#include "citempreview.h"

#include "cappsettings.h"
#include "clocationwidget.h"
#include "cpreviewnetwork.h"
#include "cpreviewview.h"
#include "cstorage.h"
#include "cthemeresources.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

namespace {

// A preview page is made in two stages joined by one text, pageTemplate. OnTemplateChange picks a
// layout, reads the user's template or takes the built-in page, fills the area slots with blocks
// of markers, and ends in setItem. From there setHTMLPreview has renderItem put the values of
// valueHtml in place of the markers. Another item runs only the second stage, so OnTemplateChange
// must have run before; an empty template gives an empty page. buildPositionBlock and renderItem
// share the marker spelling, which has to change in both.
const QString Marker = QStringLiteral("%%%");
const QString HighlightColour = QStringLiteral("#F6CA29");

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// A font family as a page may quote it: quotes and brackets of a stored family name would end
// the style attribute.
QString familyText(const QFont &font)
{
    QString family = font.family();
    family.remove(QRegExp(QStringLiteral("[\"'<>;&]")));
    return family;
}

QString styleText(const QFont &font, const QColor &colour, double scale)
{
    // pointSizeF is negative for a font set in pixels, and pixelSize is used then. Either number
    // goes out as px, so size 12 at scale 1.5 becomes 18px.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    return QStringLiteral("font-family:") + QStringLiteral(" '") + familyText(font)
           + QStringLiteral("';") + QStringLiteral(" font-size:") + number(size * scale)
           + QStringLiteral("px;") + QStringLiteral(" color:") + colour.name();
}

QString openTags(const QFont &font)
{
    QString tags;
    if (font.bold())
        tags += QStringLiteral("<b>");
    if (font.italic())
        tags += QStringLiteral("<i>");
    if (font.underline())
        tags += QStringLiteral("<u>");
    return tags;
}

QString closeTags(const QFont &font)
{
    QString tags;
    if (font.bold())
        tags += QStringLiteral("</b>");
    if (font.italic())
        tags += QStringLiteral("</i>");
    if (font.underline())
        tags += QStringLiteral("</u>");
    return tags;
}

// The alignment written into a block's div: one of the words the Layout Manager offers.
QString alignmentText(const QString &alignment)
{
    static const QStringList known = {QStringLiteral("none"),
                                      QStringLiteral("left"),
                                      QStringLiteral("right"),
                                      QStringLiteral("center")};
    return known.contains(alignment) ? alignment : QStringLiteral("none");
}

// A local path as the tail of a "file://localhost/" or "file:///" address: percent-encoded
// so that blanks, "#" and "%" in folder names keep the address whole.
QString pathTail(const QString &path)
{
    // The callers' addresses already end in a slash, so the path gives up its own: /home/a b/x.png
    // becomes home/a%20b/x.png.
    QString tail = path;
    while (tail.startsWith(QLatin1Char('/')))
        tail.remove(0, 1);
    return QString::fromLatin1(QUrl::toPercentEncoding(tail, "/"));
}

bool startsWithScheme(const QString &text, int at)
{
    for (const char *scheme : {"http://", "https://", "ftp://", "file://"}) {
        if (text.midRef(at, int(qstrlen(scheme))).compare(QLatin1String(scheme), Qt::CaseInsensitive)
            == 0)
            return true;
    }
    return false;
}

} // namespace

QString CItemPreview::templateFolder() const
{
    const QString root = dataFile && dataFile->settings ? dataFile->settings->dataRoot : QString();
    return root + QStringLiteral("/TavrinFS/templatePreview") + QStringLiteral(".zfk")
           + QLatin1Char('/');
}

QString CItemPreview::userFilesFolder() const
{
    if (!dataFile)
        return QString();
    // The last four characters of the file name are cut, so books.xyz leads to
    // books/custom-files/. textHtml builds the same path and OnLink accepts only files below this
    // one, so the two must agree.
    return dataFile->folder + QLatin1Char('/') + dataFile->fileName.left(dataFile->fileName.size() - 4)
           + QStringLiteral("/custom-files/");
}

// The thumbnail classes serve the markup of imageListHtml, and ratingstyle that of
// buildPositionBlock. Only the width of the enlarged picture follows the scale, 350 px at scale 1
// and 525 at 1.5. The slots carry two percent signs, the value markers three.
QString CItemPreview::builtInPage(double scale)
{
    return QStringLiteral(
                   "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                   "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
                   "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
                   "<head>\r\n"
                   "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\r\n"
                   "<style type=\"text/css\">\r\n"
                   "body { font-family: Arial, Helvetica, sans-serif; font-size: 14px; color: "
                   "#222222; }\r\n"
                   "h2 { font-size: 24px; line-height: 20px; color: #111122; margin-left: 16px; }\r\n"
                   ".ratingstyle { font-family: 'Arial Unicode MS'; color: #337711; }\r\n"
                   ".thumbnail {position: relative; z-index: 0;}\r\n"
                   ".thumbnail:hover{background-color: transparent;z-index: 10;}\r\n"
                   ".thumbnail span {position: absolute; background-color: #F0F0F0; padding: 1px; "
                   "border: 1px dashed gray; visibility: hidden; color: black; text-decoration: "
                   "none; }\r\n"
                   ".thumbnail span img{ border-width: 0; padding: 1px; }\r\n"
                   ".thumbnail:hover span img{ width: ")
           + number(350 * scale)
           + QStringLiteral(
                   "px; }\r\n"
                   ".thumbnail:hover span{ position: fixed; visibility: visible; top: 1%; left: "
                   "250px; }\r\n"
                   "</style>\r\n"
                   "</head>\r\n"
                   "<body><!-- WKSTYLE --><table width=\"100%\"><tr><td>%%POS4%%</td><td "
                   "align=\"right\">%%POS5%%</td></tr></table><hr><table width=\"100%\" "
                   "cellspacing=\"7\"><tr valign=\"top\"><td>%%POS3%%</td><td "
                   "width=\"50%\">%%POS0%%</td><td align=\"right\">%%POS1%%</td></tr><tr><td "
                   "colspan=\"3\">%%POS2%%</td></tr></table></body></html>");
}

// --- the page template ------------------------------------------------------------------------

void CItemPreview::OnTemplateChange()
{
    OnTemplateChange(nullptr);
}

// A null layout stands for the one checked in the menu and updates currentLayout. A layout passed
// in is shown without touching currentLayout. Without fields nothing changes, and the old page
// stays.
void CItemPreview::OnTemplateChange(const CDataFile::layoutType *layout)
{
    if (!dataFile || dataFile->fields.isEmpty())
        return;
    emit signalLoadTemplate();
    if (!layout) {
        // fillTemplateMenu adds one action per layout in order, so an action's index is the
        // layout's index. With none checked, currentLayout keeps its value.
        for (int i = 0; i < layoutActions.size(); ++i) {
            if (layoutActions.at(i)->isChecked()) {
                dataFile->currentLayout = unsigned(i);
                break;
            }
        }
    }
    // Both are emptied first: an empty pageTemplate further down is the sign that no template file
    // was read, and an old baseUrl would still admit the former folder in setHTMLPreview.
    pageTemplate.clear();
    baseUrl = QUrl();
    const CDataFile::layoutType *chosen = layout;
    if (!chosen) {
        if (dataFile->currentLayout >= unsigned(dataFile->layouts.size()))
            dataFile->currentLayout = 0;
        if (dataFile->layouts.isEmpty())
            return;
        chosen = &dataFile->layouts.at(int(dataFile->currentLayout));
    }

    if (chosen->templateName != QLatin1String("default")) {
        const QString folder = templateFolder();
        QFile file(folder + chosen->templateName);
        // A template names a file of the template folder, never a path elsewhere.
        const bool plainName = !chosen->templateName.contains(QLatin1Char('/'))
                               && chosen->templateName != QLatin1String("..");
        if (plainName && file.open(QIODevice::ReadOnly)) {
            baseUrl = QUrl::fromLocalFile(folder);
            pageTemplate = QString::fromLatin1(file.readAll());
            // Five characters are cut for the name of the template's own subfolder. With
            // cards.html, an attribute value starting with cards/ gets the full file address of
            // the template folder in front.
            const QString sub = chosen->templateName.left(chosen->templateName.size() - 5);
            const QString quoted = QStringLiteral("=\"") + sub + QLatin1Char('/');
            pageTemplate.replace(quoted,
                                 QStringLiteral("=\"file:///") + pathTail(folder) + sub
                                         + QLatin1Char('/'));
        }
    }
    if (pageTemplate.isEmpty())
        pageTemplate = builtInPage(uiScale());

    const QString style = dataFile->settings && dataFile->settings->theme
                                  ? dataFile->settings->theme->previewScrollbarCss()
                                  : QString();
    pageTemplate.replace(QStringLiteral("<!-- WKSTYLE -->"), style);
    for (int area : {4, 5, 3, 0, 1, 2})
        pageTemplate.replace(QStringLiteral("%%POS") + QString::number(area) + QStringLiteral("%%"),
                             buildPositionBlock(area, layout));
    setItem(dataFile, item);
}

QString CItemPreview::buildPositionBlock(int area, const CDataFile::layoutType *layout) const
{
    if (!layout) {
        if (!dataFile || dataFile->currentLayout >= unsigned(dataFile->layouts.size()))
            return QString();
        layout = &dataFile->layouts.at(int(dataFile->currentLayout));
    }
    const double scale = uiScale();
    QString block;
    for (const CDataFile::layoutItem &entry : layout->items) {
        if (entry.area != area)
            continue;
        const int f = dataFile->findFieldByKey(entry.key);
        if (f < 0)
            continue;
        const int type = dataFile->fields.at(f).type;
        const QString &key = entry.key;
        const QString titleStyle = styleText(entry.titleFont, entry.titleColor, scale);
        const QString valueStyle = styleText(entry.valueFont, entry.valueColor, scale);
        const QString valueSpan = QStringLiteral("<span style=\"") + valueStyle
                                  + QStringLiteral("\">");
        // One div per field is what cutEmptyBlock relies on: it removes from this tag to the next
        // closing div after the marker, so no inner div may be written into the block here.
        block += QStringLiteral("<div align=\"") + alignmentText(entry.alignment)
                 + QStringLiteral("\">");
        block += valueSpan;
        block += QStringLiteral("<span style=\"") + titleStyle + QStringLiteral("\">");
        if (entry.namePosition == QLatin1String("above"))
            block += QStringLiteral("<br>\r\n");
        if (type != CDataFile::FT_ICON) {
            bool wrote = false;
            if (entry.titleVisible) {
                // Kind 0 stands for the title, so key k1 gives %%%VARk1,0%%% and a colon. The
                // title is read when an item is rendered, so a renamed field shows its new name
                // without a new template.
                block += openTags(entry.titleFont) + Marker + QStringLiteral("VAR") + key
                         + (type == CDataFile::FT_RATING ? QStringLiteral(",0%%%:  ")
                                                         : QStringLiteral(",0%%%: "))
                         + closeTags(entry.titleFont);
                wrote = true;
            }
            block += QStringLiteral("</span>") + valueSpan;
            if (entry.valueVisible) {
                block += openTags(entry.valueFont);
                if (type == CDataFile::FT_IMAGELIST) {
                    // Split at its commas in renderItem, this marker gives eight parts, the number
                    // imageListHtml demands: name, kind, 1, 200, 200, an empty text, the position
                    // and a break tag. A comma added or left out makes the pictures disappear.
                    block += Marker + QStringLiteral("VAR") + key + QStringLiteral(",1,1,200,200,,")
                             + entry.imagePosition + QStringLiteral(",<br>%%%\r\n");
                    // This marker has two parts instead of eight, so imageListHtml turns it into
                    // an empty text and only the break remains.
                    if (entry.imagePosition == QLatin1String("bottom"))
                        block += QStringLiteral("<br>%%%VAR") + key + QStringLiteral(",2%%%");
                } else if (type == CDataFile::FT_RATING) {
                    block += QStringLiteral("<span class=\"ratingstyle\">%%%VAR") + key
                             + QStringLiteral(",1%%%</span>");
                } else {
                    block += Marker + QStringLiteral("VAR") + key + QStringLiteral(",1%%%");
                }
                block += closeTags(entry.valueFont);
                wrote = true;
            }
            if (wrote)
                block += QStringLiteral("<br />\r\n");
        }
        if (entry.namePosition == QLatin1String("below"))
            block += QStringLiteral("<br>\r\n");
        block += QStringLiteral("</span>") + QStringLiteral("</div>");
    }
    return block;
}

// --- the page of an item ----------------------------------------------------------------------

void CItemPreview::cutEmptyBlock(QStringList &chunks, int index)
{
    if (index < 0 || index >= chunks.size())
        return;
    // The block's own div is the last one opened before its marker: a template may open
    // divs of its own earlier in the same chunk, and those stay.
    for (int i = index; i >= 0; --i) {
        // For a visible title and value the chunks run: opening div, title, colon, value marker,
        // closing div. From the value the search goes back over colon and title, clears them, and
        // cuts the first chunk at its div, so the title goes as well.
        const int at = chunks.at(i).lastIndexOf(QLatin1String("<div"));
        if (at >= 0) {
            chunks[i].truncate(at);
            break;
        }
        // Each chunk passed on the way counts as part of the block. A marker in a template
        // therefore needs a div before it, or everything up to the start of the page is cleared.
        chunks[i].clear();
    }
    for (int i = index; i < chunks.size(); ++i) {
        const int at = chunks.at(i).indexOf(QLatin1String("</div>"));
        if (at >= 0) {
            chunks[i].remove(0, at + 6);
            break;
        }
        chunks[i].clear();
    }
}

QString CItemPreview::plainHtml(const CDataFile *file, const QString &text, bool highlight) const
{
    const QString search = highlight && file && file->activeFilter == 1
                                           && !file->searchFilter.conditions.isEmpty()
                                   ? file->searchFilter.conditions.first().value
                                   : QString();
    if (search.isEmpty())
        return text.toHtmlEscaped();
    // Matched in the plain text and escaped bit by bit, so that a search never lands
    // inside an escape ("&amp;") and never splits one.
    const QString open = QStringLiteral("<span style=\"background-color: ") + HighlightColour
                         + QStringLiteral("\">");
    QString out;
    int from = 0;
    while (true) {
        // With text A&B and search b, A& is escaped on its own, and the B from the text, capital
        // kept, gets the span.
        const int at = text.indexOf(search, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        out += text.mid(from, at - from).toHtmlEscaped() + open
               + text.mid(at, search.size()).toHtmlEscaped() + QStringLiteral("</span>");
        // Moving past the whole match keeps matches from overlapping, so aa is marked once in aaa.
        // It also ends the loop, since search is not empty here.
        from = at + search.size();
    }
    out += text.mid(from).toHtmlEscaped();
    return out;
}

QString CItemPreview::imageListHtml(CDataFile *file,
                                    const CDataFile::ImageList &images,
                                    const QStringList &parts) const
{
    if (parts.size() != 8 || images.isEmpty())
        return QString();
    const double scale = uiScale();
    const int width = parts.at(3).toInt();
    const int height = parts.at(4).toInt();
    const QString &before = parts.at(5);
    const QString &position = parts.at(6);
    const QString &after = parts.at(7);
    QString out;
    for (const CDataFile::simageitem &image : images) {
        const QString path = file->storage ? file->storage->findPreviewFile(image.id, false)
                                           : QString();
        const QString source = QStringLiteral("file://localhost/") + pathTail(path).toHtmlEscaped();
        const QString caption = image.caption.toHtmlEscaped();
        if (position == QLatin1String("top"))
            out += caption + QStringLiteral("<br>");
        out += before + QStringLiteral("<div class=\"thumbnail\">");
        // This second copy is 1 px wide and hidden until the pointer is over the thumbnail; the
        // built-in page's style then gives it the large width.
        out += before + QStringLiteral("<span><img width = 1 src=\"") + source
               + QStringLiteral("\" /></span>");
        out += QStringLiteral("<img style=\"max-width: ") + number(width * scale)
               + QStringLiteral("px; max-height: ") + number(height * scale)
               + QStringLiteral("px;\" src=\"") + source + QStringLiteral("\" />");
        out += QStringLiteral("</div>");
        if (position == QLatin1String("bottom"))
            out += caption + QStringLiteral("<br>");
        out += after;
    }
    return out;
}

QString CItemPreview::textHtml(CDataFile *file, const QString &stored, bool *empty) const
{
    QString text = stored;
    // The address is percent-encoded because the scan below ends a link at the first blank, and a
    // blank in the folder name would cut it short.
    const QString filesUrl = QString::fromLatin1(
            QUrl::fromLocalFile(file->folder + QLatin1Char('/')
                                + file->fileName.left(file->fileName.size() - 4)
                                + QStringLiteral("/custom-files/"))
                    .toEncoded());
    text.replace(QStringLiteral("custom-files:///"), filesUrl);
    *empty = text.isEmpty();

    QList<int> starts;
    QList<int> ends;
    const int n = text.size();
    for (int r = 0; r < n; ++r) {
        if (starts.size() == ends.size()) {
            // An address right after a double quote is an attribute of markup: not linked.
            if (text.at(r) == QLatin1Char('"') && startsWithScheme(text, r + 1))
                ++r;
            else if (startsWithScheme(text, r))
                starts << r;
        } else if (r == n - 1) {
            // An address running to the end of the text is closed here. A scheme is at least six
            // characters long, so none starts at the last one, and each start has its end after
            // the loop.
            ends << r;
        } else if (text.at(r).isSpace()) {
            // With an address of ten characters starting at 4, the blank stands at 14 and the end
            // stored is 13, the address's own last character.
            ends << r - 1;
        }
    }

    // The text is written as plain runs (escaped, with the search marked) between the
    // markup of the links.
    QString out;
    QString plain;
    // Each run is searched by itself, so a match reaching over a line break or the edge of a link
    // is not marked.
    auto flush = [&] {
        out += plainHtml(file, plain, true);
        plain.clear();
    };
    int s = 0;
    bool fileMode = false;
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (s < starts.size() && i == starts.at(s)) {
            const QString link = text.mid(starts.at(s), ends.at(s) - starts.at(s) + 1);
            flush();
            out += QStringLiteral("<a href=\"") + link.toHtmlEscaped() + QStringLiteral("\">");
            // A file link shows only its decoded file name in brackets, [a b.pdf] for a%20b.pdf.
            // fileMode then holds back the remaining characters of the address until its end.
            if (link.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
                fileMode = true;
                plain += QLatin1Char('[') + QFileInfo(QUrl(link).toLocalFile()).fileName()
                         + QLatin1Char(']');
            } else {
                plain += c;
            }
            if (i == ends.at(s)) {
                flush();
                out += QStringLiteral("</a>");
                ++s;
                fileMode = false;
            }
        } else if (s < starts.size() && i == ends.at(s)) {
            if (!fileMode)
                plain += c;
            flush();
            out += QStringLiteral("</a>");
            ++s;
            fileMode = false;
        } else if (c == QLatin1Char('\n')) {
            // Flushed first to keep the order, since the break goes straight to out; put into
            // plain, it would be escaped.
            flush();
            out += QStringLiteral("<br />");
        } else if (!fileMode) {
            plain += c;
        }
    }
    flush();
    return out;
}

// The field type decides what the untyped value points to, so a case must cast to the type stored
// for it. drop only reports an empty value; renderItem removes the block if hideEmptyFields is
// set. Numbers, image lists, ratings, locations and times do not ask for it.
QString CItemPreview::valueHtml(CDataFile *file,
                                CDataFile::slinedata *record,
                                int f,
                                const QStringList &parts,
                                bool *drop) const
{
    *drop = false;
    const int type = file->fields.at(f).type;
    const void *value = f < record->values.size() ? record->values.at(f) : nullptr;
    switch (type) {
    case CDataFile::FT_NUMBER:
    case CDataFile::FT_INTEGER:
        return plainHtml(file, file->getValueText(record->values, f, true), true);
    case CDataFile::FT_DATE: {
        // The date is packed into one int: 0x07D00C19 splits into 2000, 12 and 25. A missing value
        // is passed on as three zeros.
        const int v = value ? *static_cast<const int *>(value) : 0;
        const QString text = CDataFile::formatPartialDate(v >> 16, (v >> 8) & 0xFF, v & 0xFF,
                                                          file->dateFormat);
        *drop = text == QLatin1String("-/-/-");
        return plainHtml(file, text, true);
    }
    case CDataFile::FT_STRING:
    case CDataFile::FT_CATEGORY:
    case CDataFile::FT_FIXEDCATEGORY: {
        const QString text = value ? *static_cast<const QString *>(value) : QString();
        *drop = text.isEmpty();
        return plainHtml(file, text, true);
    }
    case CDataFile::FT_TEXT:
        return textHtml(file, value ? *static_cast<const QString *>(value) : QString(), drop);
    case CDataFile::FT_IMAGELIST:
        return value ? imageListHtml(file, *static_cast<const CDataFile::ImageList *>(value), parts)
                     : QString();
    case CDataFile::FT_TAGS: {
        QString text;
        if (value) {
            const QVector<QString> &names = file->fields.at(f).values;
            // The value holds indexes into the field's names. With three names, 0, 2 and 7 give
            // the first and the third, and 7 is skipped.
            for (int index : *static_cast<const QList<int> *>(value)) {
                if (index >= 0 && index < names.size())
                    text += names.at(index) + QStringLiteral("; ");
            }
        }
        *drop = text.isEmpty();
        return plainHtml(file, text, true);
    }
    case CDataFile::FT_RATING: {
        const int stars = value ? *static_cast<const int *>(value) : 0;
        // Clamped to between 0 and 100, since a negative or huge count would otherwise set the
        // length of the text; 3 gives three stars.
        return QString(qMax(0, qMin(stars, 100)), QChar(0x2605));
    }
    case CDataFile::FT_AUTHORS: {
        const QString text = file->getValueText(record->values, f, false);
        *drop = text.isEmpty();
        return plainHtml(file, text, true);
    }
    case CDataFile::FT_FORMULA: {
        const QString text = file->getValueText(record->values, f, true);
        *drop = text.isEmpty() || text == QLatin1String("nan");
        return plainHtml(file, text, true);
    }
    case CDataFile::FT_LOCATION: {
        const auto *place = static_cast<const CDataFile::slocationvalue *>(value);
        // A missing place links to latitude and longitude 0 and is not dropped.
        const QString link = place ? CLocationWidget::mapUrl(place->latitude, place->longitude)
                                   : CLocationWidget::mapUrl(0, 0);
        return QStringLiteral("<a href=\"") + link.toHtmlEscaped() + QStringLiteral("\">")
               + plainHtml(file, file->getValueText(record->values, f, false), true)
               + QStringLiteral("</a>");
    }
    case CDataFile::FT_TIME:
        return plainHtml(file, file->getValueText(record->values, f, false), true);
    default:
        return QString();
    }
}

// Splitting A%%%VARk1,1%%%B gives A, VARk1,1 and B; the middle one is exchanged and the three are
// joined again. Values go in after the split, so percent signs in them never act as markers. The
// number of chunks does not change, so i stays valid when cutEmptyBlock empties some.
QString CItemPreview::renderItem(CDataFile *file, CDataFile::slinedata *record) const
{
    if (!record || !file)
        return QString();
    QStringList chunks = pageTemplate.split(Marker, Qt::KeepEmptyParts);
    for (int i = 0; i < chunks.size(); ++i) {
        const QString &chunk = chunks.at(i);
        if (!chunk.startsWith(QLatin1String("VAR")))
            continue;
        int f = -1;
        for (int k = 0; k < file->fields.size(); ++k) {
            const QString &key = file->fields.at(k).key;
            // The comma after the key is checked too, so k1 is not taken for k12, and the length
            // test comes first to keep at() in range.
            if (chunk.size() > key.size() + 3 && chunk.midRef(3, key.size()) == key
                && chunk.at(3 + key.size()) == QLatin1Char(',')) {
                f = k;
                break;
            }
        }
        if (f < 0)
            continue;
        const int type = file->fields.at(f).type;
        const QString &key = file->fields.at(f).key;
        // Four skips VAR and the comma. With the name put back in front, VARk1,0 becomes VARk1 and
        // 0; there are at least two parts, so kind exists.
        QStringList parts = chunk.mid(4 + key.size()).split(QLatin1Char(','));
        parts.prepend(chunk.left(3 + key.size()));
        const QString &kind = parts.at(1);
        if (type == CDataFile::FT_ICON || type == CDataFile::FT_NOEDITOR)
            continue;
        if (kind == QLatin1String("0")) {
            chunks[i] = file->fields.at(f).title.toHtmlEscaped();
            continue;
        }
        // For image lists other kinds pass, because the kind 2 marker must still be replaced, by
        // an empty text.
        if (kind != QLatin1String("1") && type != CDataFile::FT_IMAGELIST)
            continue;
        bool drop = false;
        const QString value = valueHtml(file, record, f, parts, &drop);
        if (drop && file->hideEmptyFields) {
            cutEmptyBlock(chunks, i);
            continue;
        }
        chunks[i] = value;
    }
    return chunks.join(QString());
}

// --- showing ----------------------------------------------------------------------------------

void CItemPreview::setItem(CDataFile *file, CDataFile::slinedata *record)
{
    // Only the item's page is made anew. pageTemplate stays, so a different collection or layout
    // also needs OnTemplateChange.
    dataFile = file;
    item = record;
    if (!record) {
        // A fresh empty page, with the view's own settings kept.
        view->setHtml(QString(), QUrl());
        return;
    }
    setHTMLPreview();
}

void CItemPreview::setHTMLPreview()
{
    // The page may load the collection's previews and the files of its template, nothing else.
    QStringList folders;
    if (dataFile && dataFile->storage)
        folders << dataFile->storage->findPreviewFile(0, true);
    if (baseUrl.isLocalFile())
        folders << baseUrl.toLocalFile();
    // Set before setHtml, because the page starts loading its pictures there.
    view->network->setAllowedFolders(folders);
    view->setHtml(renderItem(dataFile, item), baseUrl);
    // Without delegation the view would follow a clicked link itself; with it, linkClicked is
    // emitted and OnLink decides.
    view->page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    // Pictures changed on disk show at once.
    QWebSettings::clearMemoryCaches();
}

void CItemPreview::refresh()
{
    setItem(dataFile, item);
}

void CItemPreview::showWelcome()
{
    // item and pageTemplate stay as they are, so refresh brings the current item back.
    view->setHtml(QStringLiteral("<html><body><h3>")
                          + translate(langTable(),
                                      QStringLiteral("Welcome to Tavrin Books Folio Shelfkeep!"))
                                    .toHtmlEscaped()
                          + QStringLiteral("</h3></body></html>"),
                  QUrl());
}
