/*
 * Guesses the section for an item name by comparing its word stems with checked-off items and a
 * catalog. The catalog is indexed on first use into stem positions, stem weights and dominant
 * sections, so the first const call writes to the cache members. A guess keeps the stems the
 * catalog knows and lets items with exactly the same stems decide; failing that, the most similar
 * candidates and one dominant section vote. A lead that is too narrow gives no answer.
 */
#include "vantrel_pantrix/features/items/intelligence/category_guess.h"

#include "vantrel_pantrix/features/items/intelligence/stemmer.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double minSimilarity = 0.35;
constexpr double lastStemBonus = 1.15;
constexpr double onListFactor = 1.25;
constexpr double decisiveMargin = 1.25;
constexpr double historyExactWeight = 2.0;
constexpr double catalogExactWeight = 1.0;
constexpr qsizetype votingCandidates = 10;
// A stem found in 3 entries, 2 of them in one section, has a share of 0.67 and passes; 2 out of 2
// fails for too few entries.
constexpr int dominantMinEntries = 3;
constexpr double dominantMinShare = 0.6;

const QSet<QString>& stopWords()
{
    static const QSet<QString> words{
        "a",     "an",     "and",    "brand",  "count",  "ct",    "ea",     "each",
        "for",   "fl",     "g",      "gal",    "kg",     "l",     "lb",     "lbs",
        "litre", "litres", "liter",  "liters", "ml",     "of",    "oz",     "ounce",
        "ounces", "pack",  "pk",     "pound",  "pounds", "pt",    "qt",     "size",
        "the",   "with",   "x",      "gram",   "grams",
    };
    return words;
}

bool isDigitsOnly(const QString& word)
{
    // Only ASCII digits count, and an empty word passes as well, so contentWords() drops it too.
    return std::all_of(word.begin(), word.end(),
                       [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; });
}

// The words of a text that say what the item is: no stop words, no bare numbers.
QStringList contentWords(const QString& text)
{
    QStringList words = nameWords(text);
    words.removeIf([](const QString& w) { return stopWords().contains(w) || isDigitsOnly(w); });
    return words;
}

// Keeps members in the order they were first met, which a QSet would not.
void addToSet(QStringList& set, const QString& member)
{
    if (!set.contains(member))
        set.append(member);
}

QStringList contentStems(const QString& text)
{
    QStringList stems;
    for (const QString& word : contentWords(text))
        addToSet(stems, stemWord(word));
    return stems;
}

bool sameStems(const QStringList& a, const QStringList& b)
{
    // Equal size and containment one way prove equality only because neither list holds a stem
    // twice; addToSet() sees to that.
    return a.size() == b.size()
        && std::all_of(b.begin(), b.end(), [&](const QString& s) { return a.contains(s); });
}

double idfOf(qsizetype n, qsizetype df)
{
    // Rare stems weigh more: with n = 100, df 0 gives log 101 = 4.62 and df 9 gives log 11 = 2.40.
    // The 1 added to df prevents a division by zero, and the outer 1 keeps the weight from going
    // negative.
    return std::log(double(n) / double(df + 1) + 1.0);
}

// Scores per lower-cased section name, in the order the sections were first met.
class SectionScores {
public:
    /// Adds to the key of a section, recording its written form when the key is new.
    void add(const QString& section, double weight) { addKey(section.toLower(), section, weight); }

    // Spellings that share a key are merged under the first one: "Dairy" with 2.0 and then "dairy"
    // with 1.0 leave one entry "Dairy" with 3.0.
    void addKey(const QString& key, const QString& displayName, double weight)
    {
        for (auto& entry : entries) {
            if (entry.key == key) {
                entry.score += weight;
                return;
            }
        }
        entries.append(Entry{key, displayName, weight});
    }

    struct Entry {
        QString key;
        QString name;
        double score;
    };
    // A list rather than a hash, since the order of first meeting settles ties.
    QList<Entry> entries;
};

struct Candidate {
    double similarity;
    QString section;
    bool fromHistory;
};

} // namespace

CategoryGuesser::CategoryGuesser(QList<Suggestion> entries) : catalog(std::move(entries)) {}

void CategoryGuesser::ensureIndexed() const
{
    if (indexed)
        return;
    indexed = true;
    // The index is a cache over the immutable catalog: building it changes no answer.
    buildIndex();
}

QList<qsizetype> CategoryGuesser::entriesWithStem(const QString& stem) const
{
    ensureIndexed();
    return stemIndex.value(stem);
}

