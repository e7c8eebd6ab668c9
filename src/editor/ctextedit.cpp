/*
 * A plain text editor that records whether its text was edited and turns dropped files and links
 * into lines of text. Each change of the text reaches slotEditText, which updates the edit marker
 * when a resetFlag was given; ready puts the marker back after loading. A drop asks, for each
 * local file, whether to copy it into the folder from customFilesFolder or to insert its URL,
 * unless the settings already hold the choice. Inserted lines change the text, so a drop counts as
 * an edit as well.
 */
#include "ctextedit.h"

#include "cappsettings.h"
#include "cdatafile.h"
#include "ceditmarker.h"
#include "cinfodlgwin.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextCursor>
#include <QUrl>

CTextEdit::CTextEdit(bool *resetFlag, QWidget *parent, CDataFile *dataFile)
    : QPlainTextEdit(parent)
    , resetFlag(resetFlag)
    , dataFile(dataFile)
{
    setAcceptDrops(true);
    // A change of the text is what counts, not a move of the cursor: a click into a batch
    // field to read it must not apply its shown text to every item.
    connect(this, &QPlainTextEdit::textChanged, this, &CTextEdit::slotEditText);
}

void CTextEdit::slotEditText()
{
    if (resetFlag)
        CEditMarker::markOrReset(this, resetFlag);
}

void CTextEdit::ready()
{
    CEditMarker::reset(this);
}

void CTextEdit::mousePressEvent(QMouseEvent *event)
{
    // With the flag set, a left click takes a marked editor back to untouched; the click still
    // reaches the base class, so the cursor moves as usual.
    if (event->button() == Qt::LeftButton && CEditMarker::flag(resetFlag)
        && CEditMarker::isMarked(this))
        CEditMarker::set(this, CEditMarker::untouched());
    QPlainTextEdit::mousePressEvent(event);
}

void CTextEdit::keyPressEvent(QKeyEvent *event)
{
    // Delete or Backspace in an empty field changes no text and so sends no textChanged; marking
    // here lets the key press itself count as an edit.
    if (!isReadOnly() && resetFlag && !*resetFlag && CEditMarker::isMarked(this)
        && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace))
        CEditMarker::set(this, CEditMarker::edited());
    QPlainTextEdit::keyPressEvent(event);
}

void CTextEdit::keyReleaseEvent(QKeyEvent *event)
{
    // The release of any key clears the flag, not just that of the key that set it.
    if (resetFlag)
        *resetFlag = false;
    QPlainTextEdit::keyReleaseEvent(event);
}

void CTextEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CTextEdit::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void CTextEdit::dragLeaveEvent(QDragLeaveEvent *event)
{
    event->accept();
}

QString CTextEdit::customFilesFolder() const
{
    if (!dataFile || dataFile->fileName.isEmpty())
        return QString();
    // Drops the last four characters, so the name must end in a dot and three letters: folder
    // "/data" and file "books.abc" give "/data/books/custom-files/".
    return dataFile->folder + QLatin1Char('/') + dataFile->fileName.left(dataFile->fileName.size() - 4)
           + QStringLiteral("/custom-files/");
}

bool CTextEdit::askCopy(bool *cancelled)
{
    *cancelled = false;
    CAppSettings *settings = dataFile ? dataFile->settings : nullptr;
    // Mode 1 copies and mode 2 links without asking; any other value, or missing settings, leads
    // to the question.
    const int mode = settings ? settings->copyFilesMode : 0;
    if (mode == 1)
        return true;
    if (mode == 2)
        return false;
    const CTranslationTable *table = settings ? settings->translations : nullptr;
    const int answer = CInfoDlgWin::copyOrShortcut(
            translate(table, QStringLiteral("Question")),
            translate(table, QStringLiteral("Copy file inside database")) + QLatin1Char('\n')
                    + translate(table, QStringLiteral("or add shortcut?")),
            settings,
            window());
    switch (answer) {
    case 1:
        return true;
    case -1:
        *cancelled = true;
        return false;
    // 101 and 100 also store the choice in the settings, so the remaining files of the same drop
    // are handled without another question.
    case 101:
        if (settings)
            settings->copyFilesMode = 1;
        return true;
    case 100:
        if (settings)
            settings->copyFilesMode = 2;
        return false;
    default:
        return false;
    }
}

void CTextEdit::dropEvent(QDropEvent *event)
{
    CAppSettings *settings = dataFile ? dataFile->settings : nullptr;
    const CTranslationTable *table = settings ? settings->translations : nullptr;
    const QString folder = customFilesFolder();
    if (!folder.isEmpty())
        QDir().mkpath(folder);

    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    QTextCursor cursor = textCursor();
    // Every insertion starts with a line break, so beginning at the line's end keeps the current
    // line whole and puts the new lines below it in drop order.
    cursor.movePosition(QTextCursor::EndOfLine);
    setTextCursor(cursor);

    for (const QUrl &url : urls) {
        const bool local = url.isLocalFile();
        bool copy = false;
        if (local) {
            bool cancelled = false;
            copy = askCopy(&cancelled);
            // Cancelling ends the whole drop, but files handled before it stay copied and their
            // lines stay in the text.
            if (cancelled)
                return;
        }
        // URLs that are not local files are never copied, and without a database file name there
        // is no folder to copy to; both are inserted as links.
        if (!copy || folder.isEmpty()) {
            insertPlainText(QLatin1Char('\n') + QString::fromUtf8(url.toEncoded()));
            continue;
        }
        const QFileInfo source(url.toLocalFile());
        const QString name = source.fileName();
        const QString target = folder + name;
        // A file of the same name is neither overwritten nor linked; the loop moves on to the next
        // URL.
        if (QFileInfo::exists(target)) {
            CInfoDlgWin::message(translate(table, QStringLiteral("Error")),
                                 translate(table, QStringLiteral("File already exist")) + QLatin1Char('\n')
                                         + QLatin1Char('"') + name + QLatin1Char('"'),
                                 settings,
                                 this);
            continue;
        }
        // A copy that did not happen would leave a link to nothing: say so and insert nothing.
        if (!QFile::copy(source.absoluteFilePath(), target)) {
            CInfoDlgWin::message(translate(table, QStringLiteral("Error")),
                                 translate(table, QStringLiteral("The file could not be copied")) + QLatin1Char('\n')
                                         + QLatin1Char('"') + name + QLatin1Char('"'),
                                 settings,
                                 this);
            continue;
        }
        // The name as a URL path, so that blanks, "#" and "?" are percent-encoded too.
        QUrl link;
        link.setPath(name, QUrl::DecodedMode);
        insertPlainText(QStringLiteral("\ncustom-files:///") + QString::fromUtf8(link.toEncoded()));
    }
}
