/*
 * Measures how well the catalog guesses sections and offers suggestions, against names whose
 * accepted sections are known. parseEvalSet turns the text into cases; printEvaluation then
 * guesses a section for each name and collects totals, tallies per section and confusions. A
 * second pass takes the set's most common item words and checks whether typing them brings up a
 * fitting item. The report is written to the given stream.
 */
#include "catalog_eval.h"

#include "vantrel_pantrix/features/items/intelligence/category_guess.h"
#include "vantrel_pantrix/features/items/intelligence/stemmer.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr qsizetype shownConfusions = 15;
constexpr qsizetype examplesPerConfusion = 3;
constexpr qsizetype suggestionTop = 3;
constexpr qsizetype prefixLength = 3;

QString ratio(qsizetype part, qsizetype whole)
{
    // An empty whole prints "-" instead of dividing by zero; 3 of 4 prints "0.750".
    return whole == 0 ? QStringLiteral("-") : QString::number(double(part) / double(whole), 'f', 3);
}

// One matching section is enough, and letter case is ignored, so a guess of "dairy" is right for a
// case that accepts "Dairy".
bool accepts(const EvalCase& c, const QString& section)
{
    return std::any_of(c.sections.begin(), c.sections.end(), [&](const QString& s) {
        return s.compare(section, Qt::CaseInsensitive) == 0;
    });
}

// The item word of a name: its last word of three or more letters, which in
// names as shops write them is most often the product itself ("Greek yogurt
// plain 32 oz" is the exception the measure lives with).
QString itemWordOf(const QString& name)
{
    // Only plain lower-case letters pass, so numbers, words with digits and words of one or two
    // letters are not taken as the item word.
    static const QRegularExpression letters(QStringLiteral("^[a-z]{3,}$"));
    static const QSet<QString> units{"count", "each", "gram", "grams", "litre", "litres",
                                     "liter", "liters", "ounce", "ounces", "pack", "pound",
                                     "pounds", "size", "the", "and", "for", "with"};
    const QStringList words = nameWords(name);
    // Walks from the end: of the words whole, milk, 2, pack it skips "pack" as a unit and "2" as a
    // number, and returns "milk". A name with no fitting word gives an empty string, which the
    // count leaves out.
    for (auto it = words.crbegin(); it != words.crend(); ++it) {
        if (letters.match(*it).hasMatch() && !units.contains(*it))
            return *it;
    }
    return {};
}

// The set's item words, most common first, ties in alphabetical order.
QStringList commonItemWords(const QList<EvalCase>& set, qsizetype limit)
{
    QHash<QString, int> counts;
    for (const EvalCase& c : set) {
        if (const QString word = itemWordOf(c.name); !word.isEmpty())
            ++counts[word];
    }
    QStringList words = counts.keys();
    // The keys of a QHash come in no fixed order, so the alphabetical tie-break decides which
    // words make the cut at the limit and keeps the measured words the same from run to run.
    std::sort(words.begin(), words.end(), [&](const QString& a, const QString& b) {
        return counts[a] != counts[b] ? counts[a] > counts[b] : a < b;
    });
    return words.mid(0, limit);
}

// Whether typing `text` offers, among the first three suggestions, an item named by `word`.
bool offersInTop(const QList<Suggestion>& catalog, const HistoryFile& history,
                 const QString& text, const QString& word)
{
    // Compared by stem, so an offered item counts when its name holds the word in another form
    // with the same stem.
    const QString stem = stemWord(word);
    const auto offered = buildSuggestions(catalog, history.counts, text, {}, suggestionTop,
                                          history.places);
    return std::any_of(offered.begin(), offered.end(),
                       [&](const Suggestion& s) { return s.stems().contains(stem); });
}

} // namespace

std::optional<QList<EvalCase>> parseEvalSet(const QString& text, QTextStream& err)
{
    QList<EvalCase> set;
    const QStringList lines = text.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Searched in the untrimmed line. Trimming would drop a leading tab, and a line with an
        // empty name could then have its next column taken for the name.
        const qsizetype tab = lines[n].indexOf(u'\t');
        EvalCase c;
        // Without a tab the position is -1 and left returns the whole line; the check below still
        // refuses it.
        c.name = lines[n].left(tab).trimmed();
        if (tab >= 0) {
            for (const QString& s : lines[n].mid(tab + 1).split(u'|')) {
                // Empty parts are dropped, so "Dairy| |Cheese" gives two sections, and a line with
                // nothing but separators after the tab gives none and is refused.
                if (!s.trimmed().isEmpty())
                    c.sections.append(s.trimmed());
            }
        }
        if (tab < 0 || c.name.isEmpty() || c.sections.isEmpty()) {
            // Line numbers count from 1 and include skipped lines, so they match what an editor
            // shows. One bad line refuses the whole set.
            err << "pantrix-intel: evaluation line " << (n + 1)
                << " needs a name, a tab and at least one section\n";
            return std::nullopt;
        }
        set.append(c);
    }
    return set;
}

