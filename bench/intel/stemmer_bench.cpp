/*
 * Times the app's stemWord against libstemmer's Porter stemmer over the same words from the
 * suggestions catalog. The word list is built once, on first use, and held both as QString for
 * stemWord and as UTF-8 for the library, so no timed loop pays for converting its input. Two
 * benchmarks time one stemmer each; the third alternates them and then compares their stems word
 * by word.
 */
#include "vantrel_pantrix/features/items/intelligence/stemmer.h"
#include "vantrel_pantrix/features/items/intelligence/suggestions.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <libstemmer.h>

#include <chrono>
#include <string>
#include <vector>

// The words of every catalog name, in file order with repetitions: what the
// suggestions and the guesser stem when they build their tables.
namespace {

struct WordList {
    // Both lists hold the same words at the same index; BM_StemmerRatio relies on that to pair
    // them.
    QStringList words;
    std::vector<std::string> utf8;
};

const WordList& wordList()
{
    // If the asset can't be opened both lists stay empty, and that result is kept for the whole
    // run.
    static const WordList list = [] {
        WordList l;
        QFile file(QString::fromLatin1(suggestionsAssetPath));
        if (file.open(QIODevice::ReadOnly)) {
            for (const Suggestion& s : parseSuggestions(QString::fromUtf8(file.readAll())))
                l.words.append(nameWords(s.name()));
        }
        for (const QString& w : l.words)
            l.utf8.push_back(w.toStdString());
        return l;
    }();
    return list;
}

// The library's stemmer, held to the same rule as ours: words of fewer than 3
// characters are left alone.
class LibStemmer {
public:
    LibStemmer() : stemmer(sb_stemmer_new("porter", nullptr)) {}
    ~LibStemmer() { sb_stemmer_delete(stemmer); }
    // The object owns the library handle, so a copy would delete it a second time.
    LibStemmer(const LibStemmer&) = delete;
    LibStemmer& operator=(const LibStemmer&) = delete;

    // Returns a pointer and sets the length. A short word comes back as a pointer into `word`
    // itself; otherwise the pointer is into the stemmer's buffer, which the next call overwrites.
    const sb_symbol* stem(const std::string& word, int* length)
    {
        const auto* symbols = reinterpret_cast<const sb_symbol*>(word.data());
        if (word.size() < 3) {
            *length = int(word.size());
            return symbols;
        }
        const sb_symbol* result = sb_stemmer_stem(stemmer, symbols, int(word.size()));
        *length = sb_stemmer_length(stemmer);
        return result;
    }

private:
    sb_stemmer* stemmer;
};

void BM_StemWord(benchmark::State& state)
{
    const WordList& list = wordList();
    for (auto _ : state) {
        for (const QString& word : list.words)
            benchmark::DoNotOptimize(stemWord(word));
    }
    state.SetItemsProcessed(state.iterations() * list.words.size());
}
BENCHMARK(BM_StemWord);

void BM_LibStemmerPorter(benchmark::State& state)
{
    const WordList& list = wordList();
    LibStemmer stemmer;
    for (auto _ : state) {
        for (const std::string& word : list.utf8) {
            int length = 0;
            benchmark::DoNotOptimize(stemmer.stem(word, &length));
        }
    }
    state.SetItemsProcessed(state.iterations() * qsizetype(list.utf8.size()));
}
BENCHMARK(BM_LibStemmerPorter);

// Both stemmers in turn in each iteration; "ratio" is the library's time over
// ours (above 1 when ours is faster), "differ" the share of words whose stems differ.
void BM_StemmerRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const WordList& list = wordList();
    LibStemmer stemmer;
    Clock::duration ours{};
    Clock::duration theirs{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const QString& word : list.words)
            benchmark::DoNotOptimize(stemWord(word));
        // One reading ends our span and starts the library's, so nothing between them goes
        // uncounted.
        const auto t1 = Clock::now();
        for (const std::string& word : list.utf8) {
            int length = 0;
            benchmark::DoNotOptimize(stemmer.stem(word, &length));
        }
        const auto t2 = Clock::now();
        ours += t1 - t0;
        theirs += t2 - t1;
    }
    // Counted after the timed rounds, so the comparison and its string copies affect neither
    // total.
    qsizetype differ = 0;
    for (size_t i = 0; i < list.utf8.size(); ++i) {
        int length = 0;
        const sb_symbol* s = stemmer.stem(list.utf8[i], &length);
        const std::string theirStem(reinterpret_cast<const char*>(s), size_t(length));
        if (stemWord(list.words[qsizetype(i)]).toStdString() != theirStem)
            ++differ;
    }
    // With 30 ms for the library and 20 ms for ours, this gives 1.5.
    state.counters["ratio"] = double(theirs.count()) / double(ours.count());
    state.counters["words"] = double(list.words.size());
    state.counters["differ"] = double(differ) / double(list.words.size());
}
BENCHMARK(BM_StemmerRatio);

} // namespace
