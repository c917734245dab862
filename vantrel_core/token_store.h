#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class CredentialStore;

/// Holds the session's bearer token.
class TokenStore {
public:
    virtual ~TokenStore() = default;
    /// The token, or none when nobody is signed in.
    virtual QCoro::Task<std::optional<QString>> read() = 0;
    virtual QCoro::Task<> write(QString token) = 0;
    virtual QCoro::Task<> clear() = 0;
};

/// The token in the secure credential store, under "pantrix.auth_token", exactly
/// as the service gave it. When the credential store refuses a write, the token
/// is kept in memory for the rest of the run, so the session still works.
class SecureTokenStore final : public TokenStore {
public:
    static constexpr auto defaultKey = "pantrix.auth_token";

    explicit SecureTokenStore(std::shared_ptr<CredentialStore> store, QString key = QString::fromLatin1(defaultKey));

    QCoro::Task<std::optional<QString>> read() override;
    QCoro::Task<> write(QString token) override;
    QCoro::Task<> clear() override;

    QString key() const { return m_key; }

private:
    struct State {
        std::optional<QString> fallback; // set only while the credential store refuses the token
    };

    std::shared_ptr<CredentialStore> m_store;
    QString m_key;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
