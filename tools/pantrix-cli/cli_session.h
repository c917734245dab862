#pragma once

#include "cli_options.h"

#include <QCoroTask>

#include <map>
#include <memory>
#include <optional>

class FilePreferencesStore;
class OfflineSync;
class ProviderContainer;

/// One run of the command-line client: the app's container over the file-backed
/// preferences store, sign-in, then the chosen mode. Lines go to stdout, one per
/// event, flushed at once, so a parent process sees them before a crash.
class CliSession {
public:
    explicit CliSession(CliOptions options);
    ~CliSession();

    /// The process's exit code.
    QCoro::Task<int> run();

private:
    QCoro::Task<bool> signIn();
    QCoro::Task<bool> engineLoaded();
    QCoro::Task<std::optional<QString>> listToEdit();
    QCoro::Task<int> makeEdits();
    QCoro::Task<int> syncToEnd();
    QCoro::Task<int> dumpStore();
    /// A snapshot of `user` holding every edit up to `highest` is stored.
    void stored(const QString& user, int highest);
    bool timedOut() const;

    CliOptions m_options;
    qint64 m_deadline = 0;
    std::shared_ptr<FilePreferencesStore> m_preferences;
    std::shared_ptr<ProviderContainer> m_container;
    std::shared_ptr<OfflineSync> m_engine;
    QString m_userKey;
    /// Edits of this run not yet reported as stored, by number, with their labels.
    std::map<int, QString> m_unconfirmed;
};

/// Writes one line to stdout and flushes it.
void printLine(const QString& line);
