/*
 * Runs the list service as a child process, learns its address from its output and hands out API
 * clients for it. The constructor needs the storage before the process, because the command line
 * carries its location, and it fills baseUrl only once the address line is read; a non-empty
 * baseUrl is what the sign-in helpers take as a running service. Both account helpers end in
 * signIn, which posts through a client without a token and turns the JSON answer into a
 * ServiceAccount.
 */
#include "support/reference_service.h"

#include "support/await_task.h"
#include "support/test_storage.h"

#include "vantrel_core/api_client.h"
#include "vantrel_core/platform/json_read.h"
#include "vantrel_core/token_store.h"

#include <QRegularExpression>
#include <QUrl>

#include <stdexcept>

namespace {

// A session token that never changes.
class FixedTokenStore final : public TokenStore {
public:
    explicit FixedTokenStore(QString token)
        : m_token(std::move(token))
    {
    }
    QCoro::Task<std::optional<QString>> read() override
    {
        // An empty token reads back as nullopt, not as an empty text, so client() called without a
        // token stands for no session.
        std::optional<QString> token;
        if (!m_token.isEmpty())
            token = m_token;
        co_return token;
    }
    QCoro::Task<> write(QString token) override
    {
        m_token = std::move(token);
        co_return;
    }
    QCoro::Task<> clear() override
    {
        m_token.clear();
        co_return;
    }

private:
    QString m_token;
};

} // namespace

QString ReferenceService::defaultProgram()
{
#ifdef PANTRIX_SERVER_BIN
    return QStringLiteral(PANTRIX_SERVER_BIN);
#else
    return {};
#endif
}

ReferenceService::ReferenceService(const QString& program, const QStringList& options)
{
    // Returning early leaves baseUrl empty, which is how started() tells callers; nothing is
    // thrown for it.
    if (program.isEmpty() || !m_dir.isValid() || TestStorage::postgresMissing())
        return;
    m_storage = std::make_unique<TestStorage>(m_dir.filePath("lists.db").toStdString());
    // With the channels merged, the address line is found whether the program prints it to stdout
    // or stderr.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program, QStringList{"--listen", "127.0.0.1:0", "--db", QString::fromStdString(m_storage->location()),
                                         "--fast-password-hashing"}
                                 + options);
    if (!m_process.waitForStarted())
        return;
    const QRegularExpression listening(QStringLiteral("listening on (\\S+)"));
    while (baseUrl.isEmpty()) {
        // One read can bring several lines, so buffered ones are used up before waiting for more.
        // The ten seconds count for each wait, not for the whole start.
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(10000))
            return;
        const auto match = listening.match(QString::fromUtf8(m_process.readLine()));
        if (match.hasMatch())
            baseUrl = match.captured(1);
    }
}

ReferenceService::~ReferenceService()
{
    // Runs before the members are destroyed, so the process has ended by the time its database and
    // folder are removed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

ServiceAccount ReferenceService::registerUser(const QString& email, const QString& password)
{
    return signIn(QStringLiteral("/v1/auth/register"), email, password);
}

ServiceAccount ReferenceService::login(const QString& email, const QString& password)
{
    return signIn(QStringLiteral("/v1/auth/login"), email, password);
}

ServiceAccount ReferenceService::signIn(const QString& path, const QString& email, const QString& password)
{
    if (!started())
        throw std::runtime_error("the reference service is not running");
    const auto api = client();
    const Json body = {{"email", json::toStd(email)}, {"password", json::toStd(password)}};
    const std::optional<Json> answer = awaitTask(api->post(path, body));
    if (!answer)
        throw std::runtime_error("the sign-in answer was empty");
    // The id and email lie inside "user", the token beside it at the top level.
    const Json& user = json::requireObjectAt(*answer, "user");
    return {json::requireString(user, "id"), json::requireString(user, "email"),
            json::requireString(*answer, "token")};
}

std::shared_ptr<ApiClient> ReferenceService::client(const QString& token, const QString& url) const
{
    return std::make_shared<ApiClient>(url.isEmpty() ? baseUrl : url, std::make_shared<FixedTokenStore>(token));
}

quint16 ReferenceService::port() const
{
    return quint16(QUrl(baseUrl).port());
}
