#pragma once

#include "vantrel_pantrix/core/section_order.h"

#include <QObject>

#include <memory>

class PreferencesStore;

/// Keeps the saved order under "section_order" in the preferences store, as a
/// JSON object of scope to array of ids, with an in-memory copy to fall back on.
class SectionOrderStore {
public:
    static constexpr const char* key = "section_order";

    /// A stand-by without a preferences store.
    SectionOrderStore() = default;
    static SectionOrderStore preferences(std::shared_ptr<PreferencesStore> preferences);

    /// The saved order; the memory copy when nothing usable is stored.
    SavedOrder read() const;
    /// Remembers the order and starts saving it; a failed save is ignored.
    void write(const SavedOrder& order);

    /// The JSON text of an order, members in order.
    static QString encode(const SavedOrder& order);
    /// Reads the JSON text; none unless it is an object of arrays of strings.
    static std::optional<SavedOrder> decode(const QString& text);

private:
    std::shared_ptr<PreferencesStore> prefs;
    SavedOrder memory;
};

/// The saved order as the screens watch it: replaced as a whole on every change.
class SectionOrder : public QObject {
    Q_OBJECT
public:
    explicit SectionOrder(std::shared_ptr<SectionOrderStore> store, QObject* parent = nullptr);

    /// The initial state: what the store reads.
    SavedOrder build() const { return store->read(); }
    SavedOrder state() const { return current; }

    /// Moves `movedId` in front of (`before`) or behind `targetId` among the
    /// scope's current ids and saves the scope's whole order. Nothing changes
    /// when the target is not among the ids.
    void move(const QString& scope, const QStringList& currentIds, const QString& movedId, const QString& targetId,
              bool before);

signals:
    void changed();

private:
    std::shared_ptr<SectionOrderStore> store;
    SavedOrder current;
};
