/*
 * Translates preview layouts between their stored texts and layoutType objects, and brings older
 * texts up to the current form. A text holds a name, the items and an optional template name, and
 * each item is a row of parts with fixed positions. getLayouts decodes the collection's texts and
 * setLayouts replaces them with newly encoded ones. decodeLayout rejects the older four-part
 * items, so such texts must pass through convertLayouts first; checkLayouts does this after making
 * sure that a default layout exists.
 */
#include "cdatafile.h"

namespace {

// Three nested levels: "&" splits a layout into name, items and template, "#" splits the items,
// and "|" the parts of one item. Stored texts depend on these characters.
const QChar layoutSeparator = QLatin1Char('&');
const QChar itemSeparator = QLatin1Char('#');
const QChar partSeparator = QLatin1Char('|');

// Decides which fields may have a preview item; decodeLayout and convertLayouts both drop items of
// other fields.
bool isShownField(int type)
{
    return type != CDataFile::FT_ICON && type != CDataFile::FT_NOEDITOR;
}

// Part 2 of an item names its field by key or, in older texts, by index.
bool readIndex(const QString &text, int *index)
{
    // On failure toInt also sets *index to 0, a valid field index, so callers must look at the
    // return value first.
    bool ok = false;
    *index = text.toInt(&ok);
    return ok;
}

QString visibility(bool visible)
{
    return visible ? QStringLiteral("visible") : QStringLiteral("hidden");
}

// Texts written into the layout text must not carry its separators.
QString clean(QString text)
{
    // Separators are removed, not escaped, so they do not come back on decoding: "A|B#1" is stored
    // as "AB1".
    text.remove(layoutSeparator);
    text.remove(itemSeparator);
    text.remove(partSeparator);
    return text;
}

QString colourText(const QColor &colour)
{
    // QColor::name gives "#rrggbb", and its "#" would read as an item separator. decodeLayout puts
    // it back.
    return colour.name().mid(1);
}

QString encodeItem(const CDataFile::layoutItem &item)
{
    // The position of each part is the format: decodeLayout and convertFourPartItem use the same
    // order, so a new part can only go at the end.
    const QStringList parts {QString::number(item.area),
                             colourText(item.titleColor),
                             clean(item.key),
                             QString::number(item.order),
                             clean(item.titleFont.toString()),
                             clean(item.valueFont.toString()),
                             visibility(item.titleVisible),
                             visibility(item.valueVisible),
                             clean(item.namePosition),
                             colourText(item.valueColor),
                             clean(item.alignment),
                             clean(item.imagePosition)};
    return parts.join(partSeparator);
}

// Decodes one layout text; false when it is malformed.
bool decodeLayout(const QVector<CDataFile::sfielddata> &fields,
                  const QString &text,
                  CDataFile::layoutType *layout)
{
    const QStringList parts = text.split(layoutSeparator);
    // The name and the items are required; the template name may be missing.
    if (parts.size() < 2)
        return false;
    layout->name = parts.at(0);
    layout->items.clear();
    const QStringList items = parts.at(1).split(itemSeparator);
    for (const QString &itemText : items) {
        // An empty item (a layout without items, or a stray "#") is as malformed as a short one.
        const QStringList p = itemText.split(partSeparator);
        // One short item rejects the whole layout. Eleven parts are enough because the twelfth,
        // the image position, has a default below.
        if (p.size() < 11)
            return false;
        CDataFile::layoutItem item;
        item.area = p.at(0).toInt();
        item.key = p.at(2);
        int index;
        if (readIndex(p.at(2), &index)) {
            // An index without a field drops just this item, and the layout stays valid.
            if (index < 0 || index >= fields.size())
                continue;
            item.key = fields.at(index).key;
        } else {
            // A key is kept even when no field has it, since the test below only drops items whose
            // field is found and not shown.
            index = CDataFile::findKeyInFields(fields, item.key);
        }
        // Icons and fields without an editor have no place in the preview.
        if (index >= 0 && index < fields.size() && !isShownField(fields.at(index).type))
            continue;
        item.titleColor = QColor(QLatin1Char('#') + p.at(1));
        item.valueColor = QColor(QLatin1Char('#') + p.at(9));
        item.order = p.at(3).toInt();
        item.titleFont.fromString(p.at(4));
        item.valueFont.fromString(p.at(5));
        // Anything other than "hidden" counts as visible, an empty part included.
        item.titleVisible = p.at(6) != QLatin1String("hidden");
        item.valueVisible = p.at(7) != QLatin1String("hidden");
        item.namePosition = p.at(8);
        item.alignment = p.at(10);
        item.imagePosition = p.size() > 11 ? p.at(11) : QStringLiteral("hide");
        layout->items.append(item);
    }
    layout->templateName = parts.size() > 2 ? parts.at(2) : QStringLiteral("default");
    return true;
}

// The older four-part item (area | style word | key or index | order) in the 12-part form.
QString convertFourPartItem(const QVector<CDataFile::sfielddata> &fields, const QStringList &p)
{
    // The style word packs, from the low end, 8 bits of label flags, 8 of value flags, and 4 bits
    // each for family, size, position and colour. For example, 0x01300080 gives a bold label,
    // Arial, size code 3 for 12 points, the position "above" and colour 0, black.
    QString area = p.at(0);
    // Unsigned, so that shifting down the top four bits brings in zeros. Colour codes from 8 up
    // make the stored number negative: -1879048192 is 0x90000000 and must give 9, not a negative
    // table index.
    const quint32 word = quint32(p.at(1).toInt());
    const int labelFlags = word & 255;
    const int valueFlags = (word >> 8) & 255;
    const int familyCode = (word >> 16) & 15;
    const int sizeCode = (word >> 20) & 15;
    const int positionCode = (word >> 24) & 15;
    const int colourCode = int(word >> 28);

    QFont font;
    static const char *const families[] = {"Arial",
                                           "Arial",
                                           "Courier New",
                                           "Times New Roman",
                                           "Verdana"};
    // Codes beyond this table or the size table leave the default of QFont in place.
    if (familyCode < 5)
        font.setFamily(QLatin1String(families[familyCode]));
    static const int sizes[] = {14, 8, 10, 12, 14, 16, 24, 36};
    if (sizeCode < 8)
        font.setPointSize(sizes[sizeCode]);
    QFont labelFont = font;
    QFont valueFont = font;

    bool labelVisible = true;
    // Bit 1 hides the text and skips the style bits; otherwise 128 is bold, 64 italic and 32
    // underline.
    auto applyFlags = [](int flags, QFont &f, bool &visible) {
        if (flags & 1) {
            visible = false;
            return;
        }
        f.setBold(flags & 128);
        f.setItalic(flags & 64);
        f.setUnderline(flags & 32);
    };
    // This special area becomes area 2 with a bold label. Its label flags are not applied, so the
    // label stays visible whatever they say.
    if (area == QLatin1String("1000000")) {
        area = QStringLiteral("2");
        labelFont.setBold(true);
    } else {
        applyFlags(labelFlags, labelFont, labelVisible);
    }
    bool valueVisible = true;
    applyFlags(valueFlags, valueFont, valueVisible);
    // Areas 4 and 5 get larger text, so size code 0 gives 24 points here instead of 14.
    if (area == QLatin1String("4") || area == QLatin1String("5")) {
        labelFont.setPointSize(labelFont.pointSize() + 10);
        valueFont.setPointSize(valueFont.pointSize() + 10);
    }
    const QString position = positionCode == 1   ? QStringLiteral("above")
                             : positionCode == 2 ? QStringLiteral("below")
                                                 : QStringLiteral("none");
    // One entry for each of the 16 values four bits can hold, written without "#" as the item
    // format needs.
    static const char *const colours[] = {"000000",
                                          "000000",
                                          "a0a0a4",
                                          "0000ff",
                                          "00ffff",
                                          "000080",
                                          "00ff00",
                                          "808000",
                                          "00ff00",
                                          "ff0000",
                                          "800000",
                                          "ffa500",
                                          "800080",
                                          "ff00ff",
                                          "ffff00",
                                          "ffffff"};
    const QString colour = QLatin1String(colours[colourCode & 15]);

    QString key = p.at(2);
    int index;
    // Indexes are replaced by keys because a key still names the right field after fields are
    // moved or removed. An index out of range is kept as it is.
    if (readIndex(key, &index) && index >= 0 && index < fields.size())
        key = fields.at(index).key;

    // The old form has one colour for title and value, so it fills both places, and no alignment
    // or image position, so these get fixed values.
    return QStringList {area,
                        colour,
                        key,
                        p.at(3),
                        clean(labelFont.toString()),
                        clean(valueFont.toString()),
                        visibility(labelVisible),
                        visibility(valueVisible),
                        position,
                        colour,
                        QStringLiteral("none"),
                        QStringLiteral("hide")}
            .join(partSeparator);
}

} // namespace

