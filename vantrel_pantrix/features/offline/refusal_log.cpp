/*
 * Records refused edits in memory and mirrors them as one JSON array under a preferences key per
 * user. The constructor loads the array through parse; operationRefused puts a new entry in front,
 * trims the list, has save write all of it again and then emits changed.
 */
#include "refusal_log.h"

#include "vantrel_core/platform/clock.h"
#include "vantrel_core/platform/json_read.h"
#include "vantrel_core/platform/preferences_store.h"

namespace {

const char* actionName(RefusalAction action)
{
    switch (action) {
    case RefusalAction::Dropped: return "dropped";
    case RefusalAction::AlreadyApplied: return "alreadyApplied";
    case RefusalAction::PutBack: return "putBack";
    }
    return "dropped";
}

std::optional<RefusalAction> actionFromName(const std::string& name)
{
    // Searching through actionName keeps the spellings in one place. A new action must also join
    // this list, or its name reads back as none and parse turns it into Dropped.
    for (RefusalAction action : {RefusalAction::Dropped, RefusalAction::AlreadyApplied, RefusalAction::PutBack})
        if (name == actionName(action))
            return action;
    return std::nullopt;
}

/// The kept entries; a damaged value or entry is left out, never fatal.
std::vector<RefusalEntry> parse(const QString& text)
{
    std::vector<RefusalEntry> entries;
    // With exceptions turned off, malformed text gives a discarded value, which is not an array
    // and so yields an empty list.
    const Json json = Json::parse(text.toStdString(), nullptr, false);
    if (!json.is_array())
        return entries;
    for (const Json& e : json) {
        // Only the time and the edit are required; other keys that are missing or of the wrong
        // type leave the defaults of RefusalEntry.
        if (!e.is_object() || !e.contains("at") || !e["at"].is_string() || !e.contains("edit") ||
            !e["edit"].is_string())
            continue;
        const auto at = UtcTime::parseIso(QString::fromStdString(e["at"].get<std::string>()));
        if (!at)
            continue;
        RefusalEntry entry;
        entry.at = *at;
        entry.edit = QString::fromStdString(e["edit"].get<std::string>());
        if (e.contains("reason") && e["reason"].is_string())
            entry.reason = QString::fromStdString(e["reason"].get<std::string>());
        if (e.contains("status") && e["status"].is_number_integer())
            entry.status = e["status"].get<int>();
        if (e.contains("action") && e["action"].is_string())
            entry.action = actionFromName(e["action"].get<std::string>()).value_or(RefusalAction::Dropped);
        if (e.contains("refreshed") && e["refreshed"].is_boolean())
            entry.refreshed = e["refreshed"].get<bool>();
        entries.push_back(std::move(entry));
        // The array is stored newest first, so stopping at the limit leaves out the oldest
        // entries.
        if (entries.size() == RefusalLog::maxEntries)
            break;
    }
    return entries;
}

} // namespace

RefusalLog::RefusalLog(QString userKey, std::shared_ptr<PreferencesStore> prefs, std::shared_ptr<Clock> clock)
    : user(std::move(userKey)), prefs(std::move(prefs)), clock(std::move(clock))
{
    // The parameter prefs hides the member and has already been moved from, hence this->prefs.
    if (const auto kept = this->prefs->getString(key(user)))
        list = parse(*kept);
}

QString RefusalLog::key(const QString& userKey)
{
    return QStringLiteral("pantrix.refusals.v1.") + userKey;
}

void RefusalLog::operationRefused(const RefusalReport& refusal)
{
    RefusalEntry entry;
    entry.at = clock->now();
    entry.edit = refusal.edit;
    entry.reason = refusal.reason;
    entry.status = refusal.status;
    entry.action = refusal.action;
    entry.refreshed = refusal.refreshed;
    entry.thisRun = true;
    list.insert(list.begin(), std::move(entry));
    // New entries go in at the front, so shrinking the list cuts off the oldest.
    if (list.size() > maxEntries)
        list.resize(maxEntries);
    save();
    emit changed();
}

void RefusalLog::save() const
{
    Json json = Json::array();
    for (const RefusalEntry& e : list) {
        // thisRun is deliberately absent from the keys: an entry read back by the next start has
        // it false and counts as an earlier run's.
        json.push_back(Json{{"at", e.at.toIso().toStdString()},
                            {"edit", e.edit.toStdString()},
                            {"reason", e.reason.toStdString()},
                            {"status", e.status},
                            {"action", actionName(e.action)},
                            {"refreshed", e.refreshed}});
    }
    // The log is a convenience: a write that fails loses only these lines.
    prefs->setString(key(user), QString::fromStdString(json.dump()));
}
