#pragma once

#include "vantrel_core/platform/preferences_store.h"

#include <QHash>

#include <stdexcept>

/// An in-memory preferences store for these tests; `failing` makes every call
/// throw, as a broken store would.
class TestPreferences final : public PreferencesStore {
public:
    bool failing = false;
    QHash<QString, QString> strings;
    QHash<QString, QStringList> lists;
    int writes = 0;

    QFuture<void> open() override { return QtFuture::makeReadyFuture(); }
    std::optional<QString> getString(const QString& key) const override
    {
        check();
        const auto it = strings.constFind(key);
        return it == strings.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    std::optional<QStringList> getStringList(const QString& key) const override
    {
        check();
        const auto it = lists.constFind(key);
        return it == lists.cend() ? std::nullopt : std::optional<QStringList>(*it);
    }
    QFuture<bool> setString(const QString& key, const QString& value) override
    {
        check();
        ++writes;
        strings.insert(key, value);
        return QtFuture::makeReadyFuture(true);
    }
    QFuture<bool> setStringList(const QString& key, const QStringList& value) override
    {
        check();
        ++writes;
        lists.insert(key, value);
        return QtFuture::makeReadyFuture(true);
    }
    QFuture<bool> remove(const QString& key) override
    {
        check();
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
