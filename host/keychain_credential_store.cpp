/*
 * Reads, writes and removes secrets through asynchronous QtKeychain jobs, and turns each job's
 * finished signal into the result of a QFuture. When a job fails because no keychain can be
 * reached, the store switches to memory and answers that same request from there; later requests
 * go to memory without starting a job. The switch is never undone during the life of the object.
 * Writes to memory pass through writeToMemory, which gives the notice.
 */
#include "keychain_credential_store.h"

#include "vantrel_core/platform/memory_credential_store.h"

#include <QPromise>
#include <cstdio>
#include <qt6keychain/keychain.h>

namespace {

// Errors that mean there is no keychain to talk to (as opposed to a missing entry).
bool unreachable(QKeychain::Error error)
{
    // OtherError counts as unreachable too, so an unspecified failure also moves the store to
    // memory. A missing entry or a refused access does not.
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError;
}

} // namespace

// m_context is the receiver of the job connections and continuations. It is declared after
// m_memory and so destroyed before it, which cuts those connections while the memory store still
// exists.
KeychainCredentialStore::KeychainCredentialStore(QString service)
    : m_service(std::move(service)), m_memory(std::make_unique<MemoryCredentialStore>()),
      m_context(std::make_unique<QObject>())
{
}

// Defaulted here because deleting m_memory needs the complete MemoryCredentialStore, which the
// header only declares.
KeychainCredentialStore::~KeychainCredentialStore() = default;

void KeychainCredentialStore::switchToMemory()
{
    // Several jobs can be under way when the keychain proves unreachable; only the first to fail
    // prints the message.
    if (m_usingMemory)
        return;
    m_usingMemory = true;
    std::fprintf(stderr,
                 "No keychain service is available: your sign-in is kept in memory for this run only. "
                 "Nothing else changes; the next start asks you to sign in again.\n");
}

QFuture<std::optional<QString>> KeychainCredentialStore::read(const QString& key)
{
    if (m_usingMemory)
        return m_memory->read(key);
    // QPromise cannot be copied, so the handler holds it through a shared pointer, which also
    // keeps it alive after this call returns.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, m_context.get(), [this, promise, key](QKeychain::Job* j) {
        auto* readJob = static_cast<QKeychain::ReadPasswordJob*>(j);
        if (j->error() == QKeychain::NoError) {
            promise->addResult(std::optional<QString>(readJob->textData()));
            promise->finish();
            return;
        }
        if (unreachable(j->error())) {
            switchToMemory();
            // The caller already holds the future of the first promise, so the value from memory
            // is passed on through it.
            m_memory->read(key).then(m_context.get(), [promise](std::optional<QString> v) {
                promise->addResult(std::move(v));
                promise->finish();
            });
            return;
        }
        // A missing entry and the remaining errors, such as refused access, both read as no value.
        promise->addResult(std::optional<QString>());
        promise->finish();
    });
    job->start();
    return promise->future();
}

QFuture<bool> KeychainCredentialStore::writeToMemory(const QString& key, const QString& value)
{
    // The flag is set before the call, so a callback that itself writes a secret does not repeat
    // the notice. While no callback is set the flag stays false, and one set later is still called
    // on the next write to memory.
    if (!m_told && m_tell) {
        m_told = true;
        m_tell();
    }
    return m_memory->write(key, value);
}

QFuture<bool> KeychainCredentialStore::write(const QString& key, const QString& value)
{
    if (m_usingMemory)
        return writeToMemory(key, value);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(value);
    QObject::connect(job, &QKeychain::Job::finished, m_context.get(),
                     [this, promise, key, value](QKeychain::Job* j) {
                         if (j->error() != QKeychain::NoError && unreachable(j->error())) {
                             switchToMemory();
                             writeToMemory(key, value).then(m_context.get(), [promise](bool ok) {
                                 promise->addResult(ok);
                                 promise->finish();
                             });
                             return;
                         }
                         // A keychain that was reached but refused the write gives false, and the
                         // value is not put in memory instead.
                         promise->addResult(j->error() == QKeychain::NoError);
                         promise->finish();
                     });
    job->start();
    return promise->future();
}

QFuture<bool> KeychainCredentialStore::remove(const QString& key)
{
    if (m_usingMemory)
        return m_memory->remove(key);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, m_context.get(), [this, promise, key](QKeychain::Job* j) {
        if (j->error() != QKeychain::NoError && unreachable(j->error())) {
            switchToMemory();
            m_memory->remove(key).then(m_context.get(), [promise](bool ok) {
                promise->addResult(ok);
                promise->finish();
            });
            return;
        }
        // Removing what is not there leaves the store as asked.
        promise->addResult(j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound);
        promise->finish();
    });
    job->start();
    return promise->future();
}
