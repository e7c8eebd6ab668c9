/*
 * Moves items between the collection and CSV files. The export commands differ in the list of
 * record indexes they build and meet in exportCsv; import first lets CCsvImporter prepare the
 * bytes and then commits them. Both directions share one frame: a scope guard that undoes the
 * suspension on each way out, an options window for codec and delimiter, a file dialog, and a
 * progress window fed through a callback. Import ends with previews for the new items, a summary
 * and a refresh of the views.
 */
#include "cshelfkeep.h"

#include "cappsettings.h"
#include "ccsvexporter.h"
#include "ccsvimporter.h"
#include "ccsvtransferdlg.h"
#include "ccsvtransferdlgwin.h"
#include "cdatagrid.h"
#include "chandoverreceiver.h"
#include "cinfodlgwin.h"
#include "clistwidget.h"
#include "cprogressdialog.h"
#include "cthemeresources.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

// The CSV commands: export of all, the selected or the visible items, and import into the open
// collection. While one runs, autosave waits, and a collection handed over by a later start of
// the program is opened only once the command has ended.

namespace {

// Keeps the last hand-over request that arrives while a command runs, and delivers it when
// the command is over.
class HandOverHold
{
public:
    // A null receiver is allowed: the connection then stays empty, and disconnecting an empty one
    // does nothing. The lambda stores into this object, so the object has to stay where it was
    // built until the destructor cuts the connection.
    explicit HandOverHold(CShelfkeep *owner, CHandOverReceiver *receiver)
    {
        if (receiver)
            connection = QObject::connect(receiver, &CHandOverReceiver::listReceived, owner,
                                          [this](const QStringList &list) { held = list; });
    }
    ~HandOverHold() { QObject::disconnect(connection); }
    // Each request replaces the one before it. An empty list means that there is nothing to
    // deliver.
    QStringList held;

private:
    QMetaObject::Connection connection;
};

// Lets the window breathe a few times a second during long loops, not after every row.
class Breather
{
public:
    // The clock starts with the object, so the first turn comes 50 ms into the loop at the
    // earliest.
    Breather() { timer.start(); }
    bool due()
    {
        // Fifty milliseconds allow at most twenty turns a second. A loop that ends sooner gets
        // none, so callers can't count on a last update at 100 percent.
        if (timer.elapsed() < 50)
            return false;
        // Restarted on an accepted turn alone. Restarting on each call would keep a fast loop
        // below 50 ms for good, and no turn would ever come.
        timer.restart();
        return true;
    }

private:
    QElapsedTimer timer;
};

} // namespace

void CShelfkeep::OnExportCSV()
{
    if (dataFile->isNull())
        return;
    QList<int> records;
    records.reserve(dataFile->records.size());
    // Plain record indexes from 0 to size - 1, in the order of the collection, whatever the grid
    // shows or how it is sorted.
    for (int i = 0; i < dataFile->records.size(); ++i)
        records << i;
    exportCsv(records, false);
}

void CShelfkeep::OnExportCSVSel()
{
    OnExportCSVSel(false);
}

void CShelfkeep::OnExportCSVVisible()
{
    OnExportCSVSel(true);
}

void CShelfkeep::OnExportCSVSel(bool visible)
{
    if (dataFile->isNull() || !listWidget || !listWidget->grid)
        return;
    QList<int> records;
    if (visible) {
        // Walking the rows gives the file the order seen on screen. A row that stands for no
        // record gives a negative index and is left out.
        for (int row = 0; row < listWidget->grid->rowCount(); ++row) {
            const int record = gridRowRecord(row);
            if (record >= 0)
                records << record;
        }
    } else {
        records = selectedGridRecords();
    }
    exportCsv(records, true);
}

