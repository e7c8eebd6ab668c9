/*
 * Fills typed fields from the key table that the base class parsed. Construction from text runs in
 * a fixed order: the base parses, resetFields sets defaults, readFields overwrites them if the
 * text was valid. A folder builds one record per entry from the entry's own text, which repeats
 * the process for nested folders. Copies take over the finished fields instead of reading them
 * again.
 */
#include "qdropboxfileinfo.h"

QDropboxFileInfo::QDropboxFileInfo(QObject *parent)
    : QDropboxJson(parent)
{
    resetFields();
}

QDropboxFileInfo::QDropboxFileInfo(const QString &text, QObject *parent)
    : QDropboxJson(text, parent)
{
    resetFields();
    readFields();
}

// The cast selects the parent constructor, since a bare nullptr could also convert to a string.
// The copy belongs to nobody but its holder.
QDropboxFileInfo::QDropboxFileInfo(const QDropboxFileInfo &other)
    : QDropboxJson(static_cast<QObject *>(nullptr))
{
    resetFields();
    copyFrom(other);
}

QDropboxFileInfo &QDropboxFileInfo::operator=(const QDropboxFileInfo &other)
{
    // Self-assignment must stop here, because copyFrom deletes m_contents before it reads the
    // other record's list.
    if (&other != this)
        copyFrom(other);
    return *this;
}

QDropboxFileInfo::~QDropboxFileInfo()
{
    delete m_contents;
}

// Copies the key table through the text form and the fields directly. Reading the fields
// afresh would rebuild every entry of a folder, and every entry's entries, once more for each
// level: a deeply nested listing would then cost time exponential in its depth.
void QDropboxFileInfo::copyFrom(const QDropboxFileInfo &other)
{
    assignFrom(other);
    m_size = other.m_size;
    m_revision = other.m_revision;
    m_thumbExists = other.m_thumbExists;
    m_bytes = other.m_bytes;
    m_modified = other.m_modified;
    m_clientModified = other.m_clientModified;
    m_icon = other.m_icon;
    m_root = other.m_root;
    m_path = other.m_path;
    m_isDir = other.m_isDir;
    m_mimeType = other.m_mimeType;
    m_isDeleted = other.m_isDeleted;
    m_rev = other.m_rev;
    delete m_contents;
    m_contents = other.m_contents ? new QList<QDropboxFileInfo>(*other.m_contents) : nullptr;
}

void QDropboxFileInfo::resetFields()
{
    m_size.clear();
    m_revision = 0;
    m_thumbExists = false;
    m_bytes = 0;
    // The current time is only a placeholder. After readFields a missing or malformed date is an
    // invalid QDateTime instead.
    m_modified = QDateTime::currentDateTime();
    m_clientModified = QDateTime::currentDateTime();
    m_icon.clear();
    m_root.clear();
    m_path.clear();
    m_isDir = false;
    m_mimeType.clear();
    m_isDeleted = false;
    m_rev.clear();
    delete m_contents;
    m_contents = nullptr;
}

void QDropboxFileInfo::readFields()
{
    if (!isValid())
        return;
    m_size = getString(QStringLiteral("size"));
    // Forced, because small numbers are classified as N and an unforced getUInt accepts only U: a
    // revision of 12 would read as 0.
    m_revision = getUInt(QStringLiteral("revision"), true);
    m_thumbExists = getBool(QStringLiteral("thumb_exists"));
    m_bytes = getUInt(QStringLiteral("bytes"), true);
    m_icon = getString(QStringLiteral("icon"));
    m_root = getString(QStringLiteral("root"));
    m_path = getString(QStringLiteral("path"));
    m_isDir = getBool(QStringLiteral("is_dir"));
    m_mimeType = getString(QStringLiteral("mime_type"));
    m_isDeleted = getBool(QStringLiteral("is_deleted"));
    m_rev = getString(QStringLiteral("rev"));
    m_modified = getTimestamp(QStringLiteral("modified"));
    m_clientModified = getTimestamp(QStringLiteral("client_modified"));
    // Only folders get a list, possibly an empty one; for files the pointer stays null.
    if (m_isDir) {
        delete m_contents;
        m_contents = new QList<QDropboxFileInfo>;
        const QStringList entries = getArray(QStringLiteral("contents"));
        for (const QString &text : entries) {
            QDropboxFileInfo entry(text);
            // Text that is no JSON object is left out, so the list can be shorter than the array.
            if (entry.isValid())
                m_contents->append(entry);
        }
    }
}

QList<QDropboxFileInfo> QDropboxFileInfo::contents() const
{
    return m_contents && m_isDir ? *m_contents : QList<QDropboxFileInfo>();
}
