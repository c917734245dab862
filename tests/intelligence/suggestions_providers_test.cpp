#include "vantrel_pantrix/features/items/intelligence/suggestions_providers.h"

#include "qstring_printer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The catalog is read on a pool thread: turns of the event loop until it is
// in (or a generous deadline has passed).
template <class Done>
void settle(Done done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(SuggestionsProvidersTest, LoadsTheAppCatalogOnceAndBuildsTheGuesserFromIt)
{
    ProviderContainer container;
    EXPECT_TRUE(container.read(suggestionsProvider).isLoading());
    // While the catalog loads, the guesser has nothing to go on.
    EXPECT_EQ(container.read(categoryGuesserProvider)->guess(QStringLiteral("Milk"), {}, {}, {}),
              std::nullopt);

    settle([&] { return !container.read(suggestionsProvider).isLoading(); });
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
    settle([&] { return future.isFinished(); });
    ASSERT_TRUE(future.isFinished());
    EXPECT_THROW(future.waitForFinished(), std::runtime_error);
    EXPECT_TRUE(catalogOrEmpty(AsyncValue<QList<Suggestion>>::failure(QStringLiteral("x"))).isEmpty());
}

} // namespace