void printEvaluation(const QList<Suggestion>& catalog, const HistoryFile& history,
                     const QList<EvalCase>& set, const EvalOptions& options, QTextStream& out)
{
    const CategoryGuesser guesser(catalog);
    qsizetype answered = 0;
    qsizetype right = 0;
    struct SectionTally {
        QString name;
        qsizetype answered = 0;
        qsizetype right = 0;
    };
    QList<SectionTally> bySection;
    struct Confusion {
        QString guessed;
        QString expected;
        QStringList names;
    };
    QList<Confusion> confusions;
    QStringList misses;

    for (const EvalCase& c : set) {
        const auto guessed = guesser.guess(c.name, history.counts, history.places, {});
        if (!guessed) {
            // The guessed column stays empty so that both kinds of miss have four columns. Passing
            // the texts to arg in one call keeps a "%2" inside a name from being replaced.
            misses.append(QStringLiteral("none\t%1\t\t%2").arg(c.name, c.sections.join(u'|')));
            continue;
        }
        // Unanswered names lower the coverage but not the precision. With 10 names, 8 answered and
        // 6 right, coverage is 0.800 and precision 0.750.
        ++answered;
        const bool ok = accepts(c, *guessed);
        right += ok ? 1 : 0;
        auto tally = std::find_if(bySection.begin(), bySection.end(),
                                  [&](const SectionTally& t) { return t.name == *guessed; });
        if (tally == bySection.end()) {
            bySection.append(SectionTally{*guessed});
            // Appending can move the list's storage, so the iterator is taken again instead of
            // reusing the old one.
            tally = bySection.end() - 1;
        }
        ++tally->answered;
        tally->right += ok ? 1 : 0;
        if (ok)
            continue;
        misses.append(QStringLiteral("wrong\t%1\t%2\t%3").arg(c.name, *guessed, c.sections.join(u'|')));
        // A wrong guess is filed under the first accepted section only, so the order of sections
        // in the set decides how confusions are grouped. The list must not be empty, which
        // parseEvalSet ensures.
        const QString& expected = c.sections.first();
        auto confusion = std::find_if(confusions.begin(), confusions.end(), [&](const Confusion& k) {
            return k.guessed == *guessed && k.expected == expected;
        });
        if (confusion == confusions.end()) {
            confusions.append(Confusion{*guessed, expected, {}});
            confusion = confusions.end() - 1;
        }
        confusion->names.append(c.name);
    }

    out << "names\t" << set.size() << "\n";
    out << "answered\t" << answered << "\tcoverage\t" << ratio(answered, set.size()) << "\n";
    out << "right\t" << right << "\tprecision among answers\t" << ratio(right, answered) << "\n";

    out << "\nprecision per guessed section (right / answered)\n";
    std::sort(bySection.begin(), bySection.end(),
              [](const SectionTally& a, const SectionTally& b) { return a.name < b.name; });
    for (const SectionTally& t : bySection)
        out << "  " << t.name << "\t" << t.right << " / " << t.answered << "\t"
            << ratio(t.right, t.answered) << "\n";

    out << "\nworst confusions (guessed <- accepted)\n";
    // A stable sort keeps confusions with equally many names in the order the set first produced
    // them.
    std::stable_sort(confusions.begin(), confusions.end(),
                     [](const Confusion& a, const Confusion& b) { return a.names.size() > b.names.size(); });
    for (const Confusion& k : confusions.mid(0, shownConfusions))
        out << "  " << k.names.size() << "\t" << k.guessed << " <- " << k.expected << "\t"
            << k.names.mid(0, examplesPerConfusion).join(QStringLiteral("; ")) << "\n";

    // May hold fewer words than asked for when the set is small, so the ratios below divide by the
    // actual number.
    const QStringList words = commonItemWords(set, options.itemWords);
    qsizetype prefixHits = 0;
    qsizetype wordHits = 0;
    QStringList prefixMisses;
    for (const QString& word : words) {
        // Item words have at least three letters, so the prefix is always full length: "milk" is
        // tried as "mil" here and as the whole word below.
        if (offersInTop(catalog, history, word.left(prefixLength), word))
            ++prefixHits;
        else
            prefixMisses.append(word);
        wordHits += offersInTop(catalog, history, word, word) ? 1 : 0;
    }
    out << "\nsuggestions for the " << words.size() << " most common item words (item in the top "
        << suggestionTop << ")\n";
    out << "  first " << prefixLength << " letters\t" << prefixHits << "\t"
        << ratio(prefixHits, words.size()) << "\n";
    out << "  whole word\t" << wordHits << "\t" << ratio(wordHits, words.size()) << "\n";

    // Rows keep the order of the set, with unanswered and wrong names mixed; the first column
    // tells them apart.
    if (options.misses) {
        out << "\nmisses (kind, name, guessed, accepted)\n";
        for (const QString& line : misses)
            out << line << "\n";
        out << "\nitem words whose first letters miss the top " << suggestionTop << "\n  "
            << prefixMisses.join(u' ') << "\n";
    }
}
