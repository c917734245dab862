#pragma once

#include <QString>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

/// A revision no other change has had: two maps with the same revision hold the same records.
inline quint64 nextListMapRevision()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

/// A map from list id to the records of that list that keeps its keys in
/// insertion order (the cache snapshot writes them in that order). A user has few
/// lists, so lookups scan. Every access that may change it takes a new revision,
/// so a reader can tell whether what it derived from the map still holds.
template <typename T>
class ListMap {
public:
    using Entry = std::pair<QString, std::vector<T>>;

    ListMap() = default;
    ListMap(const ListMap&) = default;
    ListMap(ListMap&&) = default;
    ListMap& operator=(const ListMap& other)
    {
        m_entries = other.m_entries;
        m_revision = other.m_revision;
        return *this;
    }
    ListMap& operator=(ListMap&& other)
    {
        m_entries = std::move(other.m_entries);
        m_revision = other.m_revision;
        other.m_revision = nextListMapRevision();
        return *this;
    }

    /// Changes with every access that may change the records.
    quint64 revision() const { return m_revision; }

    const std::vector<T>* find(const QString& listId) const
    {
        const auto it = position(listId);
        return it == m_entries.end() ? nullptr : &it->second;
    }
    std::vector<T>* find(const QString& listId)
    {
        touch();
        const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const Entry& e) { return e.first == listId; });
        return it == m_entries.end() ? nullptr : &it->second;
    }
    /// The records of the list, or none.
    const std::vector<T>& at(const QString& listId) const
    {
        static const std::vector<T> empty;
        const auto* found = find(listId);
        return found ? *found : empty;
    }
    bool contains(const QString& listId) const { return find(listId) != nullptr; }
    /// The records of the list; a new key is added at the end.
    std::vector<T>& operator[](const QString& listId)
    {
        touch();
        if (auto* found = find(listId))
            return *found;
        m_entries.emplace_back(listId, std::vector<T>{});
        return m_entries.back().second;
    }
    void insertOrAssign(const QString& listId, std::vector<T> records) { (*this)[listId] = std::move(records); }
    bool erase(const QString& listId)
    {
        touch();
        return std::erase_if(m_entries, [&](const Entry& e) { return e.first == listId; }) > 0;
    }
    void clear()
    {
        touch();
        m_entries.clear();
    }
    bool isEmpty() const { return m_entries.empty(); }
    size_t size() const { return m_entries.size(); }

    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }
    auto begin()
    {
        touch();
        return m_entries.begin();
    }
    auto end()
    {
        touch();
        return m_entries.end();
    }

    bool operator==(const ListMap& other) const { return m_entries == other.m_entries; }

private:
    auto position(const QString& listId) const
    {
        return std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.first == listId; });
    }

    void touch() { m_revision = nextListMapRevision(); }

    std::vector<Entry> m_entries;
    quint64 m_revision = nextListMapRevision();
};
