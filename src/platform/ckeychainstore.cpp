#include "ckeychainstore.h"

#include <memory>
#include <QEventLoop>
#include <QTimer>
#include <qt5keychain/keychain.h>

namespace {

// Runs one keychain job to its end or until the time limit; false when it did not finish.
bool runJob(QKeychain::Job *job, int timeoutMs)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

CCredentialStore::Result resultOf(const QKeychain::Job &job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return CCredentialStore::Ok;
    case QKeychain::EntryNotFound:
        return CCredentialStore::NotFound;
    default:
        return CCredentialStore::Unavailable;
    }
}

// A job that has not finished in time may still call back later: it is left to delete itself.
template<class Job>
std::unique_ptr<Job, void (*)(Job *)> makeJob(const QString &service, const QString &name)
{
    auto *job = new Job(service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(name);
    return {job, [](Job *j) {
                if (j->property("sk_pending").toBool())
                    j->setAutoDelete(true);
                else
                    delete j;
            }};
}

} // namespace

CKeychainStore::CKeychainStore(const QString &service, int timeoutMs)
    : m_service(service)
    , m_timeoutMs(timeoutMs)
{ }

CCredentialStore::Result CKeychainStore::read(const QString &name, QString *secret)
{
    if (m_unavailable)
        return Unavailable;
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, name);
    if (!runJob(job.get(), m_timeoutMs)) {
        job->setProperty("sk_pending", true);
        m_unavailable = true;
        return Unavailable;
    }
    const Result r = resultOf(*job);
    if (r == Ok && secret)
        *secret = job->textData();
    if (r == Unavailable)
        m_unavailable = true;
    return r;
}

CCredentialStore::Result CKeychainStore::write(const QString &name, const QString &secret)
{
    if (m_unavailable)
        return Unavailable;
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, name);
    job->setTextData(secret);
    if (!runJob(job.get(), m_timeoutMs)) {
        job->setProperty("sk_pending", true);
        m_unavailable = true;
        return Unavailable;
    }
    const Result r = resultOf(*job) == Ok ? Ok : Unavailable;
    if (r == Unavailable)
        m_unavailable = true;
    return r;
}

CCredentialStore::Result CKeychainStore::remove(const QString &name)
{
    if (m_unavailable)
        return Unavailable;
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, name);
    if (!runJob(job.get(), m_timeoutMs)) {
        job->setProperty("sk_pending", true);
        m_unavailable = true;
        return Unavailable;
    }
    const Result r = resultOf(*job);
    if (r == Unavailable)
        m_unavailable = true;
    return r == Unavailable ? Unavailable : Ok;
}
