/*
 * Declares a record that keeps typed fields beside the key table of its base class. The fields are
 * read from the table once, at construction, and copied along with it, so a later change to the
 * table does not reach the getters.
 */
#pragma once

#include "qdropboxjson.h"

#include <QDateTime>
#include <QList>

// The metadata of one remote file or folder; a folder's record also holds its entries.
class QDropboxFileInfo : public QDropboxJson
{
    Q_OBJECT
public:
    explicit QDropboxFileInfo(QObject *parent = nullptr);
    QDropboxFileInfo(const QString &text, QObject *parent = nullptr);
    // A copy has no parent, whatever the source's parent is.
    QDropboxFileInfo(const QDropboxFileInfo &other);
    QDropboxFileInfo &operator=(const QDropboxFileInfo &other);
    ~QDropboxFileInfo() override;

    QString size() const { return m_size; }
    quint64 revision() const { return m_revision; }
    bool thumbExists() const { return m_thumbExists; }
    quint64 bytes() const { return m_bytes; }
    // Holds the time of construction if the record was not read from valid text.
    QDateTime modified() const { return m_modified; }
    QDateTime clientModified() const { return m_clientModified; }
    QString icon() const { return m_icon; }
    QString root() const { return m_root; }
    QString path() const { return m_path; }
    bool isDir() const { return m_isDir; }
    QString mimeType() const { return m_mimeType; }
    bool isDeleted() const { return m_isDeleted; }
    QString rev() const { return m_rev; }
    // The entries of a folder record, in reply order; empty for a file.
    QList<QDropboxFileInfo> contents() const;

private:
    // Must run before readFields, which leaves the defaults untouched for invalid text.
    void resetFields();
    void readFields();
    void copyFrom(const QDropboxFileInfo &other);

    QString m_size;
    quint64 m_revision = 0;
    bool m_thumbExists = false;
    quint64 m_bytes = 0;
    QDateTime m_modified;
    QDateTime m_clientModified;
    QString m_icon;
    QString m_root;
    QString m_path;
    bool m_isDir = false;
    QString m_mimeType;
    bool m_isDeleted = false;
    QString m_rev;
    // Owned by this record and deleted with it; null unless the record is a folder.
    QList<QDropboxFileInfo> *m_contents = nullptr;
};
