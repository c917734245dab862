#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class PreferencesStore;

/// The keys of the collapsed groups, in insertion order; a key in the set means collapsed.
class CollapsedSet {
public:
    CollapsedSet() = default;
    /// Repeats are dropped, each key keeping its first place.
    explicit CollapsedSet(const QStringList& keys);

    bool contains(const QString& key) const { return lookup.contains(key); }
    /// Adds the key at the end when it is not there.
    void insert(const QString& key);
    void remove(const QString& key);
    const QStringList& keys() const { return ordered; }
    bool isEmpty() const { return ordered.isEmpty(); }

    bool operator==(const CollapsedSet& other) const { return ordered == other.ordered; }

private:
    QStringList ordered;
    QSet<QString> lookup;
};

/// Keeps the collapsed set under "collapsed_groups" in the preferences store, as
/// a list of strings, with an in-memory copy to fall back on.
class CollapsedGroupsStore {
public:
    static constexpr const char* key = "collapsed_groups";

    /// A stand-by without a preferences store.
    CollapsedGroupsStore() = default;
    static CollapsedGroupsStore preferences(std::shared_ptr<PreferencesStore> preferences);

    CollapsedSet read() const;
    /// Remembers the set and starts saving it; a failed save is ignored.
    void write(const CollapsedSet& set);

private:
    std::shared_ptr<PreferencesStore> prefs;
    CollapsedSet memory;
};

/// The collapsed set as the screens watch it: replaced by a new set on every change.
class CollapsedGroups : public QObject {
    Q_OBJECT
public:
    explicit CollapsedGroups(std::shared_ptr<CollapsedGroupsStore> store, QObject* parent = nullptr);

    CollapsedSet build() const { return store->read(); }
    CollapsedSet state() const { return current; }
    bool isCollapsed(const QString& key) const { return current.contains(key); }

    /// Collapses an expanded group or expands a collapsed one, and saves the set.
    void toggle(const QString& key);

signals:
    void changed();

private:
    std::shared_ptr<CollapsedGroupsStore> store;
    CollapsedSet current;
};