bool CDataFile::isValidLayoutName(const QString &name)
{
    // Separators are refused here because clean would silently change the name on saving.
    // "default" is reserved in any letter case, with or without spaces around it, since
    // checkLayouts looks for a layout of that name.
    const QString trimmed = name.trimmed();
    return !trimmed.isEmpty() && !name.contains(layoutSeparator) && !name.contains(itemSeparator)
           && !name.contains(partSeparator)
           && trimmed.compare(QLatin1String("default"), Qt::CaseInsensitive) != 0;
}

// A malformed layout text is left out while the others are decoded, so that one damaged
// layout never costs the user the rest: false only when texts exist and none decodes.
bool CDataFile::getLayouts(const CDataFile *collection, QList<layoutType> &result)
{
    result.clear();
    bool anyFailed = false;
    for (const QString &text : collection->layoutTexts) {
        layoutType layout;
        if (decodeLayout(collection->fields, text, &layout))
            result.append(layout);
        else
            anyFailed = true;
    }
    // A collection without any layout texts succeeds with an empty result.
    return !(anyFailed && result.isEmpty());
}

void CDataFile::setLayouts(CDataFile *collection, const QList<layoutType> &list)
{
    collection->layoutTexts.clear();
    for (const layoutType &layout : list) {
        QStringList items;
        // Items are written in list order, and their order member travels along as a part of its
        // own.
        for (const layoutItem &item : layout.items)
            items.append(encodeItem(item));
        collection->layoutTexts.append(clean(layout.name) + layoutSeparator
                                       + items.join(itemSeparator) + layoutSeparator
                                       + clean(layout.templateName));
    }
}

