#pragma once

#include "mapped_preferences_store.h"

#include <QObject>
#include <QPromise>
#include <QSet>
#include <QThreadPool>

#include <memory>
#include <vector>

/// The preferences store of the running app: every value in one JSON file.
///
/// Reads come from memory. A write changes memory at once and asks for the file
/// to be saved; the file work runs on a background thread, one save at a time,
/// and writes made while a save runs are carried together by the next one. A
/// write's future gives true only once a save holding it has been flushed to
/// disk and has replaced the file, so a completed write survives the process
/// being killed. The file is replaced atomically (written beside it, synced,
/// renamed), so a crash during a save leaves the previous file intact.
/// Futures finish and all state changes on the thread that owns the store.
class FilePreferencesStore final : public MappedPreferencesStore {
public:
    explicit FilePreferencesStore(QString filePath);
    /// Waits for the save in flight and stores what is not stored yet.
    ~FilePreferencesStore() override;

    /// The file in the user's application data folder.
    static QString defaultFilePath();
    QString filePath() const { return m_path; }

    /// Loads and decodes the file (in the background). A missing file is an empty store;
    /// a damaged one is moved aside to "<file>.damaged" and the store starts empty.
    QFuture<void> open() override;

private:
    using Waiter = std::shared_ptr<QPromise<bool>>;

    QFuture<bool> changed(const QString& key) override;
    /// What the background read of the file found.
    struct Read {
        bool readable = true;
        bool damaged = false;
        Values values;
    };
    void loaded(const Read& read);
    void startSave();
    void saveFinished(bool ok);

    QString m_path;
    QSet<QString> m_changedBeforeLoad;
    bool m_loaded = false;
    std::shared_ptr<QPromise<void>> m_open;
    std::vector<Waiter> m_waiting; // writes not yet carried by a save
    std::vector<Waiter> m_inFlight; // writes carried by the save that runs
    bool m_saving = false;
    QObject m_context; // results of background work are delivered through it
    QThreadPool m_pool; // one thread, so file work runs in order
};
