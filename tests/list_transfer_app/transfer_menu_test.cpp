// Export and import from the list screen's menu, in the whole app: the file
// dialogs are answered as a person would, and what lands in the files (and in
// the account an import fills) is checked.
#include "list_screen_app/signed_in_fixture.h"

#include "vantrel_auth/main_menu.h"
#include "vantrel_pantrix/features/items/screen/list_screen.h"
#include "vantrel_pantrix/features/transfer/account_backup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString expectedPath(const QString& name)
{
    return QStringLiteral(PANTRIX_SOURCE_DIR "/tests/list_transfer_app/expected/") + name;
}

/// Chooses a menu entry of the list screen and accepts its file dialog in the
/// folder `folder`: with the name it offers (a save), or with `file` chosen (an open).
void chooseFile(QuickWindow& ui, const QString& entry, const QString& folder, const QString& file = {})
{
    QObject* dialog = ui.find<QObject>(QStringLiteral("transfer-file-dialog"));
    ASSERT_TRUE(dialog);
    dialog->setProperty("currentFolder", QUrl::fromLocalFile(folder));
    if (!file.isEmpty())
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(QDir(folder).filePath(file)));
    ui.click(QStringLiteral("list-menu"));
    ASSERT_TRUE(ui.shows(entry));
    ui.click(entry);
    ASSERT_TRUE(dialog->property("visible").toBool()) << "the file dialog opens";
    QMetaObject::invokeMethod(dialog, "accept");
    ui.settle();
}

// A guest's list with two stores, sections, an item without a section, one in
// no store, notes that need quoting, a recently checked item and an old one.
void arrangeWeeklyShop(OfflineSync& engine, FakeClock& clock)
{
    const QString list = OfflineSync::guestListId;
    engine.createStore(list, "Aldi");
    engine.createStore(list, "Boots Pharmacy");
    const QString aldi = engine.storesFor(list)[0].id;
    const QString boots = engine.storesFor(list)[1].id;
    engine.addItems(list, {{"Apples", QString("Cox"), QString("Fruit & Veg"), aldi, true},
                           {"Flour", std::nullopt, QString("Baking"), aldi, true}});
    clock.advance(std::chrono::hours(30));
    engine.addItems(list, {{"Semi-Skimmed Milk", QString("2 litres, organic"), QString("Dairy"), aldi},
                           {"Greek Yoghurt", std::nullopt, QString("Dairy"), aldi},
                           {"Sourdough Loaf", std::nullopt, QString("Bakery"), aldi},
                           {"Bananas", QString("6"), std::nullopt, aldi},
                           {"Toothpaste", QString("Brand \"Fresh\""), std::nullopt, boots},
                           {"Plasters", std::nullopt, std::nullopt, boots},
                           {"Birthday Card", std::nullopt, std::nullopt, std::nullopt, false, true},
                           {"Croissants", std::nullopt, QString("Bakery"), aldi, true}});
    clock.advance(std::chrono::minutes(5));
}

class ListExport : public ListScreenApp {};

TEST_F(ListExport, TextMarkdownAndCsvExportsOfAListMatchTheExpectedFiles)
{
    ASSERT_NO_FATAL_FAILURE(openGuestList());
    arrangeWeeklyShop(*engine(), *clock);
    ui.settle();
    QTemporaryDir dir;
    const QString write = qEnvironmentVariable("PANTRIX_WRITE_EXPECTED");
    // The dialog offers a file name made from the list's name.
    for (const auto& [entry, file, expected] :
         {std::tuple{"menu-export-text", "Shopping-List.txt", "weekly-shop.txt"},
          std::tuple{"menu-export-markdown", "Shopping-List.md", "weekly-shop.md"},
          std::tuple{"menu-export-csv", "Shopping-List.csv", "weekly-shop.csv"}}) {
        SCOPED_TRACE(file);
        const QString path = dir.filePath(QString::fromLatin1(file));
        ASSERT_NO_FATAL_FAILURE(chooseFile(ui, QString::fromLatin1(entry), dir.path()));
        const QByteArray written = readAll(path);
        ASSERT_FALSE(written.isEmpty());
        if (!write.isEmpty())
            QFile::copy(path, write + QLatin1Char('/') + QString::fromLatin1(file));
        EXPECT_EQ(written.toStdString(), readAll(expectedPath(QString::fromLatin1(expected))).toStdString());
    }
    EXPECT_EQ(ui.text(QStringLiteral("snack-bar-text")), "Saved Shopping-List.txt");
}