void CategoryGuesser::buildIndex() const
{
    const qsizetype n = catalog.size();
    catalogStems.reserve(n);
    for (const Suggestion& entry : catalog)
        catalogStems.append(contentStems(entry.name()));

    QHash<QString, qsizetype> documentCounts;
    for (qsizetype i = 0; i < n; ++i) {
        // The first catalog entry with a given name decides its section; later duplicates are
        // still indexed by stem.
        if (!sectionByName.contains(catalog[i].lowerName()))
            sectionByName.insert(catalog[i].lowerName(), catalog[i].sectionName());
        // An entry's stems hold no repeats, so each entry counts once per stem.
        for (const QString& stem : catalogStems[i]) {
            stemIndex[stem].append(i);
            ++documentCounts[stem];
        }
    }
    for (auto it = documentCounts.cbegin(); it != documentCounts.cend(); ++it)
        idf.insert(it.key(), idfOf(n, it.value()));
    // The weight of a stem that no catalog entry has, which is the highest of all.
    unknownIdf = idfOf(n, 0);

    // Has to follow the filling of idf and unknownIdf, which sumIdf() reads.
    catalogSums.reserve(n);
    for (const StemSet& stems : catalogStems)
        catalogSums.append(sumIdf(stems));

    // Per stem, how many entries of each section hold it, sections in first-seen order.
    QHash<QString, QList<std::pair<QString, int>>> tally;
    for (qsizetype i = 0; i < n; ++i) {
        const QString& section = catalog[i].sectionName();
        if (section.isEmpty())
            continue;
        const QString key = section.toLower();
        if (!categoryNames.contains(key))
            categoryNames.insert(key, section);
        // Counts the catalog entries of each section; guess() uses it to settle equal exact
        // scores.
        ++sectionCounts[key];
        for (const QString& stem : catalogStems[i]) {
            auto& counts = tally[stem];
            auto found = std::find_if(counts.begin(), counts.end(),
                                      [&](const auto& c) { return c.first == key; });
            if (found == counts.end())
                counts.append({key, 1});
            else
                ++found->second;
        }
    }
    for (auto it = tally.cbegin(); it != tally.cend(); ++it) {
        int total = 0;
        const std::pair<QString, int>* top = nullptr;
        for (const auto& c : it.value()) {
            total += c.second;
            // A tie for the top can't become dominant, as tied sections hold at most half each,
            // below the 0.6 limit.
            if (!top || c.second > top->second)
                top = &c;
        }
        if (total < dominantMinEntries)
            continue;
        const double share = double(top->second) / double(total);
        if (share >= dominantMinShare)
            stemSections.insert(it.key(), DominantSection{top->first, share});
    }
}

QList<CategoryGuesser::DominantStem> CategoryGuesser::dominantStems() const
{
    ensureIndexed();
    QList<DominantStem> result;
    for (auto it = stemSections.cbegin(); it != stemSections.cend(); ++it)
        result.append(DominantStem{it.key(), categoryNames.value(it->key), it->share});
    // Hash order is unspecified, so sorting by stem makes the result repeatable.
    std::sort(result.begin(), result.end(),
              [](const DominantStem& a, const DominantStem& b) { return a.stem < b.stem; });
    return result;
}

double CategoryGuesser::idfFor(const QString& stem) const
{
    // History items may hold stems the catalog lacks; these add a high weight to the item's total
    // and so lower its similarity.
    return idf.value(stem, unknownIdf);
}

double CategoryGuesser::sumIdf(const StemSet& stems) const
{
    double sum = 0.0;
    for (const QString& stem : stems)
        sum += idfFor(stem);
    return sum;
}

// Divides the weight of the shared stems by the geometric mean of both totals. A query of weight
// 2.0 that lies wholly within an item of weight 5.0 gives 2 / sqrt(10) = 0.63, or 0.73 with the
// bonus when the item holds the query's last stem.
double CategoryGuesser::similarity(const StemSet& itemStems, const StemSet& query,
                                   const QString& lastStem, double itemWeight,
                                   double queryWeight) const
{
    double shared = 0.0;
    for (const QString& stem : query) {
        if (itemStems.contains(stem))
            shared += idfFor(stem);
    }
    if (shared == 0.0 || itemWeight <= 0.0 || queryWeight <= 0.0)
        return 0.0;
    double result = shared / std::sqrt(queryWeight * itemWeight);
    if (itemStems.contains(lastStem))
        result *= lastStemBonus;
    // Equal stem sets already reach 1.0, and the bonus would lift them above it.
    return std::min(result, 1.0);
}

