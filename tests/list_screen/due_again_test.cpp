// The empty add field's offer, explained and trimmed by the person: each row
// says why it is offered ("usually every 9 days · last bought 11 days ago"),
// and a row's menu (right click or the context menu key) hides the item from
// that offer, with Undo in the notice. Typed text still finds a hidden item.
// Also screenshots of the explained rows (with PANTRIX_SCREENSHOT_DIR set).
#include "guest_list_screen.h"

#include "vantrel_core/app_theme_colors.h"
#include "vantrel_pantrix/features/items/intelligence/hidden_suggestions.h"

#include <QDir>
#include <QQmlContext>
#include <QTest>

namespace {

using namespace std::chrono_literals;
constexpr std::chrono::hours day(24);

class DueAgain : public GuestListScreen {
protected:
    std::shared_ptr<HiddenSuggestions> hidden =
        std::make_shared<HiddenSuggestions>(OfflineSync::guestUserId, prefs);

    void SetUp() override
    {
        startEngine();
        // Days from the start: Milk every 9 days, last 11 days ago; Bread every
        // 4 days, last 6 days ago; Coffee once, yesterday (now is day 40).
        buyOnDays({{11, "Milk"}, {20, "Milk"}, {29, "Milk"}, {30, "Bread"}, {34, "Bread"}, {39, "Coffee"}}, 40);
    }
    void TearDown() override
    {
        window.reset();
        drainEvents();
    }

    /// Checks off a new item of each name on its day (counted from the clock's
    /// time now, ascending), then moves the clock on to day `today`.
    void buyOnDays(const std::vector<std::pair<int, const char*>>& purchases, int today)
    {
        const UtcTime start = clock->now();
        const auto advanceTo = [&](int dayNumber) {
            const auto target = start + std::chrono::duration_cast<std::chrono::microseconds>(dayNumber * day);
            clock->advance(std::chrono::duration_cast<std::chrono::milliseconds>(target - clock->now()));
        };
        for (const auto& [dayNumber, name] : purchases) {
            advanceTo(dayNumber);
            sync->addItem(listId, name);
            for (const ListItem& item : sync->itemsFor(listId))
                if (item.name == name && !item.checked)
                    sync->setChecked(listId, item, true);
        }
        advanceTo(today);
        drainEvents();
    }

    void open()
    {
        ASSERT_NO_FATAL_FAILURE(showScreen({}));
        ListScreenState::Services services = guestScreenServices(sync, clock, {});
        services.hidden = hidden;
        screen->setServices(services);
        settle();
    }

    QStringList offered() const
    {
        QStringList names;
        for (int i = 0;; ++i) {
            QQuickItem* row = find(QStringLiteral("add-item-option-%1").arg(i));
            if (!row || !row->isVisible())
                return names;
            names << row->property("name").toString();
        }
    }
    int rowOf(const QString& name) const { return int(offered().indexOf(name)); }
    QString reasonOf(const QString& name) const
    {
        return text(QStringLiteral("add-item-reason-%1").arg(rowOf(name)));
    }
    void rightClickRow(const QString& name)
    {
        QQuickItem* row = item(QStringLiteral("add-item-option-%1").arg(rowOf(name)));
        ASSERT_TRUE(row);
        click(row, Qt::RightButton);
        ASSERT_TRUE(shows(QStringLiteral("add-item-row-menu")));
    }
};

TEST_F(DueAgain, EachRowOfTheEmptyFieldSaysWhyItIsOffered)
{
    open();
    click("add-item-field");
    ASSERT_TRUE(item("add-item-suggestions")->isVisible());
    ASSERT_EQ(offered().size(), 3);
    EXPECT_EQ(reasonOf("Milk").toStdString(), "usually every 9 days · last bought 11 days ago");
    EXPECT_EQ(reasonOf("Bread").toStdString(), "usually every 4 days · last bought 6 days ago");
    EXPECT_EQ(reasonOf("Coffee").toStdString(), "bought once · last bought yesterday");

    // Typed text offers matches, which need no reason.
    typeText(QStringLiteral("mil"));
    ASSERT_EQ(offered().value(0), "Milk");
    EXPECT_FALSE(shows(QStringLiteral("add-item-reason-0")));
}

TEST_F(DueAgain, ARowsMenuHidesTheItemFromTheEmptyFieldOnlyAndUndoBringsItBack)
{
    open();
    click("add-item-field");
    const QStringList before = offered();
    ASSERT_TRUE(before.contains("Milk"));

    rightClickRow("Milk");
    click("add-item-hide");
    EXPECT_FALSE(shows(QStringLiteral("add-item-row-menu")));
    EXPECT_FALSE(offered().contains("Milk"));
    EXPECT_EQ(offered().size(), before.size() - 1) << "the others stay, in their order";
    EXPECT_TRUE(item("add-item-field")->hasActiveFocus()) << "the field keeps the keyboard";
    EXPECT_TRUE(item("add-item-suggestions")->isVisible()) << "and its panel";
    EXPECT_EQ(text("snack-bar-text"), QStringLiteral("\"Milk\" will no longer be suggested for an empty field."));
    EXPECT_EQ(hidden->names(), QStringList{"Milk"});

    // Typed text still finds it.
    typeText(QStringLiteral("mil"));
    EXPECT_EQ(offered().value(0), "Milk");
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Backspace);
    EXPECT_FALSE(offered().contains("Milk"));

