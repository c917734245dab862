#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// What the command line and the environment ask for.
struct CliOptions {
    enum class Mode { edit, sync, dump };

    Mode mode = Mode::edit;
    /// The preferences file holding the per-user caches (and the signed-in user).
    QString storePath;
    QString apiBaseUrl;
    /// Secrets come from the environment or a file only, never from the command line.
    std::optional<QString> token;
    std::optional<QString> email;
    std::optional<QString> password;
    bool registerAccount = false;
    /// Created on the service when the account has no list yet.
    QString createList;
    quint64 seed = 1;
    int firstEdit = 1;
    int edits = 20;
    int paceMs = 5;
    int timeoutMs = 30000;
};

/// Reads the arguments (without the program name) and the environment:
/// PANTRIX_TOKEN, PANTRIX_TOKEN_FILE, PANTRIX_EMAIL, PANTRIX_PASSWORD.
/// Gives none and fills `error` when they do not make sense.
std::optional<CliOptions> parseCliOptions(const QStringList& arguments, QString& error);

/// The usage text.
QString cliUsage();
