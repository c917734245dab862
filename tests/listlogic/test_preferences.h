#pragma once

#include "vantrel_core/platform/preferences_store.h"

#include <stdexcept>

/// A preferences store that raises an error on every call, as a broken one would.
class ThrowingPreferences final : public PreferencesStore {
public:
    QFuture<void> open() override { return QtFuture::makeReadyFuture(); }
    std::optional<QString> getString(const QString&) const override { fail(); }
    std::optional<QStringList> getStringList(const QString&) const override { fail(); }
    QFuture<bool> setString(const QString&, const QString&) override { fail(); }
    QFuture<bool> setStringList(const QString&, const QStringList&) override { fail(); }
    QFuture<bool> remove(const QString&) override { fail(); }

private:
    [[noreturn]] static void fail() { throw std::runtime_error("store unavailable"); }
};
