/*
 * Turns grid rows into a static web site in two phases, so that a failure or a stop can be undone.
 * run() builds the index with its thumbnails, then copies the template's folder and fills the
 * template for each row that has an item; every result is staged in a COutputFile under a working
 * name. placeStaged() then syncs the volume and commits the staged files. errorText doubles as the
 * failure flag: once it is set, writeStaged() refuses further files and run() gives up at its next
 * check. createdFolders and writtenFiles record what removeWritten() has to take back.
 */
#include "chtmlsiteexport.h"

#include "cdatafile.h"
#include "coutputfile.h"
#include "coutputgrid.h"
#include "coutputscope.h"
#include "cstorage.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTableWidget>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

bool writeUtf8TextFile(const QString &path, const QString &text)
{
    return COutputFile::writeFile(path, text.toUtf8());
}

// cleanPath() drops a trailing slash, so the paths built as folder + "/items" have one fixed
// spelling; stagedSet compares them as plain strings.
CHtmlSiteExport::CHtmlSiteExport(CDataFile *collection, QTableWidget *grid, const QString &folder)
    : collection(collection)
    , grid(grid)
    , folder(QDir::cleanPath(folder))
{}

// Defined here because destroying the staged unique_ptrs needs the complete COutputFile, which the
// header only declares.
CHtmlSiteExport::~CHtmlSiteExport() = default;

bool CHtmlSiteExport::isPlainFileName(const QString &name)
{
    // Both kinds of slash are refused on every platform, and a null character too, because the
    // system's file calls would end the name there.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && !name.contains(QChar(0));
}

