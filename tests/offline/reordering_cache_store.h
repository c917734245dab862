#pragma once

#include "vantrel_pantrix/features/offline/cache_store.h"

#include <QCoroFuture>
#include <QPromise>

#include <map>
#include <memory>
#include <vector>

/// A cache store whose writes finish in whatever order the test chooses, as a
/// store flushing several writes at once may. It keeps the store's promise that
/// a write takes effect for reads in the order it was started; only the
/// completions are held, until the test finishes them with `finishNewest`.
class ReorderingCacheStore final : public CacheStore {
public:
    QCoro::Task<std::optional<CacheSnapshot>> read(QString user) override
    {
        const auto it = m_snapshots.find(user);
        if (it == m_snapshots.end())
            co_return std::nullopt;
        co_return it->second;
    }
    QCoro::Task<> write(QString user, CacheSnapshot snapshot) override
    {
        m_snapshots[user] = std::move(snapshot);
        if (!m_holding)
            co_return;
        auto done = std::make_shared<QPromise<void>>();
        done->start();
        m_held.push_back(done);
        co_await done->future();
    }
    QCoro::Task<> clear() override
    {
        m_snapshots.erase(QStringLiteral("guest"));
        co_return;
    }

    /// Writes started from now on wait to be finished by the test.
    void hold() { m_holding = true; }
    int heldWrites() const { return int(m_held.size()); }
    /// Finishes the most recently started write still held.
    void finishNewest()
    {
        auto done = m_held.back();
        m_held.pop_back();
        done->finish();
    }

private:
    std::map<QString, CacheSnapshot> m_snapshots;
    std::vector<std::shared_ptr<QPromise<void>>> m_held;
    bool m_holding = false;
};
