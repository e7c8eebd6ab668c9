#pragma once

#include "qdropboxjson.h"

#include <QUrl>

// The account information of the cloud-storage service: who is logged in and how much room
// the account has.
class QDropboxAccount : public QDropboxJson
{
    Q_OBJECT
public:
    explicit QDropboxAccount(QObject *parent = nullptr);
    QDropboxAccount(const QString &text, QObject *parent = nullptr);
    QDropboxAccount(const QDropboxAccount &other);
    QDropboxAccount &operator=(const QDropboxAccount &other);

    QUrl referralLink() const { return m_referralLink; }
    QString displayName() const { return m_displayName; }
    qint64 uid() const { return m_uid; }
    QString country() const { return m_country; }
    QString email() const { return m_email; }
    quint64 quotaShared() const { return m_quotaShared; }
    quint64 quota() const { return m_quota; }
    quint64 quotaNormal() const { return m_quotaNormal; }

    // Bytes still free: the quota less the space used by own and by shared files. Negative
    // when the account is over its quota.
    qint64 freeSpace() const;

private:
    void readFields();
    void copyFrom(const QDropboxAccount &other);

    QUrl m_referralLink;
    QString m_displayName;
    qint64 m_uid = 0;
    QString m_country;
    QString m_email;
    quint64 m_quotaShared = 0;
    quint64 m_quota = 0;
    quint64 m_quotaNormal = 0;
};
