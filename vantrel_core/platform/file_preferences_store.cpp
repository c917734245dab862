/*
 * Keeps preferences in memory and saves them as one JSON file from a single background thread.
 * open reads the file there and posts the result back to loaded, which merges it with changes made
 * meanwhile; until then changes only wait. After that, changed starts a save, or leaves its
 * promise for the next one if a save is running, and saveFinished answers the promises and starts
 * that next save. Background tasks work on copies and post results through m_context, so the
 * members need no lock.
 */
#include "file_preferences_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcPreferences, "pantrix.preferences")

namespace {

QByteArray encode(const FilePreferencesStore::Values& values)
{
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (const auto* text = std::get_if<QString>(&it.value()))
            object.insert(it.key(), *text);
        else
            object.insert(it.key(), QJsonArray::fromStringList(std::get<QStringList>(it.value())));
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Gives nothing for broken JSON or a root that isn't an object, which the caller treats as damage.
// List elements that aren't strings become empty strings: ["a", 1] is read as "a" and "".
std::optional<FilePreferencesStore::Values> decode(const QByteArray& bytes)
{
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    FilePreferencesStore::Values values;
    const auto object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString()) {
            values.insert(it.key(), it.value().toString());
        } else if (it.value().isArray()) {
            QStringList list;
            for (const auto& element : it.value().toArray())
                list.append(element.toString());
            values.insert(it.key(), list);
        }
        // Values of any other kind were never written by this store: skip them.
    }
    return values;
}

#ifdef Q_OS_UNIX
bool syncFd(int fd) { return ::fsync(fd) == 0; }

// Makes the rename itself durable.
void syncDirectory(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
#else
bool syncFd(int) { return true; }
void syncDirectory(const QString&) {}
#endif

// Runs on the background thread.
bool writeFile(const QString& path, const FilePreferencesStore::Values& values)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        qCWarning(lcPreferences) << "cannot create folder" << info.absolutePath();
        return false;
    }
    const QByteArray bytes = encode(values);
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure before
    // that leaves the old preferences whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcPreferences) << "cannot write" << path << file.errorString();
        return false;
    }
    // The bytes must reach the disk before the rename in commit; otherwise a power cut could leave
    // the new name on incomplete contents.
    if (file.write(bytes) != bytes.size() || !file.flush() || !syncFd(file.handle())) {
        qCWarning(lcPreferences) << "cannot write" << path << file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qCWarning(lcPreferences) << "cannot replace" << path << file.errorString();
        return false;
    }
    syncDirectory(info.absolutePath());
    return true;
}

void finishAll(std::vector<std::shared_ptr<QPromise<bool>>>& waiters, bool ok)
{
    // Finishing a promise can run code that changes a preference and starts a save, which refills
    // the member vector; looping over a local copy keeps that from disturbing the loop.
    auto done = std::move(waiters);
    waiters.clear();
    for (auto& promise : done) {
        promise->addResult(ok);
        promise->finish();
    }
}

} // namespace

FilePreferencesStore::FilePreferencesStore(QString filePath)
    : m_path(std::move(filePath))
{
    // One thread runs the tasks in the order they were started, so two saves can't overlap and an
    // older one can't land last.
    m_pool.setMaxThreadCount(1);
}

FilePreferencesStore::~FilePreferencesStore()
{
    // Running tasks still post to m_context, so they must end before the members go.
    m_pool.waitForDone();
    // A save that just finished has its result queued to m_context, which dies
    // with the store: write once more here so every waiter gets a true answer.
    if (m_loaded && (m_saving || !m_waiting.empty())) {
        const bool ok = writeFile(m_path, m_values);
        finishAll(m_inFlight, ok);
        finishAll(m_waiting, ok);
    }
}

QString FilePreferencesStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/preferences.json");
}

QFuture<void> FilePreferencesStore::open()
{
    // Later calls share the first call's future, and the file is read once.
    if (m_open)
        return m_open->future();
    m_open = std::make_shared<QPromise<void>>();
    m_open->start();
    m_pool.start([this, path = m_path] {
        QFile file(path);
        Read read;
        if (file.exists()) {
            read.readable = file.open(QIODevice::ReadOnly);
            const QByteArray bytes = read.readable ? file.readAll() : QByteArray();
            // An empty file counts as holding no values, not as damaged.
            if (!bytes.isEmpty()) {
                if (auto values = decode(bytes))
                    read.values = std::move(*values);
                else
                    read.damaged = true;
            }
        }
        QMetaObject::invokeMethod(&m_context, [this, read = std::move(read)] { loaded(read); }, Qt::QueuedConnection);
    });
    return m_open->future();
}

void FilePreferencesStore::loaded(const Read& read)
{
    if (!read.readable) {
        qCWarning(lcPreferences) << "cannot read" << m_path << "- starting empty";
    } else if (read.damaged) {
        const QString aside = m_path + QStringLiteral(".damaged");
        // QFile::rename doesn't overwrite, so an earlier set-aside file has to go first.
        QFile::remove(aside);
        QFile::rename(m_path, aside);
        qCWarning(lcPreferences) << "damaged preferences moved to" << aside;
    }
    // Writes made before the file was read win over what it held.
    for (auto it = read.values.cbegin(); it != read.values.cend(); ++it) {
        // If the file holds a and b, and a was changed before loading ended, a keeps its new value
        // and b comes from the file.
        if (!m_changedBeforeLoad.contains(it.key()))
            m_values.insert(it.key(), it.value());
    }
    m_changedBeforeLoad.clear();
    m_loaded = true;
    m_open->finish();
    // Code run by the finish above may already have started a save, hence the second check.
    if (!m_waiting.empty() && !m_saving)
        startSave();
}

// Call it after m_values has been updated: a save started here copies the values at once, and the
// returned future stands for that copy reaching the disk.
QFuture<bool> FilePreferencesStore::changed(const QString& key)
{
    if (!m_loaded)
        m_changedBeforeLoad.insert(key);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    m_waiting.push_back(promise);
    if (m_loaded && !m_saving)
        startSave();
    return promise->future();
}

// Takes over all waiting promises, so changes made during a save share the next one: with A
// saving, B and C are written together, two writes for three changes.
void FilePreferencesStore::startSave()
{
    m_saving = true;
    m_inFlight = std::move(m_waiting);
    m_waiting.clear();
    // The copy is cheap (shared until written to) and safe to read on the other thread.
    m_pool.start([this, path = m_path, values = m_values] {
        const bool ok = writeFile(path, values);
        QMetaObject::invokeMethod(&m_context, [this, ok] { saveFinished(ok); }, Qt::QueuedConnection);
    });
}

void FilePreferencesStore::saveFinished(bool ok)
{
    m_saving = false;
    finishAll(m_inFlight, ok); // may write again, and so start the next save itself
    if (!m_waiting.empty() && !m_saving)
        startSave();
}
