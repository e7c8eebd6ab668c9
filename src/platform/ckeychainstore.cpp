#include "ckeychainstore.h"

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

} // namespace

CKeychainStore::CKeychainStore(const QString &service, int timeoutMs)
    : m_service(service)
    , m_timeoutMs(timeoutMs)
{ }

// Runs a job made by the caller and owns it from here on. A job that has not finished in time
// may still call back later: it is left to delete itself then.
CCredentialStore::Result CKeychainStore::run(QKeychain::Job *job, const QString &name)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(name);
    if (!runJob(job, m_timeoutMs)) {
        job->setAutoDelete(true);
        m_unavailable = true;
        return Unavailable;
    }
    Result result = Unavailable;
    if (job->error() == QKeychain::NoError)
        result = Ok;
    else if (job->error() == QKeychain::EntryNotFound)
        result = NotFound;
    if (result == Unavailable)
        m_unavailable = true;
    return result;
}

CCredentialStore::Result CKeychainStore::read(const QString &name, QString *secret)
{
    if (m_unavailable)
        return Unavailable;
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    const Result result = run(job, name);
    if (result == Ok && secret)
        *secret = job->textData();
    if (!job->autoDelete())
        delete job;
    return result;
}

CCredentialStore::Result CKeychainStore::write(const QString &name, const QString &secret)
{
    if (m_unavailable)
        return Unavailable;
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setTextData(secret);
    const Result result = run(job, name);
    if (!job->autoDelete())
        delete job;
    return result == Ok ? Ok : Unavailable;
}

CCredentialStore::Result CKeychainStore::remove(const QString &name)
{
    if (m_unavailable)
        return Unavailable;
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    const Result result = run(job, name);
    if (!job->autoDelete())
        delete job;
    // Removing what is not there counts as done.
    return result == Unavailable ? Unavailable : Ok;
}
