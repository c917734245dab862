#include "vantrel_pantrix/features/items/intelligence/suggestions.h"

#include "vantrel_pantrix/features/items/intelligence/stemmer.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

struct QueryWord {
    QString stem;
    QString word;
};

using Query = QList<QueryWord>;

// A half-open range of word positions in a name.
struct Place {
    qsizetype first;
    qsizetype end;

    bool operator==(const Place&) const = default;
    bool overlaps(const Place& other) const
    {
        return std::max(first, other.first) < std::min(end, other.end);
    }
};

struct Token {
    qsizetype start;
    qsizetype end;
};

struct Match {
    Suggestion suggestion;
    bool full;
    int count;
};

Query queryWords(const QString& text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    Query query;
    const QStringList pieces = text.trimmed().toLower().split(whitespace, Qt::SkipEmptyParts);
    for (const QString& piece : pieces)
        query.append(QueryWord{stemWord(piece), piece});
    return query;
}

bool isInName(const Suggestion& s, const QueryWord& q)
{
    return s.lowerName().contains(q.word) || s.stems().contains(q.stem);
}

bool isFullWordMatch(const Suggestion& s, const Query& query)
{
    return std::all_of(query.begin(), query.end(),
                       [&](const QueryWord& q) { return s.stems().contains(q.stem); });
}

bool isTokenChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
}

QList<Token> tokensOf(const QString& lowerName)
{
    QList<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = lowerName.size();
    while (i < n) {
        while (i < n && !isTokenChar(lowerName[i]))
            ++i;
        const qsizetype start = i;
        while (i < n && isTokenChar(lowerName[i]))
            ++i;
        if (i > start)
            tokens.append(Token{start, i});
    }
    return tokens;
}

QList<Place> placesOf(const Suggestion& s, const QueryWord& q, const QList<Token>& tokens)
{
    QList<Place> places;
    const auto add = [&](Place p) {
        if (!places.contains(p))
            places.append(p);
    };
    for (qsizetype i = 0; i < s.stems().size(); ++i) {
        if (s.stems()[i] == q.stem)
            add(Place{i, i + 1});
    }
    for (qsizetype a = s.lowerName().indexOf(q.word); a >= 0;
         a = s.lowerName().indexOf(q.word, a + 1)) {
        const qsizetype wordEnd = a + q.word.size();
        const auto first = std::count_if(tokens.begin(), tokens.end(),
                                         [&](const Token& t) { return t.end <= a; });
        const auto end = std::count_if(tokens.begin(), tokens.end(),
                                       [&](const Token& t) { return t.start < wordEnd; });
        add(Place{first, end});
    }
    return places;
}

// Whether one place can be chosen for every query word with no two overlapping.
// The search is bounded: text made of many repeated words would otherwise try
// every combination of places and freeze the add field; past the budget the
// name counts as not matching.
bool canTakeSeparately(const QList<QList<Place>>& places, qsizetype k, QList<Place>& chosen, int& budget)
{
    if (k == places.size())
        return true;
    for (const Place& p : places[k]) {
        if (--budget < 0)
            return false;
        const bool free = std::none_of(chosen.begin(), chosen.end(),
                                       [&](const Place& c) { return c.overlaps(p); });
        if (!free)
            continue;
        chosen.append(p);
        if (canTakeSeparately(places, k + 1, chosen, budget))
            return true;
        chosen.removeLast();
        if (budget < 0)
            return false;
    }
    return false;
}

// Every query word is in the name, each in a part of its own.
bool containsEveryWord(const Suggestion& s, const Query& query)
{
    for (const QueryWord& q : query) {
        if (!isInName(s, q))
            return false;
    }
    if (query.size() < 2)
        return true;
    const QList<Token> tokens = tokensOf(s.lowerName());
    QList<QList<Place>> places;
    places.reserve(query.size());
    for (const QueryWord& q : query)
        places.append(placesOf(s, q, tokens));
    QList<Place> chosen;
    int budget = 20000;
    return canTakeSeparately(places, 0, chosen, budget);
}

// The order of matches: full-word matches, more check-offs, shorter names first,
// then by name and section. Negative when a comes first, 0 when neither does.
int compareMatches(const Suggestion& a, bool aFull, int aCount, const Suggestion& b, bool bFull,
                   int bCount)
{
    if (aFull != bFull)
        return aFull ? -1 : 1;
    if (aCount != bCount)
        return aCount > bCount ? -1 : 1;
    if (a.name().size() != b.name().size())
        return a.name().size() < b.name().size() ? -1 : 1;
    if (const int c = a.lowerName().compare(b.lowerName()); c != 0)
        return c;
    return a.sectionName().toLower().compare(b.sectionName().toLower());
}