void CDataFile::checkLayouts()
{
    bool hasDefault = false;
    for (const QString &text : qAsConst(layoutTexts)) {
        const QStringList parts = text.split(layoutSeparator);
        if (parts.size() >= 2
            && parts.at(0).compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
            hasDefault = true;
    }
    // This must come before the conversion, because makeDefaultLayout writes four-part items that
    // decodeLayout would reject.
    if (!hasDefault)
        makeDefaultLayout();
    convertLayouts(false);
}

void CDataFile::makeDefaultLayout()
{
    QStringList items;
    // Every field gets an item here, even one that is not shown. The item count then differs from
    // the number of shown fields, which makes convertLayouts remove the surplus.
    for (const sfielddata &field : qAsConst(fields)) {
        items.append(QString::number(field.previewArea) + partSeparator
                     + QString::number(field.previewStyle) + partSeparator + field.key
                     + partSeparator + QString::number(field.previewOrder));
    }
    // The list is assigned, not extended, so afterwards this layout is the only one.
    layoutTexts = QStringList {QStringLiteral("Default") + layoutSeparator
                               + items.join(itemSeparator)};
}

void CDataFile::convertLayouts(bool force)
{
    QVector<int> shown;
    for (int i = 0; i < fields.size(); ++i) {
        if (isShownField(fields.at(i).type))
            shown.append(i);
    }
    // The field reference is the third part in both the four-part and the 12-part form, so one
    // test covers both, by key or by index.
    auto refersTo = [this](const QString &itemText, int fieldIndex) {
        const QString part = itemText.section(partSeparator, 2, 2);
        int index;
        return part == fields.at(fieldIndex).key
               || (readIndex(part, &index) && index == fieldIndex);
    };

    for (QString &text : layoutTexts) {
        const QStringList parts = text.split(layoutSeparator);
        if (parts.size() < 2)
            continue;
        QStringList items = parts.at(1).split(itemSeparator);
        // Comparing counts is a cheap sign that fields and items differ, but it misses one field
        // replaced by another: four shown fields and four items look right even if one item names
        // a removed field. force compares them regardless.
        if (force || shown.size() != items.size()) {
            for (int fieldIndex : qAsConst(shown)) {
                bool referred = false;
                for (const QString &item : qAsConst(items))
                    referred = referred || refersTo(item, fieldIndex);
                if (!referred) {
                    const sfielddata &f = fields.at(fieldIndex);
                    // Missing fields are added in the four-part form, to be converted by the loop
                    // below with the rest. Style word 0 gives a visible label and value in black
                    // Arial, 14 points.
                    items.append(QString::number(f.previewArea) + partSeparator
                                 + QStringLiteral("0") + partSeparator + f.key + partSeparator
                                 + QString::number(f.previewOrder));
                }
            }
            QStringList kept;
            // Items that name no shown field are dropped, which covers removed fields as well as
            // icons.
            for (const QString &item : qAsConst(items)) {
                bool referred = false;
                for (int fieldIndex : qAsConst(shown))
                    referred = referred || refersTo(item, fieldIndex);
                if (referred)
                    kept.append(item);
            }
            items = kept;
        }
        for (QString &item : items) {
            QStringList p = item.split(partSeparator);
            // The number of parts tells the forms apart, so running this again on converted texts
            // does not convert them twice.
            if (p.size() == 4) {
                item = convertFourPartItem(fields, p);
                continue;
            }
            int index;
            if (p.size() > 2 && readIndex(p.at(2), &index) && index >= 0 && index < fields.size()) {
                p[2] = fields.at(index).key;
                item = p.join(partSeparator);
            }
        }
        QString converted = parts.at(0) + layoutSeparator + items.join(itemSeparator);
        // The template name is carried over only if there was one; decodeLayout supplies "default"
        // otherwise.
        if (parts.size() > 2)
            converted += layoutSeparator + parts.at(2);
        text = converted;
    }
}
