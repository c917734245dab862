/*
 * Holds the collapsed groups and saves them. The state is read from the store once at
 * construction; toggle() then replaces it, signals, and writes it back.
 */
#include "vantrel_core/collapsed_groups.h"

#include "vantrel_core/platform/preferences_store.h"

CollapsedSet::CollapsedSet(const QStringList& keys)
{
    for (const QString& key : keys)
        insert(key);
}

void CollapsedSet::insert(const QString& key)
{
    // Keeps ordered and lookup holding the same keys, once each.
    if (lookup.contains(key))
        return;
    lookup.insert(key);
    ordered.append(key);
}

void CollapsedSet::remove(const QString& key)
{
    if (lookup.remove(key))
        ordered.removeOne(key);
}

CollapsedGroupsStore CollapsedGroupsStore::preferences(std::shared_ptr<PreferencesStore> preferences)
{
    CollapsedGroupsStore store;
    store.prefs = std::move(preferences);
    return store;
}

CollapsedSet CollapsedGroupsStore::read() const
{
    if (!prefs)
        return memory;
    try {
        if (const auto keys = prefs->getStringList(QString::fromLatin1(key)))
            return CollapsedSet(*keys);
    } catch (...) {
        // An unusable store reads as the memory copy.
    }
    return memory;
}

void CollapsedGroupsStore::write(const CollapsedSet& set)
{
    // Updated first, so read() has this set to fall back on if saving fails.
    memory = set;
    if (!prefs)
        return;
    try {
        // Started, not awaited.
        (void)prefs->setStringList(QString::fromLatin1(key), set.keys());
    } catch (...) {
    }
}

CollapsedGroups::CollapsedGroups(std::shared_ptr<CollapsedGroupsStore> store, QObject* parent)
    : QObject(parent), store(std::move(store))
{
    // build() uses the member store; the parameter of that name has already been moved from.
    current = build();
}

void CollapsedGroups::toggle(const QString& key)
{
    CollapsedSet next = current;
    if (next.contains(key))
        next.remove(key);
    else
        next.insert(key);
    current = std::move(next);
    emit changed();
    // Writes the member, so if a listener toggles again during the signal, the newest set is saved
    // last.
    store->write(current);
}
