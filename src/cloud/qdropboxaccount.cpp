#include "qdropboxaccount.h"

#include <limits>

QDropboxAccount::QDropboxAccount(QObject *parent)
    : QDropboxJson(parent)
{
}

QDropboxAccount::QDropboxAccount(const QString &text, QObject *parent)
    : QDropboxJson(text, parent)
{
    readFields();
}

// A copy carries the fields only, not the key table: it answers isValid with false.
QDropboxAccount::QDropboxAccount(const QDropboxAccount &other)
    : QDropboxJson(static_cast<QObject *>(nullptr))
{
    copyFrom(other);
}

QDropboxAccount &QDropboxAccount::operator=(const QDropboxAccount &other)
{
    if (&other != this)
        copyFrom(other);
    return *this;
}

void QDropboxAccount::copyFrom(const QDropboxAccount &other)
{
    m_referralLink = other.m_referralLink;
    m_displayName = other.m_displayName;
    m_uid = other.m_uid;
    m_country = other.m_country;
    m_email = other.m_email;
    m_quotaShared = other.m_quotaShared;
    m_quota = other.m_quota;
    m_quotaNormal = other.m_quotaNormal;
}

void QDropboxAccount::readFields()
{
    if (!isValid())
        return;
    static const char *const required[]
        = {"referral_link", "display_name", "uid", "country", "quota_info", "email"};
    for (const char *key : required) {
        if (!hasKey(QLatin1String(key))) {
            setValid(false);
            return;
        }
    }
    const QDropboxJson *quotaInfo = getJson(QStringLiteral("quota_info"));
    if (!quotaInfo || !quotaInfo->hasKey(QStringLiteral("shared"))
        || !quotaInfo->hasKey(QStringLiteral("quota")) || !quotaInfo->hasKey(QStringLiteral("normal"))) {
        setValid(false);
        return;
    }
    m_referralLink.setUrl(getString(QStringLiteral("referral_link")), QUrl::StrictMode);
    m_displayName = getString(QStringLiteral("display_name"));
    // The uid is a 64-bit number; the 32-bit reader would turn large ones into 0.
    const quint64 uid = getUInt(QStringLiteral("uid"), true);
    m_uid = uid <= quint64(std::numeric_limits<qint64>::max()) ? qint64(uid) : 0;
    m_country = getString(QStringLiteral("country"));
    m_email = getString(QStringLiteral("email"));
    m_quotaShared = quotaInfo->getUInt(QStringLiteral("shared"), true);
    m_quota = quotaInfo->getUInt(QStringLiteral("quota"), true);
    m_quotaNormal = quotaInfo->getUInt(QStringLiteral("normal"), true);
}

qint64 QDropboxAccount::freeSpace() const
{
    // Signed, so that an account over its quota (or one whose values are absurd) never shows
    // room it does not have.
    const auto clamp = [](quint64 v) -> qint64 {
        return v > quint64(std::numeric_limits<qint64>::max() / 4)
                   ? std::numeric_limits<qint64>::max() / 4
                   : qint64(v);
    };
    return clamp(m_quota) - clamp(m_quotaNormal) - clamp(m_quotaShared);
}
