#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class ApiClient;
class TestStorage;

/// An account on the reference list service.
struct ServiceAccount {
    QString userId;
    QString email;
    QString token;
};

/// The reference list service program on a free loopback port, with a fresh
/// database in a temporary folder. Stopped (killed) when destroyed.
///
/// The account helpers wait for their answer by running a local event loop,
/// so they are for test set-up and checks, not for code under test.
class ReferenceService {
public:
    /// The program built with the tests, or an empty text when this build has none.
    static QString defaultProgram();
    /// Whether this build has the program.
    static bool available() { return !defaultProgram().isEmpty(); }

    /// Starts the service with the extra command-line `options`; `baseUrl`
    /// is empty when it could not start.
    explicit ReferenceService(const QString& program = defaultProgram(), const QStringList& options = {});
    ~ReferenceService();
    ReferenceService(const ReferenceService&) = delete;
    ReferenceService& operator=(const ReferenceService&) = delete;

    bool started() const { return !baseUrl.isEmpty(); }
    /// The loopback port it listens on (for a proxy in front of it).
    quint16 port() const;

    /// Registers an account (a fresh session token); throws when refused.
    ServiceAccount registerUser(const QString& email, const QString& password = QStringLiteral("correct horse"));
    /// Signs in again (another device of the same person: its own token); throws when refused.
    ServiceAccount login(const QString& email, const QString& password = QStringLiteral("correct horse"));
    /// A client that sends `token` (none: no Authorization header), to the
    /// service or to another address (a proxy in front of it).
    std::shared_ptr<ApiClient> client(const QString& token = {}, const QString& baseUrl = {}) const;

    /// The service's address, e.g. "http://127.0.0.1:41234/api".
    QString baseUrl;

private:
    ServiceAccount signIn(const QString& path, const QString& email, const QString& password);

    QTemporaryDir m_dir;
    /// Its SQLite file in m_dir, or a PostgreSQL schema of its own.
    std::unique_ptr<TestStorage> m_storage;
    QProcess m_process;
};
