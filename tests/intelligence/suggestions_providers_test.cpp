#include "vantrel_pantrix/features/items/intelligence/suggestions_providers.h"

#include "qstring_printer.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(SuggestionsProvidersTest, LoadsTheAppCatalogOnceAndBuildsTheGuesserFromIt)
{
    ProviderContainer container;
    EXPECT_TRUE(container.read(suggestionsProvider).isLoading());
    // While the catalog loads, the guesser has nothing to go on.
    EXPECT_EQ(container.read(categoryGuesserProvider)->guess(QStringLiteral("Milk"), {}, {}, {}),
              std::nullopt);

    settle();
    const auto catalog = container.read(suggestionsProvider);
    ASSERT_FALSE(catalog.isLoading());
    EXPECT_GE(catalogOrEmpty(catalog).size(), 2000);
    // The catalog's arrival (at start-up) builds no index; the first question does.
    const auto guesser = container.read(categoryGuesserProvider);
    EXPECT_FALSE(guesser->isIndexed());
    EXPECT_EQ(guesser->guess(QStringLiteral("Milk"), {}, {}, {}), "Dairy");
    EXPECT_TRUE(guesser->isIndexed());
}

TEST(SuggestionsProvidersTest, GuesserFollowsAnOverriddenCatalog)
{
    ProviderContainer container({suggestionsProvider.overrideWithValue(
        {Suggestion(QStringLiteral("Milk"), QStringLiteral("Fridge"))})});
    EXPECT_EQ(catalogOrEmpty(container.read(suggestionsProvider)).size(), 1);
    EXPECT_EQ(container.read(categoryGuesserProvider)->guess(QStringLiteral("milk"), {}, {}, {}),
              "Fridge");
}

TEST(SuggestionsProvidersTest, AnUnreadableCatalogFailsAndLeavesItEmpty)
{
    QTemporaryDir dir;
    auto future = loadSuggestions(dir.filePath(QStringLiteral("missing.tsv")));
    settle();
    ASSERT_TRUE(future.isFinished());
    EXPECT_THROW(future.waitForFinished(), std::runtime_error);
    EXPECT_TRUE(catalogOrEmpty(AsyncValue<QList<Suggestion>>::failure(QStringLiteral("x"))).isEmpty());
}

} // namespace