bool CHtmlSiteExport::makeFolder(const QString &path)
{
    if (QFileInfo(path).isDir())
        return true;
    // Every level made here is noted, so a cancel takes away exactly what this run made.
    QStringList missing;
    // Climbs until an existing level is found. For /a/b/c with only /a present, missing becomes
    // /a/b, /a/b/c: prepending keeps parents before children, the order mkdir needs.
    QString level = path;
    while (!level.isEmpty() && !QFileInfo::exists(level)) {
        missing.prepend(level);
        // The root is its own parent, so an unchanged path ends the climb instead of looping
        // forever.
        const QString up = QFileInfo(level).path();
        if (up == level)
            break;
        level = up;
    }
    for (const QString &dir : qAsConst(missing)) {
        // mkdir makes one level at a time and fails if the level has appeared meanwhile, so a
        // folder made by somebody else is never noted as this run's own.
        if (::mkdir(QFile::encodeName(dir).constData(), 0777) != 0) {
            if (errorText.isEmpty())
                errorText = QDir::toNativeSeparators(dir) + QStringLiteral(": ")
                            + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        createdFolders.append(dir);
    }
    // Also answers for a path that exists but is no folder: nothing was missing then, and the
    // result is false.
    return QFileInfo(path).isDir();
}

bool CHtmlSiteExport::makeFolders()
{
    // The order matters for the undo: createdFolders ends up with parents first, and
    // removeWritten() walks it backwards.
    return makeFolder(folder) && makeFolder(folder + QStringLiteral("/items"))
           && makeFolder(folder + QStringLiteral("/items/images"));
}

bool CHtmlSiteExport::stage(const QString &path, const QByteArray &bytes)
{
    return writeStaged(path, [&bytes](COutputFile *file) { return file->write(bytes); });
}

bool CHtmlSiteExport::stageCopy(const QString &source, const QString &path)
{
    // A picture missing from the store is left out of the site; only a failed write ends it.
    if (!QFileInfo(source).isReadable())
        return false;
    return writeStaged(path, [&source](COutputFile *file) { return file->writeCopyOf(source); });
}

bool CHtmlSiteExport::writeStaged(const QString &path, const std::function<bool(COutputFile *)> &content)
{
    // The first failure is final. Callers that ignore a false result, such as pictureBlock(),
    // still cannot hide it, because the next file is refused as well.
    if (writeFailed())
        return false;
    // Nothing reaches the disk file by file: the whole site is brought there at once before
    // its files take their names.
    auto file = std::make_unique<COutputFile>(path, COutputFile::SYNC_LATER);
    if (!file->open() || !content(file.get()) || !file->finish()) {
        errorText = QDir::toNativeSeparators(path) + QStringLiteral(": ") + file->errorString();
        return false;
    }
    // Until the commit the file does not exist under its final name, so stagedSet is the only way
    // to learn that a path is already taken by this run.
    stagedSet.insert(path);
    staged.push_back(std::move(file));
    return true;
}

bool CHtmlSiteExport::stageImage(const QString &path, const QImage &image, const char *format)
{
    // The picture is encoded in memory first. If that fails, errorText stays empty and the picture
    // is merely left out; only a failed write in stage() ends the export.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format))
        return false;
    return stage(path, bytes);
}

bool CHtmlSiteExport::placeStaged()
{
    QString reason;
    // The sync has to come before the first commit: a file that takes its final name then already
    // has its contents on the disk.
    if (!COutputFile::syncVolume(folder, &reason)) {
        errorText = QDir::toNativeSeparators(folder) + QStringLiteral(": ") + reason;
        return false;
    }
    // Commits follow the staging order: the index's thumbnails, the index, the template's files,
    // then for each item its new pictures and its page. Each success is noted at once, so after a
    // failure writtenFiles tells exactly which names were taken.
    for (const std::unique_ptr<COutputFile> &file : staged) {
        if (!file->commit()) {
            errorText = QDir::toNativeSeparators(file->target()) + QStringLiteral(": ") + file->errorString();
            return false;
        }
        writtenFiles.append(file->target());
    }
    staged.clear();
    stagedSet.clear();
    return true;
}

void CHtmlSiteExport::removeWritten()
{
    // The files not yet committed go first, since rmdir below only removes empty folders.
    staged.clear();
    stagedSet.clear();
    for (const QString &path : qAsConst(writtenFiles))
        QFile::remove(path);
    writtenFiles.clear();
    // Backwards, so "items/images" goes before "items" and that before the site folder. A folder
    // that holds anything else stays, because rmdir fails on it.
    for (int i = createdFolders.size() - 1; i >= 0; --i)
        QDir().rmdir(createdFolders.at(i));
    createdFolders.clear();
}

void CHtmlSiteExport::step(double value)
{
    done += value;
    if (progress)
        progress(done);
    // Lets the window repaint and a stop request arrive during the export; stopNow() sees the
    // request at its next call. Other event handlers can run here too, so the collection and the
    // grid must outlive the run.
    QCoreApplication::processEvents();
}

int CHtmlSiteExport::run(const QList<int> &rows)
{
    done = 0.0;
    // Must be empty before anything is staged, since writeFailed() looks at nothing else.
    errorText.clear();
    auto failed = [this](int result) {
        removeWritten();
        return result;
    };
    if (!makeFolders())
        return failed(EXPORT_INDEX_FAILED);
    bool stopped = false;
    // An empty text comes back both for a failed write and for a stop. The failure is checked
    // first, because stopped is only set in the other cases.
    const QString index = indexPage(rows, &stopped);
    if (writeFailed())
        return failed(EXPORT_FAILED);
    if (stopped)
        return failed(EXPORT_CANCELLED);
    // The index takes its name first: when it cannot, no page of this run has replaced one of
    // an earlier site.
    const QString indexPath = folder + QStringLiteral("/index.html");
    if (!stage(indexPath, index.toUtf8()))
        return failed(EXPORT_INDEX_FAILED);

    const QString page = prepareTemplate();
    if (writeFailed())
        return failed(EXPORT_FAILED);
    // The index has used the first 30 points. With 140 rows each page adds 0.5; an empty list
    // avoids the division and exports just the index.
    const double share = rows.isEmpty() ? 0.0 : 70.0 / rows.size();
    for (int row : rows) {
        int itemId = 0;
        const int record = COutputScope::rowRecord(grid, collection, row);
        // The same test as for the links in indexPage(), so a row without an item gets neither a
        // page nor a link to one.
        if (record < 0 || !COutputGrid::itemIdOfRow(grid, row, &itemId))
            continue;
        const QString path = folder + QStringLiteral("/items/item") + QString::number(itemId)
                             + QStringLiteral(".html");
        // Pictures are staged while the text is built. If one of them failed to be written, the
        // stage() call below refuses the page and the export ends there.
        const QString text = itemPage(page, record);
        if (!stage(path, text.toUtf8()))
            return failed(EXPORT_FAILED);
        if (stopNow())
            return failed(EXPORT_CANCELLED);
        step(share);
    }
    if (!placeStaged()) {
        // Files that took their names already replaced earlier ones: they stay.
        const bool indexPlaced = writtenFiles.contains(indexPath);
        staged.clear();
        stagedSet.clear();
        // With the index still unplaced the run is undone. Once it is placed, the files that took
        // their names are kept and only the working files are dropped.
        if (!indexPlaced)
            return failed(EXPORT_INDEX_FAILED);
        return EXPORT_FAILED;
    }
    return EXPORT_DONE;
}

QString CHtmlSiteExport::indexPage(const QList<int> &rows, bool *stopped)
{
    const QList<int> columns = COutputGrid::shownColumns(grid);
    const int thumb = COutputGrid::thumbColumn(grid, collection);
    const QString images = folder + QStringLiteral("/items/images/");

    QString html = QStringLiteral(
            "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
            "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\"> \t\t\t\r\n"
            "<html xmlns=\"http://www.w3.org/1999/xhtml\"> \t\t\t\r\n"
            "<head> <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"
            "\r\n<title>");
    html += (collection ? collection->name : QString()).toHtmlEscaped();
    html += QStringLiteral(
            "</title>\r\n<style type=\"text/css\">\r\ntd {\r\npadding: 4px 4px 4px 4px; }\r\nth {\r\n"
            "padding: 4px 4px 4px 4px; } </style></head>\r\n<body>\r\n"
            "<table rules=\"all\" border=\"1\" align=\"center\" summary=\"\"><thead>\r\n<tr>");
    for (int c : columns) {
        html += QStringLiteral("<th>");
        if (const QTableWidgetItem *header = grid->horizontalHeaderItem(c)) {
            // The star is replaced after the escaping; the other way round the ampersand of the
            // character reference would be escaped and show as text.
            QString text = header->text().toHtmlEscaped();
            html += text.replace(QChar(0x2605), QLatin1String("&#9734;"));
        }
        html += QStringLiteral("</th>");
    }
    html += QStringLiteral("</tr></thead>\r\n<tbody>");

    // The index's 30 points are shared among the rows: 60 rows add 0.5 each.
    const double share = rows.isEmpty() ? 0.0 : 30.0 / rows.size();
    bool haveNoImage = false;
    if (collection && !collection->noImage.isNull()) {
        // One shared picture serves every row without previews, and it is linked only if it was
        // really staged. Scaling keeps the proportions, so 400 x 200 becomes 80 x 40.
        const QString path = images + QStringLiteral("thumb-noimage.png");
        const QImage small = collection->noImage.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        haveNoImage = stageImage(path, small, "PNG");
    }

    for (int row : rows) {
        int itemId = 0;
        const int record = COutputScope::rowRecord(grid, collection, row);
        // Only rows that get a page of their own link to one.
        const bool linked = record >= 0 && COutputGrid::itemIdOfRow(grid, row, &itemId);
        // Only the first cell that exists in a row carries the link; a missing cell is passed over
        // and leaves it to the next column.
        bool linkPlaced = false;
        html += QStringLiteral("<tr>");
        for (int c : columns) {
            html += QStringLiteral("<td>");
            const QTableWidgetItem *cell = grid->item(row, c);
            if (!cell) {
                html += QStringLiteral("&nbsp;</td>");
                continue;
            }
            QString content;
            if (c == thumb) {
                if (record >= 0 && collection->storage) {
                    const QList<QImage *> previews = collection->storage->getRecordPreviews(record);
                    for (int n = 0; n < previews.size(); ++n) {
                        // Record and picture numbers are kept apart so that no two pictures
                        // share a name (1 and 12 against 11 and 2).
                        const QString name = QStringLiteral("thumb%1_%2.jpg").arg(record).arg(n);
                        const QImage small = previews.at(n)->scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                        if (stageImage(images + name, small, "JPG"))
                            content += QStringLiteral("<img src=\"items/images/") + name
                                       + QStringLiteral("\" alt=\"\" hspace=\"1\" vspace=\"1\" />");
                    }
                    if (previews.isEmpty() && haveNoImage)
                        content += QStringLiteral("<img src=\"items/images/thumb-noimage.png\" "
                                                  "alt=\"\" hspace=\"1\" vspace=\"1\" />");
                }
                // Covers a row without an item, a collection without storage and pictures that
                // could not be encoded, so the cell and a link around it never end up empty.
                if (content.isEmpty())
                    content = QStringLiteral("&nbsp;");
            } else {
                content = COutputGrid::cellHtml(cell->text());
            }
            if (linked && !linkPlaced) {
                html += QStringLiteral("<a href=\"items/item") + QString::number(itemId)
                        + QStringLiteral(".html\">") + content + QStringLiteral("</a>");
                linkPlaced = true;
            } else {
                html += content;
            }
            html += QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
        // Checked once per row: a failed thumbnail only drops its own tag above, and this is where
        // it ends the page. stopped is left alone here, so the caller has to initialise it.
        if (writeFailed())
            return QString();
        if (stopNow()) {
            *stopped = true;
            return QString();
        }
        step(share);
    }
    html += QStringLiteral("\r\n</tbody></table>\r\n</body>\r\n</html>");
    *stopped = false;
    return html;
}

bool CHtmlSiteExport::copyTree(const QString &source, const QString &target)
{
    const QDir from(source);
    if (!from.exists())
        return false;
    // Ends at the first folder or file that fails. Files staged up to then stay staged and are
    // still placed if the run goes on.
    bool ok = makeFolder(target);
    QDirIterator it(source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (ok && it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Links could lead out of the template's folder: only its own files are copied.
        if (info.isSymLink())
            continue;
        const QString relative = from.relativeFilePath(path);
        if (relative.startsWith(QLatin1String("..")))
            continue;
        const QString to = target + QLatin1Char('/') + relative;
        if (info.isDir()) {
            ok = makeFolder(to);
        } else {
            ok = stageCopy(path, to);
        }
    }
    return ok;
}

QString CHtmlSiteExport::prepareTemplate()
{
    QString page = pageTemplate;
    if (templateName == QLatin1String("default"))
        return page;
    QString base = templateName;
    base.remove(QStringLiteral(".html"));
    // The name comes from the collection: it may only name a folder inside "items".
    if (!isPlainFileName(base))
        return page;
    if (copyTree(templateRoot + base, folder + QStringLiteral("/items/") + base))
        page.remove(QUrl::fromLocalFile(templateRoot).toString(QUrl::FullyEncoded));
    return page;
}

QString CHtmlSiteExport::itemPage(const QString &pageTemplate, int record)
{
    // Markers stand between "%%%" signs: "Name: %%%VARab,1%%%." splits into three parts, of which
    // the middle one belongs to the field with the key "ab". Parts that match no field are passed
    // on unchanged, which is how the template's own markup gets through.
    const QStringList parts = pageTemplate.split(QStringLiteral("%%%"));
    QString page;
    for (const QString &part : parts) {
        int field = -1;
        for (int f = 0; collection && f < collection->fields.size(); ++f) {
            const QString &key = collection->fields.at(f).key;
            if (!key.isEmpty() && part.startsWith(QStringLiteral("VAR") + key)) {
                field = f;
                break;
            }
        }
        page += field < 0 ? part : replaceMarker(part, field, record);
    }
    return page;
}

QString CHtmlSiteExport::replaceMarker(const QString &part, int field, int record)
{
    // The parts after the commas steer the output: "VARab,0" gives the field's title, "VARab,1" or
    // a bare "VARab" its value. Another number leaves the marker's text in the page.
    const QStringList a = part.split(QLatin1Char(','));
    const CDataFile::sfielddata &definition = collection->fields.at(field);
    const CDataFile::slinedata *item = collection->records.at(record);
    // An item may hold fewer values than there are fields; the missing ones count as empty. The
    // pointer is untyped, so each cast below must fit the field's type.
    const void *v = field < item->values.size() ? item->values.at(field) : nullptr;
    const int type = definition.type;

    if (type == CDataFile::FT_IMAGELIST) {
        if (a.size() >= 2 && a.at(1) == QLatin1String("0"))
            return definition.title.toHtmlEscaped();
        return pictureBlock(a, v);
    }
    if (a.size() >= 2 && a.at(1) == QLatin1String("0"))
        return definition.title.toHtmlEscaped();
    if (a.size() >= 2 && a.at(1) != QLatin1String("1"))
        return part;
    if (!v)
        return QString();

    switch (type) {
    case CDataFile::FT_NUMBER:
    case CDataFile::FT_INTEGER:
    case CDataFile::FT_FORMULA:
        return collection->getValueText(item->values, field, true).toHtmlEscaped();
    case CDataFile::FT_DATE: {
        // The date is packed into one integer: the upper 16 bits, then two single bytes.
        // 0x07E8050C is passed on as 2024, 5 and 12.
        const int d = *static_cast<const int *>(v);
        return CDataFile::formatPartialDate(d >> 16, (d >> 8) & 0xFF, d & 0xFF, collection->dateFormat)
                .toHtmlEscaped();
    }
    case CDataFile::FT_STRING:
    case CDataFile::FT_CATEGORY:
    case CDataFile::FT_FIXEDCATEGORY:
        return static_cast<const QString *>(v)->toHtmlEscaped();
    case CDataFile::FT_TEXT:
        return textWithLinks(*static_cast<const QString *>(v));
    case CDataFile::FT_TAGS: {
        QString text;
        // A tag is an index into the field's value list, and one outside the list is skipped. With
        // the values red, green, blue the tags 0 and 2 give "red; blue; ", ending separator
        // included.
        for (int tag : *static_cast<const QList<int> *>(v)) {
            if (tag >= 0 && tag < definition.values.size())
                text += definition.values.at(tag).toHtmlEscaped() + QStringLiteral("; ");
        }
        return text;
    }
    case CDataFile::FT_RATING:
        // One asterisk per point, so 3 gives "***"; a negative value counts as 0.
        return QString(qMax(0, *static_cast<const int *>(v)), QLatin1Char('*'));
    case CDataFile::FT_AUTHORS:
        // simplified() turns line breaks and runs of spaces into single spaces, which keeps the
        // names on one line.
        return collection->getValueText(item->values, field, false).simplified().toHtmlEscaped();
    case CDataFile::FT_LOCATION: {
        // Unlike the other types, a location needs the comma form; a bare marker is left as it
        // stands.
        if (a.size() < 2)
            return part;
        const auto *location = static_cast<const CDataFile::slocationvalue *>(v);
        const QString url = mapUrl ? mapUrl(location->latitude, location->longitude) : QString();
        return QStringLiteral("<a href=\"") + url.toHtmlEscaped() + QStringLiteral("\">")
               + collection->getValueText(item->values, field, false).toHtmlEscaped()
               + QStringLiteral("</a>");
    }
    case CDataFile::FT_TIME:
        return collection->getValueText(item->values, field, false).toHtmlEscaped();
    default:
        return part;
    }
}

QString CHtmlSiteExport::pictureBlock(const QStringList &a, const void *value)
{
    const auto *images = static_cast<const CDataFile::ImageList *>(value);
    // A picture marker needs exactly eight parts: 3 and 4 are the largest width and height in
    // pixels, 5 is markup put before the picture, 6 places the caption ("top" or "bottom",
    // anything else omits it) and 7 is markup put after it. The markup comes from the template and
    // is written unescaped.
    if (!images || images->isEmpty() || a.size() != 8)
        return QString();
    QString html;
    const QString target = folder + QStringLiteral("/items/images/");
    for (const CDataFile::simageitem &image : *images) {
        const QString source = collection->storage ? collection->storage->getImagePath(image.id) : QString();
        const QString name = QFileInfo(source).fileName();
        // An image for which the storage gives no path has an empty name and is skipped here as
        // well.
        if (!isPlainFileName(name))
            continue;
        // Several items may show the same picture. It is copied once: the disk is asked for files
        // already there, stagedSet for those still under a working name.
        if (!QFileInfo::exists(target + name) && !stagedSet.contains(target + name))
            stageCopy(source, target + name);
        const QString caption = image.caption.toHtmlEscaped();
        const QString src = QStringLiteral("images/") + name;
        if (a.at(6) == QLatin1String("top"))
            html += caption + QStringLiteral("<br>");
        html += a.at(5) + QStringLiteral("<div class=\"thumbnail\">");
        html += a.at(5) + QStringLiteral("<span><img alt=\"\" style=\"max-width: 550px; max-height: 350px;\" ");
        html += QStringLiteral("src=\"") + src + QStringLiteral("\" /></span>");
        html += QStringLiteral("<a target=\"_blank\" href=\"") + src;
        html += QStringLiteral("\"><img alt=\"\" style=\"max-width: ") + a.at(3) + QStringLiteral("px; max-height: ")
                + a.at(4) + QStringLiteral("px;\" ");
        html += QStringLiteral("src=\"") + src + QStringLiteral("\" /></a>");
        html += QStringLiteral("</div>");
        if (a.at(6) == QLatin1String("bottom"))
            html += caption + QStringLiteral("<br>");
        html += a.at(7);
    }
    return html;
}

QString CHtmlSiteExport::textWithLinks(const QString &t)
{
    struct Link
    {
        int start;
        int end;
    };
    QList<Link> links;
    bool open = false;
    const int n = t.size();
    for (int i = 0; i < n; ++i) {
        if (!open) {
            const QString head = t.mid(i, 8);
            for (const char *prefix : {"http://", "https://", "ftp://", "file://"}) {
                if (head.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) {
                    // The end is provisional, up to the last character, until white space or the
                    // end of the text settles it.
                    links.append({i, n - 1});
                    open = true;
                    break;
                }
            }
            if (open && i == n - 1)
                open = false;
            continue;
        }
        if (i == n - 1) {
            // The last character belongs to the link unless it is white space, which then goes out
            // as plain text after the link.
            links.last().end = t.at(i).isSpace() ? i - 1 : i;
            open = false;
        } else if (t.at(i).isSpace()) {
            links.last().end = i - 1;
            open = false;
        }
    }

    auto plain = [](const QString &text) {
        // Escaping comes first, so that the line break tags added afterwards stay markup.
        QString html = text.toHtmlEscaped();
        html.replace(QLatin1Char('\n'), QLatin1String("<br />"));
        return html;
    };
    QString html;
    int from = 0;
    for (const Link &link : qAsConst(links)) {
        html += plain(t.mid(from, link.start - from));
        const QString url = t.mid(link.start, link.end - link.start + 1);
        if (url.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
            // A page put on a web server has no business showing where files lie on this
            // machine: only the file's name is shown.
            html += QLatin1Char('[') + QFileInfo(QUrl(url).toLocalFile()).fileName().toHtmlEscaped()
                    + QLatin1Char(']');
        } else if (!QUrl(url, QUrl::TolerantMode).isValid()) {
            html += plain(url);
        } else {
            // The address is written encoded, so that it is a valid URI whatever it holds.
            const QString href = QString::fromLatin1(QUrl(url, QUrl::TolerantMode).toEncoded());
            // Encoding leaves an ampersand such as the one in "?x=1&y=2" alone, so the address
            // still has to be escaped for the attribute. The visible text keeps the spelling of
            // the value.
            html += QStringLiteral("<a href=\"") + href.toHtmlEscaped() + QStringLiteral("\">")
                    + url.toHtmlEscaped() + QStringLiteral("</a>");
        }
        // Continues right behind the link, so the white space that ended it is kept in the next
        // plain piece.
        from = link.end + 1;
    }
    html += plain(t.mid(from));
    return html;
}
