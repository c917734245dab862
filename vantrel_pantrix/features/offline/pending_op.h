#pragma once

#include "vantrel_core/platform/json_read.h"
#include "vantrel_core/platform/utc_time.h"
#include "vantrel_pantrix/features/lists/models.h"

#include <QString>

#include <memory>
#include <optional>

class RandomSource;

/// A new client id: 16 secure random bytes as 32 lowercase hexadecimal digits.
QString newClientId(RandomSource& random);
/// The id under which the device knows the record an add creates.
QString localIdFor(const QString& clientId);
/// True for ids made by `localIdFor` (not for the guest's list "local").
bool isLocalId(const QString& id);

class PendingOp;
using PendingOpPtr = std::unique_ptr<PendingOp>;

/// An edit waiting to be sent to the list service. Operations are mutable: the
/// outbox folds later edits into them and rewrites ids and versions in place.
class PendingOp {
public:
    virtual ~PendingOp() = default;
    virtual Json toJson() const = 0;
    virtual PendingOpPtr clone() const = 0;

    /// Builds an operation from its JSON; "at" is not read here and becomes `now`.
    /// Throws FormatError for an unknown "type", JsonTypeError for a bad key.
    static PendingOpPtr decode(const Json& map, UtcTime now);

    QString listId;
    UtcTime at;

protected:
    PendingOp(QString listId, UtcTime at) : listId(std::move(listId)), at(at) {}
    PendingOp(const PendingOp&) = default;
    /// "type", "at" and "listId", the keys every operation starts with.
    Json header(const char* type) const;
};

/// An operation on one existing item.
class ItemOp : public PendingOp {
public:
    QString itemId;
    qint64 baseVersion = 0;

protected:
    ItemOp(QString listId, UtcTime at, QString itemId, qint64 baseVersion)
        : PendingOp(std::move(listId), at), itemId(std::move(itemId)), baseVersion(baseVersion) {}
    ItemOp(const ItemOp&) = default;
    Json itemHeader(const char* type) const;
};

/// Changes some properties of an item; a field that is none leaves it unchanged.
class UpdateItemOp final : public ItemOp {
public:
    UpdateItemOp(QString listId, UtcTime at, QString itemId, qint64 baseVersion)
        : ItemOp(std::move(listId), at, std::move(itemId), baseVersion) {}
    Json toJson() const override;
    PendingOpPtr clone() const override { return std::make_unique<UpdateItemOp>(*this); }

    std::optional<QString> name;
    std::optional<QString> notes;
    std::optional<bool> checked;
    /// Present with two none fields: move to no store and no section.
    std::optional<ItemPlacement> placement;
};

class MoveToListOp final : public ItemOp {
public:
    MoveToListOp(QString listId, UtcTime at, QString itemId, qint64 baseVersion, QString targetListId,
                 QString name, std::optional<QString> notes)
        : ItemOp(std::move(listId), at, std::move(itemId), baseVersion), targetListId(std::move(targetListId)),
          name(std::move(name)), notes(std::move(notes)) {}
    Json toJson() const override;
    PendingOpPtr clone() const override { return std::make_unique<MoveToListOp>(*this); }

    QString targetListId;
    /// The item's name and notes when it was moved (kept, not sent).
    QString name;
    std::optional<QString> notes;
};

class DeleteItemOp final : public ItemOp {
public:
    DeleteItemOp(QString listId, UtcTime at, QString itemId, qint64 baseVersion)
        : ItemOp(std::move(listId), at, std::move(itemId), baseVersion) {}
    Json toJson() const override;
    PendingOpPtr clone() const override { return std::make_unique<DeleteItemOp>(*this); }
};

/// An operation on the list `listId` itself.
class ListOp : public PendingOp {
public:
    qint64 baseVersion = 0;

protected:
    ListOp(QString listId, UtcTime at, qint64 baseVersion) : PendingOp(std::move(listId), at), baseVersion(baseVersion) {}
    ListOp(const ListOp&) = default;
};

class RenameListOp final : public ListOp {
public:
    RenameListOp(QString listId, UtcTime at, qint64 baseVersion, QString name)
        : ListOp(std::move(listId), at, baseVersion), name(std::move(name)) {}
    Json toJson() const override;
    PendingOpPtr clone() const override { return std::make_unique<RenameListOp>(*this); }

    QString name;
};

class DeleteListOp final : public ListOp {
public:
    DeleteListOp(QString listId, UtcTime at, qint64 baseVersion) : ListOp(std::move(listId), at, baseVersion) {}
    Json toJson() const override;
    PendingOpPtr clone() const override { return std::make_unique<DeleteListOp>(*this); }
};

class AddItemOp final : public PendingOp {
public:
    AddItemOp(QString listId, UtcTime at, QString clientId, QString name)
        : PendingOp(std::move(listId), at), clientId(std::move(clientId)), name(std::move(name)) {}
    Json toJson() const override;
    PendingOpPtr clone() const override { return std::make_unique<AddItemOp>(*this); }

    QString clientId;
    QString name;
};

class AddStoreOp final : public PendingOp {
public:
    AddStoreOp(QString listId, UtcTime at, QString clientId, QString name)
        : PendingOp(std::move(listId), at), clientId(std::move(clientId)), name(std::move(name)) {}
    Json toJson() const override;
    PendingOpPtr clone() const override { return std::make_unique<AddStoreOp>(*this); }

    QString clientId;
    QString name;
};

class RenameStoreOp final : public PendingOp {
public:
    RenameStoreOp(QString listId, UtcTime at, QString storeId, qint64 baseVersion, QString name)
        : PendingOp(std::move(listId), at), storeId(std::move(storeId)), baseVersion(baseVersion),
          name(std::move(name)) {}
    Json toJson() const override;
    PendingOpPtr clone() const override { return std::make_unique<RenameStoreOp>(*this); }

    QString storeId;
    qint64 baseVersion = 0;
    QString name;
};

class DeleteStoreOp final : public PendingOp {
public:
    DeleteStoreOp(QString listId, UtcTime at, QString storeId, qint64 baseVersion)
        : PendingOp(std::move(listId), at), storeId(std::move(storeId)), baseVersion(baseVersion) {}
    Json toJson() const override;
    PendingOpPtr clone() const override { return std::make_unique<DeleteStoreOp>(*this); }

    QString storeId;
    qint64 baseVersion = 0;
};

class AddSectionOp final : public PendingOp {
public:
    AddSectionOp(QString listId, UtcTime at, QString clientId, QString storeId, QString name)
        : PendingOp(std::move(listId), at), clientId(std::move(clientId)), storeId(std::move(storeId)),
          name(std::move(name)) {}
    Json toJson() const override;
    PendingOpPtr clone() const override { return std::make_unique<AddSectionOp>(*this); }

    QString clientId;
    /// The owning store: a service id or a local id.
    QString storeId;
    QString name;
};

class RenameSectionOp final : public PendingOp {
public:
    RenameSectionOp(QString listId, UtcTime at, QString sectionId, qint64 baseVersion, QString name)
        : PendingOp(std::move(listId), at), sectionId(std::move(sectionId)), baseVersion(baseVersion),
          name(std::move(name)) {}
    Json toJson() const override;
    PendingOpPtr clone() const override { return std::make_unique<RenameSectionOp>(*this); }

    QString sectionId;
    qint64 baseVersion = 0;
    QString name;
};