// Runs the whole export for the given record indexes. The fromGrid flag picks the caption, the
// file types offered and the exporter's stars setting. Returns false when a dialog is dismissed or
// the file isn't written, and true once it is written, even if some pictures could not be copied.
bool CShelfkeep::exportCsv(const QList<int> &records, bool fromGrid)
{
    suspendAutoSave();
    HandOverHold hold(this, udpSocket);
    // Declared after hold, so it is destroyed before it and can still read hold.held. It covers
    // each return below, including those from the dismissed dialogs.
    const auto resume = qScopeGuard([this, &hold] {
        resumeAutoSave();
        if (!hold.held.isEmpty()) {
            // The list is copied because hold is gone when the timer fires. The zero delay moves
            // the delivery to the event loop, after this function has returned and its windows are
            // destroyed; with this widget as context, nothing is called if it has been deleted by
            // then.
            const QStringList list = hold.held;
            QTimer::singleShot(0, this, [this, list] { onHandOverList(list); });
        }
    });

    QString codec;
    QString delimiter;
    {
        // The last argument sets the direction: 0 here for export, 1 in OnImportCSV.
        CCSVTransferDlgWin window(dataFile, settings, this, 0);
        window.exec();
        if (window.content->accepted != 1)
            return false;
        // Both values are read while the window still exists; it is destroyed at the end of this
        // block, before the file dialog opens.
        codec = window.content->codecName();
        delimiter = window.content->delimiter();
    }

    QString docs = settings ? settings->getDocsPath() : QString();
    const QString filter = fromGrid
                                   ? QStringLiteral("CSV ") + translate(langTable, QStringLiteral("Files"))
                                             + QStringLiteral(" (*.csv)")
                                   : QStringLiteral("CSV ") + translate(langTable, QStringLiteral("Files"))
                                             + QStringLiteral(" (*.csv);;")
                                             + translate(langTable, QStringLiteral("Text files"))
                                             + QStringLiteral("(*.txt)");
    const QString caption = fromGrid ? translate(langTable, QStringLiteral("Export to"))
                                               + QStringLiteral(" .CSV")
                                     : translate(langTable, QStringLiteral("Export to file"));
    QString path = QFileDialog::getSaveFileName(this, caption, docs, filter);
    if (path.isEmpty())
        return false;
    // A name typed without an ending gets one: "list" becomes "list.csv", while "list.txt" stays
    // as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");

    CProgressDialog progress(translate(langTable, QStringLiteral("Export")) + QStringLiteral("..."),
                             translate(langTable, QStringLiteral("Cancel")),
                             0,
                             100,
                             this);
    progress.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (settings && settings->theme)
        progress.setStyleSheet(settings->theme->progressStyle);
    progress.setFixedSize(250, 80);
    progress.setWindowModality(Qt::WindowModal);
    progress.show();
    progress.setValue(0);

    CCsvExporter exporter(dataFile, storage);
    exporter.codecName = codec;
    // One character separates the cells, so the first one of the text counts, and an empty text
    // means a comma. The emptiness test has to come first, because at(0) on an empty string is out
    // of range.
    exporter.delimiter = delimiter.isEmpty() ? QChar(QLatin1Char(',')) : delimiter.at(0);
    exporter.stars = fromGrid;
    Breather breather;
    // The exporter calls this with its progress and gets false once the user has cancelled. With
    // 30 of 120 items done the bar shows 25; a total of 0 shows 100 and avoids a division by zero.
    // The lambda holds references, so progress and breather must outlive write().
    exporter.progress = [&progress, &breather](int done, int total) {
        if (breather.due()) {
            progress.setValue(total > 0 ? 100.0 * done / total : 100.0);
            // Lets the window repaint and the click on Cancel arrive while the loop keeps the main
            // thread busy.
            progress.processEvents();
        }
        return !progress.wasCanceled();
    };
    const bool written = exporter.write(path, records);
    // Hidden before any message box opens, so that the two windows don't stand over each other.
    progress.hide();
    if (!written) {
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")),
                             translate(langTable, exporter.errorText) + QStringLiteral("\n")
                                     + QDir::toNativeSeparators(path)
                                     + (exporter.errorReason.isEmpty() ? QString()
                                                                       : QStringLiteral("\n") + exporter.errorReason),
                             settings, this);
        return false;
    }
    // The CSV file itself is in place by now, so pictures left behind are reported without turning
    // the result into a failure.
    if (exporter.imagesNotCopied > 0)
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")),
                             translate(langTable, QStringLiteral("%1 picture(s) could not be copied beside the file."))
                                     .arg(exporter.imagesNotCopied)
                                     + QStringLiteral("\n") + exporter.imageError,
                             settings, this);
    return true;
}

