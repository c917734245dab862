// Adding from the suggestions panel over the app's own catalog: a mouse click on
// a row, Enter on a row chosen with the keyboard, and a click on the guessed row
// each add the item that row names, filed where the row says. Adding rebuilds
// the panel's rows while the chosen one is still being read.
#include "guest_list_screen.h"

#include "vantrel_pantrix/features/items/intelligence/suggestions.h"

#include <QRegularExpression>
#include <QTest>

namespace {

enum class Pick { ClickRow, EnterOnKeyboardRow, ClickGuess };

struct AddCase {
    const char* label;
    const char* typed;
    Pick pick;
    const char* added;
    const char* section;
};

void PrintTo(const AddCase& c, std::ostream* os) { *os << c.label; }

class SuggestionAdd : public GuestListScreen, public testing::WithParamInterface<AddCase> {
protected:
    void SetUp() override
    {
        startEngine();
        ASSERT_NO_FATAL_FAILURE(openWithTheAppsCatalog());
    }
    void TearDown() override
    {
        window.reset();
        drainEvents();
    }

    /// The offered row that shows `name`, or null.
    QQuickItem* rowNamed(const QString& name) const
    {
        for (int i = 0;; ++i) {
            QQuickItem* row = find(QStringLiteral("add-item-option-%1").arg(i));
            if (!row)
                return nullptr;
            if (row->property("name").toString() == name)
                return row;
        }
    }
    /// The name of the section an item is filed in, empty when none.
    QString sectionOf(const ListItem& item) const
    {
        for (const Section& s : sync->sectionsFor(listId))
            if (item.sectionId && s.id == *item.sectionId)
                return s.name;
        return {};
    }
};

TEST_P(SuggestionAdd, AddsTheChosenRow)
{
    const AddCase& c = GetParam();
    click("add-item-field");
    ASSERT_TRUE(item("add-item-field")->hasActiveFocus());
    typeText(QString::fromUtf8(c.typed));
    settle();
    ASSERT_TRUE(item("add-item-suggestions")->isVisible());

    switch (c.pick) {
    case Pick::ClickRow: {
        QQuickItem* row = rowNamed(QString::fromUtf8(c.added));
        ASSERT_TRUE(row && row->isVisible());
        // A person's click: the pointer arrives over the row, hovers, then clicks.
        moveTo(centre(row));
        settle();
        click(row);
        break;
    }
    case Pick::EnterOnKeyboardRow:
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        break;
    case Pick::ClickGuess:
        click("add-item-guess");
        break;
    }
    settle();

    const std::vector<ListItem> items = sync->itemsFor(listId);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, QString::fromUtf8(c.added));
    EXPECT_EQ(sectionOf(items[0]), QString::fromUtf8(c.section));
    EXPECT_EQ(text("add-item-field"), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SuggestionAdd,
    testing::Values(AddCase{"click on a catalog row", "ban", Pick::ClickRow, "Bananas", "Produce"},
                    // "ban" offers the shortest name, "Banana", first; Down selects it.
                    AddCase{"Enter on the row chosen with Down", "ban", Pick::EnterOnKeyboardRow, "Banana", "Produce"},
                    AddCase{"click on the guessed row", "vegan cheddar", Pick::ClickGuess, "Vegan Cheddar", "Dairy"}),
    [](const testing::TestParamInfo<AddCase>& info) {
        QString name = QString::fromUtf8(info.param.label);
        name.replace(QRegularExpression("[^A-Za-z]"), "_");
        return name.toStdString();
    });

} // namespace
