/*
 * Holds one user's hidden item names in memory and hands the whole list to the preferences store
 * after a change. Names are compared by their trimmed, lower-cased key, while the list keeps the
 * case they were typed in. Calls that change nothing neither save nor signal.
 */
#include "hidden_suggestions.h"

#include "vantrel_core/platform/preferences_store.h"
#include "vantrel_pantrix/features/offline/offline_providers.h"

HiddenSuggestions::HiddenSuggestions(QString userKey, std::shared_ptr<PreferencesStore> prefs)
    : user(std::move(userKey)), prefs(std::move(prefs))
{
    // Blank and repeated names are dropped on loading, so "Milk" and " milk " leave one entry.
    // `this->` is needed because the parameter of the same name has already been moved from.
    for (const QString& name : this->prefs->getStringList(key(user)).value_or(QStringList{}))
        if (!keyOf(name).isEmpty() && !isHidden(name))
            hidden << name.trimmed();
}

QString HiddenSuggestions::key(const QString& userKey)
{
    return QStringLiteral("pantrix.hiddenSuggestions.v1.") + userKey;
}

QSet<QString> HiddenSuggestions::keys() const
{
    QSet<QString> result;
    for (const QString& name : hidden)
        result.insert(keyOf(name));
    return result;
}

bool HiddenSuggestions::isHidden(const QString& name) const
{
    const QString k = keyOf(name);
    return std::any_of(hidden.cbegin(), hidden.cend(), [&](const QString& n) { return keyOf(n) == k; });
}

void HiddenSuggestions::hide(const QString& name)
{
    if (keyOf(name).isEmpty() || isHidden(name))
        return;
    hidden << name.trimmed();
    save();
}

void HiddenSuggestions::unhide(const QString& name)
{
    const QString k = keyOf(name);
    if (hidden.removeIf([&](const QString& n) { return keyOf(n) == k; }) == 0)
        return;
    save();
}

void HiddenSuggestions::save()
{
    // The store gets the new list before the signal goes out, so a slot that reacts to changed()
    // does not run ahead of the save.
    prefs->setStringList(key(user), hidden);
    emit changed();
}

const Provider<std::shared_ptr<HiddenSuggestions>> hiddenSuggestionsProvider{
    "hiddenSuggestionsProvider", [](Ref& ref) -> std::shared_ptr<HiddenSuggestions> {
        // The preferences key is built from the user key, so without one there is no list to load
        // and callers must handle null.
        const auto key = ref.watch(currentUserIdProvider);
        if (!key)
            return nullptr;
        return std::make_shared<HiddenSuggestions>(*key, ref.watch(preferencesStoreProvider));
    }};
