#pragma once

#include "e2e/device.h"

#include "support/await_task.h"
#include "support/fake_clock.h"

#include "vantrel_pantrix/features/lists/list_repository.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

/// People with devices working against the reference service. Ann has two
/// devices (a phone and a laptop, each signed in on its own); Bea has one.
class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ReferenceService::available())
            GTEST_SKIP() << "this build has no reference list service";
        service = std::make_unique<ReferenceService>(ReferenceService::defaultProgram(), serviceOptions());
        ASSERT_TRUE(service->started());
        ann = service->registerUser("ann@example.com");
        bea = service->registerUser("bea@example.com");
    }
    void TearDown() override
    {
        devices.clear();
        settleEvents();
    }

    /// Extra command-line options of the service.
    virtual QStringList serviceOptions() const { return {}; }

    /// A new device of the account (its own session), not started yet.
    Device& newDevice(const ServiceAccount& account)
    {
        devices.push_back(std::make_unique<Device>(*service, clock, service->login(account.email)));
        return *devices.back();
    }
    /// The account's requests straight to the service, as from somewhere else.
    std::shared_ptr<ListRepository> direct(const ServiceAccount& account)
    {
        return std::make_shared<ListRepository>(service->client(account.token));
    }

    // Arranging data on the service directly.
    ShoppingList createList(const ServiceAccount& owner, const QString& name)
    {
        return awaitTask(direct(owner)->createList(name));
    }
    ListItem addItem(const ServiceAccount& who, const QString& listId, const QString& name)
    {
        return awaitTask(direct(who)->addItem(listId, name, name + QStringLiteral("-arranged")));
    }
    Store addStore(const ServiceAccount& who, const QString& listId, const QString& name)
    {
        return awaitTask(direct(who)->addStore(listId, name, name + QStringLiteral("-arranged")));
    }
    Section addSection(const ServiceAccount& who, const QString& listId, const QString& storeId, const QString& name)
    {
        return awaitTask(direct(who)->addSection(listId, name + QStringLiteral("-arranged"), name, storeId));
    }
    ListItem place(const ServiceAccount& who, const ListItem& item, const Store& store,
                   const std::optional<Section>& section = std::nullopt)
    {
        ItemPlacement placement{store.id, section ? std::optional(section->id) : std::nullopt};
        return awaitTask(direct(who)->updateItem(item.listId, item.id, std::nullopt, std::nullopt, std::nullopt,
                                                 placement, item.version));
    }
    void share(const ServiceAccount& owner, const QString& listId, const ServiceAccount& with)
    {
        awaitTask(direct(owner)->shareList(listId, with.email));
    }
    void revoke(const ServiceAccount& owner, const QString& listId, const ServiceAccount& whom)
    {
        awaitTask(direct(owner)->revokeMember(listId, whom.userId));
    }

    /// Ann's list "Week": store "Shop" with section "Dairy", "Milk" filed
    /// there, "Eggs" in the store without a section, "Bread" unfiled.
    ShoppingList arrangeWeek()
    {
        const ShoppingList week = createList(ann, "Week");
        const Store shop = addStore(ann, week.id, "Shop");
        const Section dairy = addSection(ann, week.id, shop.id, "Dairy");
        place(ann, addItem(ann, week.id, "Milk"), shop, dairy);
        place(ann, addItem(ann, week.id, "Eggs"), shop);
        addItem(ann, week.id, "Bread");
        return week;
    }

    std::unique_ptr<ReferenceService> service;
    FakeClock clock;
    ServiceAccount ann;
    ServiceAccount bea;
    std::vector<std::unique_ptr<Device>> devices;
};

/// The device shows exactly what the service holds for its person.
#define EXPECT_SAME_AS_SERVICE(device)                                                                                \
    do {                                                                                                               \
        SCOPED_TRACE(#device);                                                                                         \
        EXPECT_EQ(describe((device).projected()), describe((device).onService()));                                     \
        EXPECT_EQ((device).engine().pendingCount(), 0);                                                                \
    } while (false)