    click("snack-bar-action");
    EXPECT_TRUE(hidden->names().isEmpty());
    click("add-item-field");
    EXPECT_EQ(offered(), before);
}

TEST_F(DueAgain, TheContextMenuKeyOpensTheMenuOfTheKeyboardRow)
{
    open();
    click("add-item-field");
    const QStringList before = offered();
    key(Qt::Key_Down);
    key(Qt::Key_Menu);
    ASSERT_TRUE(shows(QStringLiteral("add-item-row-menu")));
    // The menu's only entry, chosen with the keyboard.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(hidden->names(), QStringList{before.first()});
    EXPECT_FALSE(offered().contains(before.first()));
    EXPECT_TRUE(item("add-item-field")->hasActiveFocus());

    // Escape closes the menu and hides nothing.
    key(Qt::Key_Down);
    key(Qt::Key_Menu);
    ASSERT_TRUE(shows(QStringLiteral("add-item-row-menu")));
    key(Qt::Key_Escape);
    EXPECT_FALSE(shows(QStringLiteral("add-item-row-menu")));
    EXPECT_EQ(hidden->names().size(), 1);
    EXPECT_TRUE(item("add-item-field")->hasActiveFocus());
}

TEST_F(DueAgain, Screenshots)
{
    const QString dir = qEnvironmentVariable("PANTRIX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "PANTRIX_SCREENSHOT_DIR not set";
    QDir().mkpath(dir);
    // More to show: the same start again, 40 days on.
    buyOnDays({{3, "Greek Yoghurt"}, {10, "Greek Yoghurt"}, {17, "Greek Yoghurt"}, {20, "Sourdough Loaf"},
               {33, "Sourdough Loaf"}, {38, "Bananas"}, {40, "Bananas"}},
              40);
    for (const bool dark : {false, true}) {
        for (const int width : {1280, 480}) {
            AppThemeColors colors;
            colors.setBlend(dark ? 1 : 0);
            engine.rootContext()->setContextProperty(QStringLiteral("shotColors"), &colors);
            ASSERT_TRUE(QuickWindow::load(
                QByteArray("Material.theme: ") + (dark ? "Material.Dark" : "Material.Light") +
                    "\nMaterial.primary: shotColors.primary; Material.accent: shotColors.primary\n"
                    "Material.background: shotColors.surface; Material.foreground: shotColors.onSurface\n"
                    "ListScreen { objectName: \"page\"; anchors.fill: parent; listId: \"local\"; "
                    "listName: \"Weekly Shop\"; colors: shotColors }",
                {width, 800}));
            screen = item("page")->property("screen").value<ListScreenState*>();
            ListScreenState::Services services = guestScreenServices(sync, clock, {});
            services.hidden = hidden;
            screen->setServices(services);
            settle();
            click("add-item-field");
            const QString file = QStringLiteral("%1/due-again-%2-%3.png").arg(dir, dark ? "dark" : "light").arg(width);
            EXPECT_TRUE(saveImage(file)) << file.toStdString();
            rightClickRow("Milk");
            const QString menuFile =
                QStringLiteral("%1/due-again-menu-%2-%3.png").arg(dir, dark ? "dark" : "light").arg(width);
            EXPECT_TRUE(saveImage(menuFile)) << menuFile.toStdString();
            key(Qt::Key_Escape);
            close();
        }
    }
}

} // namespace
