/*
 * Converts an account to a JSON object and back; both directions must use the same three keys, or
 * saved accounts no longer read back.
 */
#include "user.h"

Json User::toJson() const
{
    Json out = Json::object();
    out["id"] = json::fromString(id);
    out["email"] = json::fromString(email);
    out["displayName"] = json::fromString(displayName);
    return out;
}

User User::fromJson(const Json& value)
{
    json::requireObject(value, "a user");
    User user;
    user.id = json::requireString(value, "id");
    user.email = json::requireString(value, "email");
    user.displayName = json::optionalString(value, "displayName");
    return user;
}
