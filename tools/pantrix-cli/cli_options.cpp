#include "cli_options.h"

#include "vantrel_core/api_config.h"
#include "vantrel_core/platform/file_preferences_store.h"

#include <QFile>

namespace {

std::optional<QString> fromEnvironment(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

bool readNumber(const QString& text, qint64& out)
{
    bool ok = false;
    out = text.toLongLong(&ok);
    return ok;
}

} // namespace

QString cliUsage()
{
    return QStringLiteral(
        "usage: pantrix-cli [edit|sync|dump] [--store FILE] [--api URL] [--register] [--create-list NAME]\n"
        "                   [--seed N] [--first-edit N] [--edits N] [--pace-ms N] [--timeout-ms N]\n"
        "  edit  makes N seeded edits on the first list while the engine syncs; prints\n"
        "        \"edit <n> <kind> <label> <value>\" before and \"confirmed <n> <label>\" once stored\n"
        "  sync  syncs until every edit reached the service, then prints \"dump <json>\"\n"
        "  dump  prints what the store holds for the user as \"dump <json>\" (no sync)\n"
        "Sign-in: PANTRIX_TOKEN or PANTRIX_TOKEN_FILE (a session token), or PANTRIX_EMAIL and\n"
        "PANTRIX_PASSWORD (--register creates the account); none of them: guest.\n");
}

std::optional<CliOptions> parseCliOptions(const QStringList& arguments, QString& error)
{
    CliOptions options;
    options.storePath = FilePreferencesStore::defaultFilePath();
    options.apiBaseUrl = resolveApiBaseUrl();
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        const auto number = [&](auto& field) {
            qint64 n = 0;
            const auto text = value();
            if (!text || !readNumber(*text, n) || n < 0)
                return false;
            field = static_cast<std::remove_reference_t<decltype(field)>>(n);
            return true;
        };
        bool ok = true;
        if (arg == u"edit")
            options.mode = CliOptions::Mode::edit;
        else if (arg == u"sync")
            options.mode = CliOptions::Mode::sync;
        else if (arg == u"dump")
            options.mode = CliOptions::Mode::dump;
        else if (arg == u"--register")
            options.registerAccount = true;
        else if (arg == u"--store" || arg == u"--api" || arg == u"--create-list") {
            const auto text = value();
            ok = text && !text->isEmpty();
            if (ok)
                (arg == u"--store" ? options.storePath : arg == u"--api" ? options.apiBaseUrl : options.createList) = *text;
        } else if (arg == u"--seed")
            ok = number(options.seed);
        else if (arg == u"--first-edit")
            ok = number(options.firstEdit) && options.firstEdit > 0;
        else if (arg == u"--edits")
            ok = number(options.edits);
        else if (arg == u"--pace-ms")
            ok = number(options.paceMs);
        else if (arg == u"--timeout-ms")
            ok = number(options.timeoutMs);
        else {
            error = QStringLiteral("unknown argument: ") + arg;
            return std::nullopt;
        }
        if (!ok) {
            error = QStringLiteral("missing or bad value for ") + arg;
            return std::nullopt;
        }
    }
    options.token = fromEnvironment("PANTRIX_TOKEN");
    if (!options.token) {
        if (const auto file = fromEnvironment("PANTRIX_TOKEN_FILE")) {
            QFile f(*file);
            if (!f.open(QIODevice::ReadOnly)) {
                error = QStringLiteral("cannot read the token file");
                return std::nullopt;
            }
            options.token = QString::fromUtf8(f.readAll()).trimmed();
        }
    }
    options.email = fromEnvironment("PANTRIX_EMAIL");
    options.password = fromEnvironment("PANTRIX_PASSWORD");
    if (options.email.has_value() != options.password.has_value()) {
        error = QStringLiteral("PANTRIX_EMAIL and PANTRIX_PASSWORD go together");
        return std::nullopt;
    }
    if (options.registerAccount && !options.email) {
        error = QStringLiteral("--register needs PANTRIX_EMAIL and PANTRIX_PASSWORD");
        return std::nullopt;
    }
    return options;
}
