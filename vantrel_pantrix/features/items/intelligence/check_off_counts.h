#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

/// Check-off counts per item key (the trimmed, lower-cased item name), kept in the
/// order in which the keys were first checked off, oldest first. The category
/// guesser breaks its ties by that order, so it is part of the value: two counts
/// are equal only when their keys also stand in the same order.
class CheckOffCounts {
public:
    using Entry = std::pair<QString, int>;

    CheckOffCounts() = default;
    /// The entries in the order given; a repeated key keeps its first place and its last count.
    CheckOffCounts(std::initializer_list<Entry> entries)
    {
        for (const Entry& entry : entries)
            insert(entry.first, entry.second);
    }

    /// Sets the count of a key; a new key goes to the end.
    void insert(const QString& key, int count)
    {
        if (const auto found = m_positions.constFind(key); found != m_positions.cend()) {
            m_entries[*found].second = count;
            return;
        }
        m_positions.insert(key, m_entries.size());
        m_entries.append({key, count});
    }
    /// Adds one check-off to a key; a new key goes to the end.
    void addOne(const QString& key)
    {
        insert(key, value(key) + 1);
    }

    int value(const QString& key, int fallback = 0) const
    {
        const auto found = m_positions.constFind(key);
        return found == m_positions.cend() ? fallback : m_entries[*found].second;
    }
    bool contains(const QString& key) const { return m_positions.contains(key); }
    /// The keys in check-off order.
    QStringList keys() const
    {
        QStringList keys;
        keys.reserve(m_entries.size());
        for (const Entry& entry : m_entries)
            keys.append(entry.first);
        return keys;
    }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

    bool operator==(const CheckOffCounts& other) const { return m_entries == other.m_entries; }

private:
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_positions;
};