bool matchBefore(const Match& a, const Match& b)
{
    return compareMatches(a.suggestion, a.full, a.count, b.suggestion, b.full, b.count) < 0;
}

// Lower-cased catalog name -> section name; a later entry of a name replaces an earlier one.
class SectionLookup {
public:
    explicit SectionLookup(const QList<Suggestion>& catalog) : catalog(catalog) {}

    QString sectionOf(const QString& lowerName)
    {
        if (!built) {
            for (const Suggestion& s : catalog)
                sections.insert(s.lowerName(), s.sectionName());
            built = true;
        }
        return sections.value(lowerName);
    }

private:
    const QList<Suggestion>& catalog;
    QHash<QString, QString> sections;
    bool built = false;
};

// A name as typed into the field, with its words worked out. The history's
// names come back on every keystroke, so each is worked out once per run (the
// memory is dropped whole when it grows past its bound, and refilled as typed).
const Suggestion& namedOnly(const QString& name)
{
    constexpr qsizetype bound = 8192;
    thread_local QHash<QString, Suggestion> named;
    if (const auto found = named.constFind(name); found != named.cend())
        return *found;
    if (named.size() >= bound)
        named.clear();
    return *named.insert(name, Suggestion(name));
}

// A suggestion for an item of the history: name, section and store from the
// place of its latest check-off, else from the key and the catalog.
Suggestion historySuggestion(const QString& key, const CheckedPlace* place, SectionLookup& lookup)
{
    if (!place)
        return namedOnly(key).filedUnder(lookup.sectionOf(key.toLower()), std::nullopt);
    const QString section =
        place->sectionName ? *place->sectionName : lookup.sectionOf(key.toLower());
    return namedOnly(place->name).filedUnder(section, place->storeId);
}

// A quick test that lets most history names pass unstemmed: false only when
// `containsEveryWord` is sure to be false for a suggestion of that name.
bool mayContainEveryWord(const QString& name, const Query& query)
{
    const auto initials = wordInitials(name);
    if (!initials)
        return true;
    return std::all_of(query.begin(), query.end(), [&](const QueryWord& q) {
        return (*initials & initialBit(q.stem)) || name.contains(q.word, Qt::CaseInsensitive);
    });
}

// A catalog entry that matches the query; `index` is its catalog position, the
// last tie-break, so that a partial sort gives what a stable sort would.
struct CatalogMatch {
    const Suggestion* suggestion;
    bool full;
    qsizetype index;
};

bool catalogMatchBefore(const CatalogMatch& a, const CatalogMatch& b)
{
    const int c = compareMatches(*a.suggestion, a.full, 0, *b.suggestion, b.full, 0);
    return c != 0 ? c < 0 : a.index < b.index;
}

// The catalog entries that contain every query word, are not excluded and are not
// offered from the history already, in catalog order.
QList<CatalogMatch> catalogMatches(const QList<Suggestion>& catalog, const Query& query,
                                   const QSet<QString>& excluded, const QSet<QString>& historyNames)
{
    QList<CatalogMatch> matches;
    for (qsizetype i = 0; i < catalog.size(); ++i) {
        const Suggestion& s = catalog[i];
        if (containsEveryWord(s, query) && !excluded.contains(s.lowerName())
            && !historyNames.contains(s.lowerName()))
            matches.append(CatalogMatch{&s, isFullWordMatch(s, query), i});
    }
    return matches;
}

// Entries with the typed text's stem key lead, and among them those named exactly
// so; each group keeps the order of the matches.
enum Group { NamedGroup = 0, SameKeyGroup = 1, OtherGroup = 2 };

Group groupOf(const Suggestion& s, const QString& key, const QString& typed)
{
    if (key.isEmpty() || s.stemKey() != key)
        return OtherGroup;
    return s.lowerName() == typed ? NamedGroup : SameKeyGroup;
}

} // namespace

Suggestion::Suggestion(QString name, QString sectionName, std::optional<QString> storeId,
                       bool guessed)
    : m_name(std::move(name)), m_sectionName(std::move(sectionName)),
      m_storeId(std::move(storeId)), m_guessed(guessed), m_lowerName(m_name.toLower())
{
    const QStringList words = nameWords(m_name);
    m_stems.reserve(words.size());
    for (const QString& word : words)
        m_stems.append(stemWord(word));
    m_stemKey = m_stems.join(u' ');
}