std::optional<QString> CategoryGuesser::guess(const QString& name,
                                              const CheckOffCounts& checkOffCounts,
                                              const CheckedPlaces& checkedPlaces,
                                              const QStringList& listSectionNames) const
{
    ensureIndexed();
    // Only stems that the catalog knows take part.
    QStringList keptStems;
    for (const QString& word : contentWords(name)) {
        QString stem = stemWord(word);
        // Repeats stay in keptStems so that its last element is the last known word of the name,
        // even when that stem also came earlier.
        if (idf.contains(stem))
            keptStems.append(std::move(stem));
    }
    if (keptStems.isEmpty())
        return std::nullopt;
    StemSet query;
    for (const QString& stem : keptStems)
        addToSet(query, stem);
    const double queryWeight = sumIdf(query);
    const QString& lastStem = keptStems.last();

    SectionScores exact;
    QList<Candidate> candidates;
    QSet<QString> historyKeys;

    quint64 queryInitials = 0;
    for (const QString& stem : query)
        queryInitials |= initialBit(stem);

    // In check-off order: the exact scores and the candidates of equal similarity
    // break their ties by the order in which they were met.
    for (const auto& [key, count] : checkOffCounts) {
        // The count only decides whether the item takes part; 1 and 50 check-offs weigh the same.
        if (count <= 0)
            continue;
        // Recorded before the skip below, so the catalog loop leaves this name out even when the
        // history item is passed over.
        historyKeys.insert(key);
        const auto place = checkedPlaces.constFind(key);
        const bool hasPlace = place != checkedPlaces.cend();
        const QString& itemName = hasPlace ? place->name : key;
        // An item without a word that could have a query stem neither matches
        // exactly nor scores; most of the history is passed over here unstemmed.
        if (const auto initials = wordInitials(itemName); initials && !(*initials & queryInitials))
            continue;
        const StemSet itemStems = contentStems(itemName);
        // The section recorded with the place comes first, then the catalog's section for the same
        // name; with neither it is empty.
        const QString section = hasPlace && place->sectionName ? *place->sectionName
                                                               : sectionByName.value(key);
        if (!section.isEmpty() && sameStems(itemStems, query))
            exact.add(section, historyExactWeight);
        const double sim =
            similarity(itemStems, query, lastStem, sumIdf(itemStems), queryWeight);
        if (sim >= minSimilarity)
            candidates.append(Candidate{sim, section, true});
    }

    // Entries that share no stem with the query would score 0, so the stem index supplies all that
    // matter. The list keeps a fixed order, while the set only prevents repeats.
    QList<qsizetype> positions;
    QSet<qsizetype> reached;
    for (const QString& stem : query) {
        for (qsizetype i : stemIndex.value(stem)) {
            if (!reached.contains(i)) {
                reached.insert(i);
                positions.append(i);
            }
        }
    }
    for (qsizetype i : positions) {
        const Suggestion& entry = catalog[i];
        if (historyKeys.contains(entry.lowerName()))
            continue;
        const QString& section = entry.sectionName();
        if (!section.isEmpty() && sameStems(catalogStems[i], query))
            exact.add(section, catalogExactWeight);
        const double sim =
            similarity(catalogStems[i], query, lastStem, catalogSums[i], queryWeight);
        if (sim >= minSimilarity)
            candidates.append(Candidate{sim, section, false});
    }

    QSet<QString> onList;
    for (const QString& section : listSectionNames)
        onList.insert(section.toLower());
    const auto listFactor = [&](const QString& key) {
        return onList.contains(key) ? onListFactor : 1.0;
    };

    if (!exact.entries.isEmpty()) {
        double bestScore = 0.0;
        int bestCount = 0;
        const SectionScores::Entry* best = nullptr;
        for (const auto& entry : exact.entries) {
            // One history match outside the list scores 2.0 and beats one catalog match on it, 1.0
            // * 1.25 = 1.25, but two such catalog matches reach 2.5 and win.
            const double score = entry.score * listFactor(entry.key);
            const int count = sectionCounts.value(entry.key);
            // Equal scores go to the section with more catalog entries, then to the one met first.
            if (score > bestScore || (score == bestScore && count > bestCount)) {
                bestScore = score;
                bestCount = count;
                best = &entry;
            }
        }
        if (best)
            return best->name;
    }

    // Stability keeps history ahead of the catalog at equal similarity, which can decide who gets
    // one of the ten voting places.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) {
                         return a.similarity > b.similarity;
                     });
    SectionScores votes;
    for (qsizetype i = 0; i < std::min(votingCandidates, candidates.size()); ++i) {
        const Candidate& c = candidates[i];
        // A candidate without a section casts no vote but still uses up its place among the ten.
        if (c.section.isEmpty())
            continue;
        // History counts double: similarity 0.5 gives 1.0, more than a catalog entry at 0.7 whose
        // section is on the list, 0.7 * 1.25 = 0.875.
        const double weight = c.similarity * (c.fromHistory ? 2.0 : 1.0);
        const QString key = c.section.toLower();
        votes.addKey(key, c.section, weight * listFactor(key));
    }

    const DominantSection* dominant = nullptr;
    for (const QString& stem : keptStems) {
        const auto found = stemSections.constFind(stem);
        // Only the stem with the largest share votes; on equal shares the earlier word keeps its
        // place.
        if (found != stemSections.cend() && (!dominant || found->share > dominant->share))
            dominant = &*found;
    }
    if (dominant) {
        // A share of 0.8 for a section on the list adds 0.8 * 2.0 * 1.25 = 2.0. This vote can
        // yield an answer even when no candidate was similar enough.
        votes.addKey(dominant->key, categoryNames.value(dominant->key),
                     dominant->share * 2.0 * listFactor(dominant->key));
    }

    if (votes.entries.isEmpty())
        return std::nullopt;
    std::stable_sort(votes.entries.begin(), votes.entries.end(),
                     [](const auto& a, const auto& b) { return a.score > b.score; });
    const double top = votes.entries[0].score;
    const double second = votes.entries.size() > 1 ? votes.entries[1].score : 0.0;
    // With a runner-up at 1.0, a top score of 1.2 gives no guess and 1.25 is enough; a lone
    // section needs no margin.
    if (second > 0.0 && top < second * decisiveMargin)
        return std::nullopt;
    return votes.entries[0].name;
}
