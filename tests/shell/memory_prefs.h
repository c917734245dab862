/*
 * Keeps preferences in two hash tables, one for strings and one for string lists, so tests can
 * inspect or plant values directly. Reads and writes first pass a common check that throws while
 * failing is set; opening does not.
 */
#pragma once

#include "vantrel_core/platform/preferences_store.h"

#include <QHash>
#include <QFuture>

/// A small in-memory preferences store for these tests; `failing` makes every
/// read and write throw, as a broken store would.
class TestPreferences final : public PreferencesStore {
public:
    bool failing = false;
    QHash<QString, QString> strings;
    QHash<QString, QStringList> lists;

    QFuture<void> open() override { return QtFuture::makeReadyFuture(); }
    std::optional<QString> getString(const QString& key) const override
    {
        check();
        auto it = strings.constFind(key);
        // A missing key gives nullopt, which keeps it distinct from a stored empty string.
        return it == strings.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    std::optional<QStringList> getStringList(const QString& key) const override
    {
        check();
        auto it = lists.constFind(key);
        return it == lists.constEnd() ? std::nullopt : std::optional<QStringList>(*it);
    }
    QFuture<bool> setString(const QString& key, const QString& value) override
    {
        // Throws straight from the call, not through the future, and before the insertion, so a
        // failed write changes nothing.
        check();
        strings.insert(key, value);
        return QtFuture::makeReadyFuture(true);
    }
    QFuture<bool> setStringList(const QString& key, const QStringList& value) override
    {
        check();
        lists.insert(key, value);
        return QtFuture::makeReadyFuture(true);
    }
    QFuture<bool> remove(const QString& key) override
    {
        check();
        // The same key may exist in both tables, so both are cleared.
        strings.remove(key);
        lists.remove(key);
        return QtFuture::makeReadyFuture(true);
    }

private:
    void check() const
    {
        if (failing)
            throw std::runtime_error("store unavailable");
    }
};
