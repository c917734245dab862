#pragma once

#include "vantrel_auth/user.h"

#include <memory>
#include <optional>

class PreferencesStore;

/// The last signed-in user, so that the app can start signed in while the
/// service cannot be reached. With a preferences store it is kept under
/// "signed_in_user" (the user's JSON text); without one, in memory only.
/// Failures of the preferences store are ignored.
class UserCache {
public:
    static constexpr auto key = "signed_in_user";

    explicit UserCache(std::shared_ptr<PreferencesStore> preferences = nullptr);

    /// The stored user; the in-memory copy when nothing (or nothing readable) is stored.
    std::optional<User> read() const;
    void write(const User& user);
    void clear();

private:
    std::shared_ptr<PreferencesStore> m_preferences;
    std::optional<User> m_memory;
};
