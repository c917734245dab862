/*
 * Checks how pasted text turns into rows that the user can include or leave out. Each text goes
 * through parsePastedLines and then planPaste, which asks a PasteContext for the name, section and
 * store of a line and for the names already on the list. The context here is a stub, so the
 * expected rows depend on no real list. The last test covers the message for a selection over the
 * limit.
 */
#include "vantrel_pantrix/features/items/paste/paste_plan.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A list with stores "Aldi" (default) and "Boots"; the add field knows
// "Toothpaste" from Boots (section "Care") and guesses "Dairy" for milk.
PasteContext context(QSet<QString> unchecked = {}, std::optional<QString> defaultStore = QString("aldi"))
{
    PasteContext c;
    c.requestFor = [](const QString& text) {
        if (text.compare(QStringLiteral("toothpaste"), Qt::CaseInsensitive) == 0)
            return AddRequest{QStringLiteral("Toothpaste"), QStringLiteral("Care"), QStringLiteral("boots")};
        const QString name = asAddedName(text);
        // Case-sensitive, and run on the name after asAddedName: "oat milk" matches because it has
        // become "Oat Milk".
        return AddRequest{name,
                          name.contains(QStringLiteral("Milk")) ? std::optional(QStringLiteral("Dairy")) : std::nullopt,
                          std::nullopt};
    };
    c.uncheckedNames = std::move(unchecked);
    c.defaultStoreId = std::move(defaultStore);
    // An empty name tells the plan that the store is not on the list.
    c.storeNameOf = [](const QString& id) {
        return id == u"aldi" ? QStringLiteral("Aldi") : id == u"boots" ? QStringLiteral("Boots") : QString();
    };
    return c;
}

QList<PasteRow> plan(const QString& text, const PasteContext& c) { return planPaste(parsePastedLines(text), c); }

TEST(PastePlan, RowsGetTheAddFieldsNameSectionAndStore)
{
    const QList<PasteRow> rows = plan(QStringLiteral("oat milk\ntoothpaste\n2 x bread"), context());
    ASSERT_EQ(rows.size(), 3);
    // The request named no store, so the default "aldi" is filled in. Toothpaste brings its own
    // store and keeps it.
    EXPECT_EQ(rows[0].request, (AddRequest{"Oat Milk", QString("Dairy"), QString("aldi")}));
    EXPECT_EQ(placeOf(rows[0]), QString::fromUtf8("Aldi \xC2\xB7 Dairy"));
    EXPECT_EQ(rows[1].request, (AddRequest{"Toothpaste", QString("Care"), QString("boots")}));
    EXPECT_EQ(rows[1].storeName, "Boots");
    EXPECT_EQ(rows[2].request.name, "Bread");
    EXPECT_EQ(rows[2].notes, QString("2 x"));
    // "2 x" moves from the name to the notes, and a missing section leaves no gap in the text.
    EXPECT_EQ(placeOf(rows[2]), QString::fromUtf8("Aldi \xC2\xB7 2 x"));
    for (const PasteRow& row : rows)
        EXPECT_TRUE(row.included);
}

TEST(PastePlan, AStoreNotOnTheListAndAListWithoutStoresFallBackAsTheAddDoes)
{
    PasteContext c = context({}, std::nullopt);
    c.requestFor = [](const QString& text) { return AddRequest{asAddedName(text), std::nullopt, QString("gone")}; };
    const QList<PasteRow> rows = plan(QStringLiteral("milk\neggs"), c);
    // "gone" has no name in the context and there is no default, so the id is dropped and the row
    // shows "Grocery", the store an add creates on a list without stores.
    EXPECT_EQ(rows[0].request.storeId, std::nullopt);
    EXPECT_EQ(rows[0].storeName, "Grocery");
}

TEST(PastePlan, DuplicatesTickedLinesAndTooLongNamesStartLeftOut)
{
    const QString tooLong(201, QLatin1Char('a'));
    const QList<PasteRow> rows =
        plan(QStringLiteral("milk\nEggs\neggs\n[x] bread\n%1\ncheese").arg(tooLong), context({"milk"}));
    ASSERT_EQ(rows.size(), 6);
    // One reason per line, in order. "eggs" repeats "Eggs" despite the capital; the first of the
    // two stays in.
    const std::vector<PasteRow::Reason> reasons{PasteRow::Reason::OnList,  PasteRow::Reason::None,
                                                PasteRow::Reason::PastedTwice, PasteRow::Reason::Ticked,
                                                PasteRow::Reason::TooLong, PasteRow::Reason::None};
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].reason, reasons[i]);
        EXPECT_EQ(rows[i].included, reasons[i] == PasteRow::Reason::None);
    }
    // A name that is too long cannot be included at all, while a duplicate of the list only starts
    // left out and can be ticked by hand.
    EXPECT_FALSE(rows[4].canInclude());
    EXPECT_TRUE(rows[0].canInclude());
}

TEST(PastePlan, AtMostAThousandLinesAreOffered)
{
    QStringList lines;
    for (int i = 0; i < 1005; ++i)
        lines << QStringLiteral("item %1").arg(i);
    // The last 5 of the 1005 lines are dropped.
    EXPECT_EQ(plan(lines.join('\n'), context()).size(), 1000);
}

TEST(PastePlan, TheLimitMessageTellsHowManyFitAndHowManyToLeaveOut)
{
    EXPECT_EQ(limitMessage(12, 12), "");
    EXPECT_EQ(limitMessage(0, 0), "");
    // The arguments are the selected lines and the free places: 12 - 10 = 2 to leave out. A
    // selection that just fits, such as 12 of 12, gives no message.
    EXPECT_EQ(limitMessage(12, 10),
              "Only 10 more items fit under the limit of 1000 unchecked items. Leave out 2 lines to add the rest.");
    EXPECT_EQ(limitMessage(2, 1),
              "Only 1 more item fits under the limit of 1000 unchecked items. Leave out 1 line to add the rest.");
    // With no place left, leaving lines out would not help, so the text asks to check items off
    // instead.
    EXPECT_EQ(limitMessage(3, 0),
              "The list has 1000 unchecked items, the most it can hold. Check some off to add more.");
}

} // namespace
