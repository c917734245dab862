/*
 * Times the suggestion and category-guess code on fixed, repeatable input. The catalog is parsed
 * once from the asset, and a made-up purchase history is derived from it by arithmetic on the
 * entry index, so the same catalog gives the same history on every run. The typing benchmarks feed
 * texts or growing prefixes to buildSuggestions and the guesser; others time parsing, building the
 * guesser, and ranking likely items by their check-off times. Benchmarks that use the history
 * fetch it before their loop, which also loads the catalog outside the timing.
 */
#include "vantrel_pantrix/features/items/intelligence/category_guess.h"
#include "vantrel_pantrix/features/items/intelligence/purchase_likelihood.h"
#include "vantrel_pantrix/features/items/intelligence/suggestions.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <chrono>

// The work of one keystroke in the add field: suggestions for the typed text and a
// guess of its section, with the shipped catalog and a history of 500 names.
namespace {

using namespace std::chrono;

constexpr qsizetype historySize = 500;
// A fixed time rather than the clock, so the ages of the check-offs don't change from run to run.
const UtcTime now = UtcTime::fromMillis(1'765'000'000'000);

const QList<Suggestion>& catalog()
{
    static const QList<Suggestion> entries = [] {
        QFile file(QString::fromLatin1(suggestionsAssetPath));
        // A failed open leaves an empty catalog for the whole run, and the history built from it
        // is empty too.
        if (!file.open(QIODevice::ReadOnly))
            return QList<Suggestion>();
        return parseSuggestions(QString::fromUtf8(file.readAll()));
    }();
    return entries;
}

// 500 names spread over the catalog, checked off 1 to 11 times at intervals of
// 3 to 30 days, last filed under their catalog section in store "1".
struct History {
    // All three are filled under the same key, the entry's lower-case name.
    CheckOffCounts counts;
    CheckedPlaces places;
    CheckHistory times;
};

const History& history()
{
    static const History h = [] {
        History result;
        const auto& entries = catalog();
        // With 2,000 entries the step is 4 and 500 names span the whole catalog. Below 500 entries
        // the division gives 0, and the minimum of 1 keeps the loop moving.
        const qsizetype step = std::max<qsizetype>(1, entries.size() / historySize);
        for (qsizetype i = 0; i < entries.size() && result.counts.size() < historySize; i += step) {
            const Suggestion& s = entries[i];
            const QString key = s.lowerName();
            // For i = 50 the count is 1 + 6 = 7 and the interval 3 + 22 = 25 days, so the
            // check-offs lie 10, 35, 60 and so on up to 160 days before `now`.
            const int count = 1 + int(i % 11);
            const int interval = 3 + int(i % 28);
            result.counts.insert(key, count);
            result.places.insert(key, CheckedPlace{QStringLiteral("1"), s.sectionName(), s.name()});
            QList<UtcTime> times;
            for (int c = 0; c < count; ++c)
                times.append(now - days(int(i % 40) + c * interval));
            // The times were appended newest first, so they go through sortChecks before being
            // stored.
            result.times.insert(key, sortChecks(times));
        }
        return result;
    }();
    return h;
}

// Picked by the benchmark argument: the DenseRange(0, 7) of BM_BuildSuggestions and BM_Guess must
// match these eight entries.
const QStringList typed{"m", "mi", "mil", "milk", "chicken b", "frozen peas", "paper towels",
                        "greek yog"};

const QStringList listSections{"Produce", "Dairy", "Bakery", "Frozen", "Household"};

void BM_BuildSuggestions(benchmark::State& state)
{
    const auto& h = history();
    const QString& text = typed[state.range(0)];
    state.SetLabel(text.toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(buildSuggestions(catalog(), h.counts, text, {}, 100, h.places));
}
BENCHMARK(BM_BuildSuggestions)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

void BM_Guess(benchmark::State& state)
{
    const auto& h = history();
    // Static, so the guesser is built once and shared by the runs for every typed text; building
    // it is timed in BM_BuildGuesser.
    static const CategoryGuesser guesser(catalog());
    const QString& text = typed[state.range(0)];
    state.SetLabel(text.toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(guesser.guess(text, h.counts, h.places, listSections));
}
BENCHMARK(BM_Guess)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

// Typing "chicken breast" one character at a time: both calls per keystroke.
void BM_Keystroke(benchmark::State& state)
{
    const auto& h = history();
    static const CategoryGuesser guesser(catalog());
    const QString word = QStringLiteral("chicken breast");
    for (auto _ : state) {
        for (qsizetype n = 1; n <= word.size(); ++n) {
            const QString text = word.left(n);
            benchmark::DoNotOptimize(buildSuggestions(catalog(), h.counts, text, {}, 100, h.places));
            benchmark::DoNotOptimize(guesser.guess(text, h.counts, h.places, listSections));
        }
    }
    // Counts keystrokes: the word has 14 characters, so each iteration adds 14 items, while the
    // reported time is for the whole word.
    state.SetItemsProcessed(state.iterations() * word.size());
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMillisecond);

void BM_BuildGuesser(benchmark::State& state)
{
    // The temporary guesser is destroyed within the iteration, so its clean-up is timed as well.
    for (auto _ : state)
        benchmark::DoNotOptimize(CategoryGuesser(catalog()));
}
BENCHMARK(BM_BuildGuesser)->Unit(benchmark::kMillisecond);

void BM_ParseCatalog(benchmark::State& state)
{
    QFile file(QString::fromLatin1(suggestionsAssetPath));
    file.open(QIODevice::ReadOnly);
    // Read and decoded before the loop, so only the parsing is timed.
    const QString text = QString::fromUtf8(file.readAll());
    for (auto _ : state)
        benchmark::DoNotOptimize(parseSuggestions(text));
}
BENCHMARK(BM_ParseCatalog)->Unit(benchmark::kMillisecond);

// The start-up cost of the catalog: reading the asset, parsing it and building the
// guesser over it, as the app does once per run.
void BM_LoadCatalog(benchmark::State& state)
{
    qsizetype entries = 0;
    for (auto _ : state) {
        QFile file(QString::fromLatin1(suggestionsAssetPath));
        file.open(QIODevice::ReadOnly);
        // Parsed afresh instead of through catalog(), whose cached list would hide the reading and
        // parsing from the second round on.
        const QList<Suggestion> parsed = parseSuggestions(QString::fromUtf8(file.readAll()));
        const CategoryGuesser guesser(parsed);
        benchmark::DoNotOptimize(guesser);
        entries = parsed.size();
    }
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_LoadCatalog)->Unit(benchmark::kMillisecond);

void BM_RankLikelyItems(benchmark::State& state)
{
    const auto& h = history();
    for (auto _ : state)
        benchmark::DoNotOptimize(rankLikelyItems(h.times, now, {}, 20));
    state.counters["names"] = double(h.times.size());
}
BENCHMARK(BM_RankLikelyItems)->Unit(benchmark::kMicrosecond);

void BM_LikelySuggestions(benchmark::State& state)
{
    // Same history, time and count of 20 as BM_RankLikelyItems, with the catalog and the places
    // added, so the two results can be set side by side.
    const auto& h = history();
    for (auto _ : state)
        benchmark::DoNotOptimize(likelySuggestions(catalog(), h.times, now, {}, 20, h.places));
}
BENCHMARK(BM_LikelySuggestions)->Unit(benchmark::kMicrosecond);

} // namespace