Suggestion Suggestion::filedUnder(QString sectionName, std::optional<QString> storeId) const
{
    Suggestion filed = *this;
    filed.m_sectionName = std::move(sectionName);
    filed.m_storeId = std::move(storeId);
    return filed;
}

QList<Suggestion> parseSuggestions(const QString& text)
{
    QList<Suggestion> catalog;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QStringView line(lines[i]);
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (line.isEmpty())
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        const QString name = (tab < 0 ? line : line.left(tab)).trimmed().toString();
        if (name.isEmpty())
            continue;
        const QString section = tab < 0 ? QString() : line.mid(tab + 1).trimmed().toString();
        catalog.append(Suggestion(name, section));
    }
    return catalog;
}

QList<Suggestion> buildSuggestions(const QList<Suggestion>& catalog,
                                   const CheckOffCounts& checkOffCounts, const QString& text,
                                   const QSet<QString>& excluded, qsizetype limit,
                                   const CheckedPlaces& checkedPlaces)
{
    const Query query = queryWords(text);
    if (query.isEmpty())
        return {};
    SectionLookup lookup(catalog);

    QList<Match> history;
    for (const auto& [key, count] : checkOffCounts) {
        if (count <= 0 || excluded.contains(key.toLower()))
            continue;
        const auto found = checkedPlaces.constFind(key);
        const CheckedPlace* place = found == checkedPlaces.cend() ? nullptr : &*found;
        if (!mayContainEveryWord(place ? place->name : key, query))
            continue;
        Suggestion s = historySuggestion(key, place, lookup);
        if (containsEveryWord(s, query)) {
            const bool full = isFullWordMatch(s, query);
            history.append(Match{std::move(s), full, count});
        }
    }
    std::stable_sort(history.begin(), history.end(), matchBefore);

    QSet<QString> historyNames;
    for (const Match& m : history)
        historyNames.insert(m.suggestion.lowerName());

    // History matches come before catalog matches, and the groups of the stem
    // key reorder both; only as many catalog matches as fit are sorted.
    const QString key = stemKeyOf(text);
    const QString typed = text.trimmed().toLower();
    QList<Suggestion> historyGroups[3];
    for (const Match& m : history)
        historyGroups[groupOf(m.suggestion, key, typed)].append(m.suggestion);
    QList<CatalogMatch> catalogGroups[3];
    for (const CatalogMatch& m : catalogMatches(catalog, query, excluded, historyNames))
        catalogGroups[groupOf(*m.suggestion, key, typed)].append(m);

    QList<Suggestion> result;
    for (int g = NamedGroup; g <= OtherGroup && result.size() < limit; ++g) {
        result.append(historyGroups[g].mid(0, limit - result.size()));
        QList<CatalogMatch>& matches = catalogGroups[g];
        const qsizetype room = std::min(limit - result.size(), matches.size());
        if (room <= 0)
            continue;
        std::partial_sort(matches.begin(), matches.begin() + room, matches.end(),
                          catalogMatchBefore);
        for (qsizetype i = 0; i < room; ++i)
            result.append(*matches[i].suggestion);
    }
    return result;
}

QList<Suggestion> likelySuggestions(const QList<Suggestion>& catalog,
                                    const CheckHistory& checkHistory, UtcTime now,
                                    const QSet<QString>& excluded, qsizetype limit,
                                    const CheckedPlaces& checkedPlaces)
{
    SectionLookup lookup(catalog);
    QList<Suggestion> result;
    for (const LikelyItem& item : rankLikelyItems(checkHistory, now, excluded, limit)) {
        const auto found = checkedPlaces.constFind(item.key);
        result.append(historySuggestion(item.key, found == checkedPlaces.cend() ? nullptr : &*found, lookup));
    }
    return result;
}

qsizetype exactMatchIndex(const QList<Suggestion>& list, const QString& text)
{
    const QString key = stemKeyOf(text);
    if (key.isEmpty())
        return -1;
    const QString typed = text.trimmed().toLower();
    qsizetype byKey = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].lowerName() == typed)
            return i;
        if (byKey < 0 && list[i].stemKey() == key)
            byKey = i;
    }
    return byKey;
}
