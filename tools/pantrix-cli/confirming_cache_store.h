#pragma once

#include "vantrel_pantrix/features/offline/cache_store.h"

#include <functional>
#include <memory>

/// A cache store that tells, after each write the inner store has completed,
/// whose snapshot it was and the highest edit number the snapshot holds.
/// A failed write tells nothing and passes its error on.
class ConfirmingCacheStore final : public CacheStore {
public:
    using Stored = std::function<void(const QString& user, int highestEdit)>;

    ConfirmingCacheStore(std::shared_ptr<CacheStore> inner, Stored onStored);

    QCoro::Task<std::optional<CacheSnapshot>> read(QString user) override;
    QCoro::Task<> write(QString user, CacheSnapshot snapshot) override;
    QCoro::Task<> clear() override;

private:
    std::shared_ptr<CacheStore> m_inner;
    Stored m_onStored;
};