TEST_F(ListExport, MenuScreenshotsLightAndDark)
{
    const QString dir = qEnvironmentVariable("PANTRIX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "PANTRIX_SCREENSHOT_DIR not set";
    ASSERT_NO_FATAL_FAILURE(openGuestList());
    arrangeWeeklyShop(*engine(), *clock);
    for (const bool dark : {false, true}) {
        auto* page = ui.item(QStringLiteral("list-screen"));
        ASSERT_TRUE(page);
        auto* screen = page->property("screen").value<ListScreenState*>();
        ASSERT_TRUE(screen && screen->menu());
        screen->menu()->chooseThemeMode(dark ? "dark" : "light");
        ui.settle();
        ui.click(QStringLiteral("list-menu"));
        EXPECT_TRUE(ui.saveImage(QStringLiteral("%1/list-menu-%2.png").arg(dir, dark ? "dark" : "light")));
        ui.key(Qt::Key_Escape);
    }
}

// What an import must keep of each list, without what the service or the
// import time decides (ids, versions, when items were checked).
std::vector<AccountBackup::ListEntry> comparable(AccountBackup backup, const QStringList& names)
{
    std::vector<AccountBackup::ListEntry> lists;
    for (AccountBackup::ListEntry& list : backup.lists) {
        if (!names.contains(list.name))
            continue;
        for (AccountBackup::ItemEntry& item : list.items)
            item.checkedAt.reset();
        std::sort(list.items.begin(), list.items.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        lists.push_back(std::move(list));
    }
    std::sort(lists.begin(), lists.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return lists;
}

class AccountTransfer : public ListScreenSignedIn {};

TEST_F(AccountTransfer, AllListsExportedAndImportedIntoANewAccountAreEqualAndReachTheService)
{
    ASSERT_NO_FATAL_FAILURE(signIn());
    if (IsSkipped())
        return;
    const ShoppingList week = createList("Weekly Shop");
    const ShoppingList party = createList("Party");
    OfflineSync& ann = *engine();
    ann.createStore(week.id, "Aldi");
    ann.createStore(week.id, "Boots");
    ann.createStore(party.id, "Off Licence");
    ui.settle();
    const QString aldi = storeNamed(week.id, "Aldi");
    ann.addItems(week.id, {{"Milk", QString("2 l"), QString("Dairy"), aldi},
                           {"Cheddar", QString("mature, \"strong\""), QString("Dairy"), aldi},
                           {"Bread", std::nullopt, std::nullopt, aldi},
                           {"Plasters", std::nullopt, std::nullopt, storeNamed(week.id, "Boots"), true},
                           {"Birthday Card", std::nullopt, std::nullopt, std::nullopt, false, true}});
    ann.addItems(party.id, {{"Crisps", QString("3 bags"), QString("Snacks"), storeNamed(party.id, "Off Licence")},
                            {"Lemonade", std::nullopt, std::nullopt, storeNamed(party.id, "Off Licence"), true}});
    ASSERT_NO_FATAL_FAILURE(syncNow());
    ASSERT_EQ(ann.pendingCount(), 0);
    ASSERT_NO_FATAL_FAILURE(openList(week.id));

    QTemporaryDir dir;
    const QString file = dir.filePath("pantrix-lists.json");
    ASSERT_NO_FATAL_FAILURE(chooseFile(ui, "menu-export-all", dir.path()));
    const AccountBackup exported = AccountBackup::fromFile(readAll(file));
    const QStringList names{"Weekly Shop", "Party"};
    ASSERT_EQ(comparable(exported, names).size(), 2u);

    // A new account, with one list of its own to open the list screen on.
    // Ann's engine goes with her sign-out: keep what is needed of it.
    const QString annId = ann.userId();
    awaitTask(auth()->logout());
    ASSERT_TRUE(ui.waitFor([&] { return location() == "/login"; }));
    awaitTask(auth()->registerUser(QStringLiteral("bea@example.com"), QStringLiteral("correct horse")));
    ASSERT_TRUE(ui.waitFor([&] { return engine() && engine()->isLoaded() && engine()->userId() != annId; }));
    const ShoppingList inbox = createList("Inbox");
    ASSERT_NO_FATAL_FAILURE(openList(inbox.id));
    ASSERT_NO_FATAL_FAILURE(chooseFile(ui, "menu-import", dir.path(), "pantrix-lists.json"));
    ASSERT_TRUE(ui.waitFor([&] { return ui.text(QStringLiteral("snack-bar-text")).startsWith("Imported"); }));
    EXPECT_EQ(ui.text(QStringLiteral("snack-bar-text")), "Imported 2 lists with 3 stores and 7 items.");
    ASSERT_NO_FATAL_FAILURE(syncNow());
    EXPECT_EQ(engine()->pendingCount(), 0);

    EXPECT_EQ(comparable(AccountBackup::of(*engine()), names), comparable(exported, names));
    // What the service holds for the new account (read apart from the engine) is the same.
    const ServiceAccount bea = service->login(QStringLiteral("bea@example.com"));
    ListRepository repository(service->client(bea.token));
    const ListData onService = fetchServiceData(repository);
    int items = 0;
    for (const ShoppingList& list : onService.lists)
        if (names.contains(list.name))
            items += int(onService.items.at(list.id).size());
    EXPECT_EQ(items, 7);
}

} // namespace