// Asks for options and file, has the bytes prepared, asks once about outside pictures if there are
// any, then commits. The guard below serves the many early returns in the same way as in
// exportCsv.
void CShelfkeep::OnImportCSV()
{
    if (dataFile->isNull())
        return;
    suspendAutoSave();
    HandOverHold hold(this, udpSocket);
    const auto resume = qScopeGuard([this, &hold] {
        resumeAutoSave();
        if (!hold.held.isEmpty()) {
            const QStringList list = hold.held;
            QTimer::singleShot(0, this, [this, list] { onHandOverList(list); });
        }
    });

    QString codec;
    QString delimiter;
    {
        CCSVTransferDlgWin window(dataFile, settings, this, 1);
        window.exec();
        if (window.content->accepted != 1)
            return;
        codec = window.content->codecName();
        delimiter = window.content->delimiter();
    }
    const QString path = QFileDialog::getOpenFileName(
            this,
            translate(langTable, QStringLiteral("Import from file")),
            settings ? settings->getDocsPath() : QString(),
            QStringLiteral("CSV ") + translate(langTable, QStringLiteral("Files"))
                    + QStringLiteral(" (*.csv);;")
                    + translate(langTable, QStringLiteral("Text files")) + QStringLiteral("(*.txt)"));
    if (path.isEmpty())
        return;

    auto error = [this](const QString &text) {
        CInfoDlgWin::message(translate(langTable, QStringLiteral("Error")), text, settings, this);
    };
    const QFileInfo info(path);
    QFile file(path);
    // Only a regular file: a pipe or a device would block the read or never end.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        error(translate(langTable, QStringLiteral("Can't open file!")));
        return;
    }
    if (file.size() == 0)
        return;
    // The file is read whole and closed at once, so it isn't held open during the questions and
    // the import that follow.
    const QByteArray bytes = file.readAll();
    file.close();

    CCsvImporter importer(dataFile, storage);
    importer.codecName = codec;
    importer.delimiter = delimiter;
    // absolutePath() ends without a slash: for /data/list.csv the importer gets "/data/".
    importer.csvFolder = info.absolutePath() + QLatin1Char('/');
    importer.translations = langTable;
    // A refusal shows the importer's error text with at most five of its problems, so that a long
    // list can't outgrow the message box.
    if (!importer.prepare(bytes)) {
        QString text = importer.errorText;
        if (!importer.problems.isEmpty())
            text += QStringLiteral("\n") + importer.problems.mid(0, 5).join(QLatin1Char('\n'));
        error(text);
        return;
    }
    if (!importer.outsidePictures.isEmpty()) {
        // Pictures from elsewhere on the disk are read only when the user agrees, once.
        importer.loadOutsidePictures
                = CInfoDlgWin::question(
                          translate(langTable, QStringLiteral("Question")),
                          translate(langTable,
                                    QStringLiteral("The file names %1 picture(s) outside its folder, such as %2. Load them too?"))
                                  .arg(importer.outsidePictures.size())
                                  .arg(QDir::toNativeSeparators(importer.outsidePictures.first())),
                          settings, this)
                  == 0;
    }

    // Marks where the new items begin. With 100 records before and 20 added, the preview loop
    // below runs over indexes 100 to 119.
    const int before = dataFile->records.size();
    int added = 0;
    {
        CProgressDialog progress(translate(langTable, QStringLiteral("Import"))
                                         + QStringLiteral("..."),
                                 translate(langTable, QStringLiteral("Cancel")),
                                 0,
                                 100,
                                 this);
        progress.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        if (settings && settings->theme)
            progress.setStyleSheet(settings->theme->progressStyle);
        // The callback given to commit() returns nothing, unlike the one for export, so there is
        // no way to stop halfway and no button that would promise it.
        progress.hideCancel();
        progress.setFixedSize(250, 80);
        progress.setWindowModality(Qt::WindowModal);
        progress.show();
        Breather breather;
        added = importer.commit([&progress, &breather](int done, int total) {
            if (breather.due()) {
                progress.setValue(total > 0 ? 100.0 * done / total : 100.0);
                progress.processEvents();
            }
        });

        // The new items' previews; the items already there keep theirs.
        const int iconField = dataFile->findFieldByType(CDataFile::FT_ICON);
        const int imageField = dataFile->findFieldByType(CDataFile::FT_IMAGELIST);
        // Previews need both an icon field and a picture field; a collection that lacks either
        // skips the step.
        if (storage && iconField >= 0 && imageField >= 0) {
            progress.setText(translate(langTable, QStringLiteral("Updating Icons..."))
                             + QStringLiteral("..."));
            for (int i = before; i < dataFile->records.size(); ++i) {
                // A missing item, a value list too short for the picture field and an empty
                // picture value are each passed over.
                CDataFile::slinedata *item = dataFile->records.at(i);
                if (!item || imageField >= item->values.size() || !item->values.at(imageField))
                    continue;
                // The cast holds because imageField was looked up by the type FT_IMAGELIST; an
                // index of another field type must not get here.
                storage->loadPreviews(
                        i, *static_cast<CDataFile::ImageList *>(item->values.at(imageField)), true,
                        false);
                if (breather.due()) {
                    // Counted from the first new item: with before = 100 and added = 20, index 104
                    // is the fifth and gives 25. qMax keeps the divisor from being zero.
                    progress.setValue(100.0 * (i - before + 1) / qMax(1, added));
                    progress.processEvents();
                }
            }
        }
        progress.hide();
    }

    QString summary = QString::number(added) + QLatin1Char(' ')
                      + translate(langTable, QStringLiteral("items successfully imported"));
    if (!importer.notPictures.isEmpty()) {
        // Entries of picture cells that name no picture file were left out: say which.
        summary += QStringLiteral("\n\n")
                   + translate(langTable,
                               QStringLiteral("%1 entries of picture cells name no picture file and were left out:"))
                             .arg(importer.notPictures.size());
        // Five names at most are listed, and dots follow if there are more: seven entries give the
        // count 7, five names and "...".
        for (const QString &name : importer.notPictures.mid(0, 5))
            summary += QLatin1Char('\n') + name;
        if (importer.notPictures.size() > 5)
            summary += QStringLiteral("\n...");
    }
    if (importer.droppedTagCount > 0)
        summary += QLatin1Char('\n') + importer.droppedTagsText();
    CInfoDlgWin::message(translate(langTable, QStringLiteral("Import")), summary, settings, this);
    if (!importer.pictureFailures.isEmpty()) {
        QString text;
        for (const QString &failed : importer.pictureFailures.mid(0, 5))
            text += translate(langTable, QStringLiteral("The file %1 corrupted or is too large!"))
                            .arg(QDir::toNativeSeparators(failed))
                    + QLatin1Char('\n');
        error(text.trimmed());
    }
    // Checked after the messages, so the user hears of an import that brought nothing, while the
    // collection keeps its modified flag and the views are left alone.
    if (added == 0)
        return;
    dataFile->modified = true;
    refreshViewsAfterSetup();
    OnChectDBToUStaticID();
}
