/*
 * Saves the order as JSON text in the preferences and holds the live copy that screens follow.
 * SectionOrder reads the store once when constructed; after that each move() edits a copy, swaps
 * it in, emits changed() and only then writes. SectionOrderStore hides storage failures by falling
 * back on its memory copy.
 */
#include "vantrel_pantrix/core/section_order_store.h"

#include "vantrel_core/platform/json_read.h"
#include "vantrel_core/platform/preferences_store.h"

SectionOrderStore SectionOrderStore::preferences(std::shared_ptr<PreferencesStore> preferences)
{
    SectionOrderStore store;
    store.prefs = std::move(preferences);
    return store;
}

QString SectionOrderStore::encode(const SavedOrder& order)
{
    Json object = Json::object();
    for (const auto& [scope, ids] : order.entries()) {
        Json array = Json::array();
        for (const QString& id : ids)
            array.push_back(id.toStdString());
        object[scope.toStdString()] = std::move(array);
    }
    return QString::fromStdString(object.dump());
}

std::optional<SavedOrder> SectionOrderStore::decode(const QString& text)
{
    // The last argument turns a parse error into a discarded value instead of an exception.
    const Json json = Json::parse(text.toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    SavedOrder order;
    for (const auto& [scope, value] : json.items()) {
        // One malformed member rejects the whole text, so a partly read order is never returned.
        if (!value.is_array())
            return std::nullopt;
        QStringList ids;
        ids.reserve(qsizetype(value.size()));
        for (const auto& element : value) {
            if (!element.is_string())
                return std::nullopt;
            ids.append(QString::fromStdString(element.get<std::string>()));
        }
        order.set(QString::fromStdString(scope), std::move(ids));
    }
    return order;
}

SavedOrder SectionOrderStore::read() const
{
    if (!prefs)
        return memory;
    try {
        // Missing text and text that decode() rejects both fall through to the memory copy.
        if (const auto text = prefs->getString(QString::fromLatin1(key)))
            if (auto order = decode(*text))
                return *order;
    } catch (...) {
        // An unusable store reads as the memory copy.
    }
    return memory;
}

void SectionOrderStore::write(const SavedOrder& order)
{
    // Set before the early return, so that read() returns this order when there is no preferences
    // store.
    memory = order;
    if (!prefs)
        return;
    try {
        // Started, not awaited: the in-memory copy already holds the new order.
        (void)prefs->setString(QString::fromLatin1(key), encode(order));
    } catch (...) {
    }
}

SectionOrder::SectionOrder(std::shared_ptr<SectionOrderStore> store, QObject* parent)
    : QObject(parent), store(std::move(store))
{
    // build() reads through the member; the parameter of the same name has been moved from by now.
    // The store must not be null.
    current = build();
}

void SectionOrder::move(const QString& scope, const QStringList& currentIds, const QString& movedId,
                        const QString& targetId, bool before)
{
    QStringList ids = currentIds;
    // Removed before the target is looked up, so that the index fits the shortened list: moving a
    // behind c in a, b, c leaves b, c, finds c at 1 and inserts at 2, giving b, c, a. An entry
    // dropped on itself is no longer found, and nothing changes.
    ids.removeOne(movedId);
    const qsizetype i = ids.indexOf(targetId);
    if (i < 0)
        return;
    ids.insert(before ? i : i + 1, movedId);
    SavedOrder next = current;
    next.set(scope, std::move(ids));
    // Replaced before the signal, so that listeners calling state() get the new order.
    current = std::move(next);
    emit changed();
    store->write(current);
}
