#pragma once

#include "vantrel_core/platform/utc_time.h"
#include "vantrel_pantrix/features/offline/operation_observer.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class Clock;
class PreferencesStore;

/// One refused edit as the sync panel lists it.
struct RefusalEntry {
    UtcTime at;
    /// The edit in words, with its list.
    QString edit;
    /// The service's sentence.
    QString reason;
    int status = 0;
    RefusalAction action = RefusalAction::Dropped;
    bool refreshed = false;
    /// Recorded by this run of the app (not read back from an earlier one).
    bool thisRun = false;

    bool operator==(const RefusalEntry&) const = default;
};

/// The edits the service refused, newest first: those of this run and of the
/// runs before, at most `maxEntries`. It keeps them beside the account's cached
/// data in the preferences store, and only listens: it changes nothing in the
/// engine it observes.
class RefusalLog : public QObject, public OperationObserver {
    Q_OBJECT
public:
    static constexpr size_t maxEntries = 50;

    /// Reads what earlier runs kept for the user key.
    RefusalLog(QString userKey, std::shared_ptr<PreferencesStore> prefs, std::shared_ptr<Clock> clock);

    /// The preferences key of a user's refusals.
    static QString key(const QString& userKey);

    const std::vector<RefusalEntry>& entries() const { return list; }

    void operationQueued(const OperationReport&) override {}
    void operationSettled(const OperationReport&, OperationOutcome, const QString&) override {}
    void operationRefused(const RefusalReport& refusal) override;

signals:
    void changed();

private:
    void save() const;

    QString user;
    std::shared_ptr<PreferencesStore> prefs;
    std::shared_ptr<Clock> clock;
    std::vector<RefusalEntry> list;
};
