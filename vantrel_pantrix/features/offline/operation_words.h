#pragma once

#include <QHash>
#include <QString>

#include <vector>

class PendingOp;

/// One queued edit in words, with the list it belongs to.
struct EditInWords {
    QString listId;
    /// The list's name as it stood before the edit ("a removed list" when unknown).
    QString listName;
    /// The edit without its list, e.g. `Rename "Milk" to "Oat milk"`.
    QString text;
    /// The edit with its list, e.g. `Rename "Milk" to "Oat milk" in Weekly shop`
    /// (edits of a whole list name it already and stay as they are).
    QString textInList;
};

/// Puts pending operations into plain words ("Rename "Milk" to "Oat milk""),
/// naming each record as it was before the operation. It starts from the names
/// the service holds and takes in the names each operation gives (adds and
/// renames) as the operations are walked in queue order.
class OperationWords {
public:
    void addList(const QString& id, const QString& name) { lists.insert(id, name); }
    void addItem(const QString& id, const QString& name) { items.insert(id, name); }
    void addStore(const QString& id, const QString& name) { stores.insert(id, name); }
    void addSection(const QString& id, const QString& name) { sections.insert(id, name); }

    QString listName(const QString& listId) const;
    /// The operation in words, without and with its list.
    EditInWords describe(const PendingOp& op) const;
    /// Takes in the names the operation gives, for the operations after it.
    void apply(const PendingOp& op);

    /// Every operation in words, in order. An item's placement queued right
    /// after its add reads as one edit ("Add "Milk" to Dairy at Aldi").
    std::vector<EditInWords> describeAll(const std::vector<const PendingOp*>& ops);

private:
    QString itemName(const QString& id) const;
    QString storeName(const QString& id) const;
    QString sectionName(const QString& id) const;

    QHash<QString, QString> lists;
    QHash<QString, QString> items;
    QHash<QString, QString> stores;
    QHash<QString, QString> sections;
};
