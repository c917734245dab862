/*
 * Turns item names into comparison keys: a name is lower-cased and cut into words, and each word
 * of three or more characters goes through fixed steps that shorten or rewrite its ending. The
 * steps share one mutable buffer and work on what the step before left, so their order is part of
 * the result. Whether an ending may go depends on the stem before it, mainly on its measure, the
 * number of vowel-consonant groups.
 */
#include "vantrel_pantrix/features/items/stemmer.h"

#include <QVarLengthArray>

#include <array>
#include <string_view>

namespace {

// The word being stemmed, held in a small buffer so that the steps only move
// its end and the result is allocated once.
class Word {
public:
    explicit Word(const QString& s)
        : buf(reinterpret_cast<const char16_t*>(s.constData()),
              reinterpret_cast<const char16_t*>(s.constData()) + s.size())
    {
    }

    qsizetype size() const { return buf.size(); }
    char16_t at(qsizetype i) const { return buf[i]; }
    char16_t last() const { return buf[buf.size() - 1]; }
    const char16_t* data() const { return buf.constData(); }

    bool endsWith(std::string_view suffix) const
    {
        const auto n = qsizetype(suffix.size());
        if (n > buf.size())
            return false;
        const char16_t* tail = buf.constData() + buf.size() - n;
        for (qsizetype i = 0; i < n; ++i) {
            if (tail[i] != char16_t(suffix[size_t(i)]))
                return false;
        }
        return true;
    }

    void chop(qsizetype n) { buf.resize(buf.size() - n); }

    void append(std::string_view text)
    {
        for (char c : text)
            buf.append(char16_t(c));
    }

    void setLast(char16_t c) { buf[buf.size() - 1] = c; }

private:
    QVarLengthArray<char16_t, 48> buf;
};

// A view of the first `len` characters of a word: the stem that a rule tests.
struct Stem {
    // Borrowed from the Word, so a stem must be used up before the word is appended to, which can
    // move the buffer.
    const char16_t* s;
    qsizetype len;
};

bool isPlainVowel(char16_t c)
{
    return c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u';
}

// "y" is a vowel after a consonant and a consonant after a vowel or at the
// start, so a run of "y" alternates from the character before it.
bool isVowelAt(Stem w, qsizetype i)
{
    // Skips back over the run of "y" to the character that decides it: in "sky" that is "k", so
    // the "y" is a vowel; in "soy" it is "o", so the "y" is a consonant.
    qsizetype j = i;
    while (j >= 0 && w.s[j] == u'y')
        --j;
    const bool base = j >= 0 && isPlainVowel(w.s[j]);
    // Position j + 1 (a "y") is a vowel when j is not one, and so on alternately;
    // a "y" at position 0 is a consonant (base false, j = -1).
    const qsizetype steps = i - j;
    if (steps == 0)
        return base;
    if (j < 0)
        return (steps % 2) == 0;
    return (steps % 2) == 1 ? !base : base;
}

// Counts the pairs of a vowel run and the consonant run after it, ignoring consonants at the start
// and vowels at the end: "tree" gives 0, "grape" 1 and "lettuce" 2. Digits count as consonants.
int measure(Stem w)
{
    qsizetype i = 0;
    while (i < w.len && !isVowelAt(w, i))
        ++i;
    int m = 0;
    for (;;) {
        while (i < w.len && isVowelAt(w, i))
            ++i;
        if (i >= w.len)
            return m;
        while (i < w.len && !isVowelAt(w, i))
            ++i;
        ++m;
    }
}

bool hasVowel(Stem w)
{
    for (qsizetype i = 0; i < w.len; ++i) {
        if (isVowelAt(w, i))
            return true;
    }
    return false;
}

bool endsDoubleConsonant(Stem w)
{
    return w.len >= 2 && w.s[w.len - 1] == w.s[w.len - 2] && !isVowelAt(w, w.len - 1);
}

bool endsCvc(Stem w)
{
    if (w.len < 3)
        return false;
    const char16_t c = w.s[w.len - 1];
    return !isVowelAt(w, w.len - 1) && isVowelAt(w, w.len - 2) && !isVowelAt(w, w.len - 3)
        && c != u'w' && c != u'x' && c != u'y';
}

Stem whole(const Word& w) { return {w.data(), w.size()}; }
Stem chop(const Word& w, qsizetype n) { return {w.data(), w.size() - n}; }

void step1a(Word& w)
{
    // "ss" is tested before "s" so that "glass" keeps its ending. "berries" becomes "berri", which
    // step1c also makes of "berry".
    if (w.endsWith("sses") || w.endsWith("ies"))
        w.chop(2);
    else if (w.endsWith("ss"))
        return;
    else if (w.endsWith("s"))
        w.chop(1);
}

void step1b(Word& w)
{
    if (w.endsWith("eed")) {
        if (measure(chop(w, 3)) >= 1)
            w.chop(1);
        // Leaves even when nothing was cut; otherwise "feed" would fall through to the "ed" rule
        // and end as "fe".
        return;
    }
    if (w.endsWith("ed") && hasVowel(chop(w, 2)))
        w.chop(2);
    else if (w.endsWith("ing") && hasVowel(chop(w, 3)))
        w.chop(3);
    else
        return;

    // Repairs the stem after a cut: "grated" gives "grat" and then "grate", "chopped" gives
    // "chopp" and then "chop", "sliced" gives "slic" and then "slice".
    if (w.endsWith("at") || w.endsWith("bl") || w.endsWith("iz")) {
        w.append("e");
    } else if (endsDoubleConsonant(whole(w)) && w.last() != u'l' && w.last() != u's'
               && w.last() != u'z') {
        w.chop(1);
    } else if (measure(whole(w)) == 1 && endsCvc(whole(w))) {
        w.append("e");
    }
}

void step1c(Word& w)
{
    if (w.endsWith("y") && hasVowel(chop(w, 1)))
        w.setLast(u'i');
}

struct Rule {
    std::string_view suffix;
    std::string_view replacement;
};

// Where one suffix ends another, the longer must stand first, as "ization" before "ation", because
// replaceSuffix stops at the first match.
constexpr std::array<Rule, 20> step2Rules{{
    {"ational", "ate"}, {"tional", "tion"}, {"enci", "ence"},   {"anci", "ance"},
    {"izer", "ize"},    {"abli", "able"},   {"alli", "al"},     {"entli", "ent"},
    {"eli", "e"},       {"ousli", "ous"},   {"ization", "ize"}, {"ation", "ate"},
    {"ator", "ate"},    {"alism", "al"},    {"iveness", "ive"}, {"fulness", "ful"},
    {"ousness", "ous"}, {"aliti", "al"},    {"iviti", "ive"},   {"biliti", "ble"},
}};

constexpr std::array<Rule, 7> step3Rules{{
    {"icate", "ic"}, {"ative", ""}, {"alize", "al"}, {"iciti", "ic"},
    {"ical", "ic"},  {"ful", ""},   {"ness", ""},
}};

constexpr std::array<Rule, 19> step4Rules{{
    {"al", ""},  {"ance", ""}, {"ence", ""}, {"er", ""},    {"ic", ""},
    {"able", ""}, {"ible", ""}, {"ant", ""},  {"ement", ""}, {"ment", ""},
    {"ent", ""},  {"ion", ""},  {"ou", ""},   {"ism", ""},   {"ate", ""},
    {"iti", ""},  {"ous", ""},  {"ive", ""},  {"ize", ""},
}};

// The first rule whose suffix the word ends with decides; its condition is
// tested on the stem before the suffix.
template <size_t N, typename Condition>
void replaceSuffix(Word& w, const std::array<Rule, N>& rules, Condition condition)
{
    for (const Rule& rule : rules) {
        if (!w.endsWith(rule.suffix))
            continue;
        const Stem stem = chop(w, qsizetype(rule.suffix.size()));
        if (condition(stem, rule.suffix)) {
            w.chop(qsizetype(rule.suffix.size()));
            w.append(rule.replacement);
        }
        // Stops even if the condition failed: "rational" matches "ational" with the stem "r",
        // measure 0, and "tional" is not tried.
        return;
    }
}

void step5a(Word& w)
{
    if (!w.endsWith("e"))
        return;
    const Stem stem = chop(w, 1);
    const int m = measure(stem);
    // Drops the "e" of "lettuce" (measure 2) and of "cheese" (measure 1, but "chees" does not end
    // consonant-vowel-consonant), and keeps that of "grape".
    if (m > 1 || (m == 1 && !endsCvc(stem)))
        w.chop(1);
}

void step5b(Word& w)
{
    // "controll" measures 2 and loses an "l"; "roll" measures 1 and keeps both. last() needs a
    // non-empty word, which holds because no earlier step can cut everything.
    if (w.last() == u'l' && endsDoubleConsonant(whole(w)) && measure(whole(w)) > 1)
        w.chop(1);
}

bool isWordChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

} // namespace

QString stemWord(const QString& word)
{
    if (word.size() < 3)
        return word;

    Word w(word);
    step1a(w);
    step1b(w);
    step1c(w);
    const auto positive = [](Stem stem, std::string_view) { return measure(stem) > 0; };
    replaceSuffix(w, step2Rules, positive);
    replaceSuffix(w, step3Rules, positive);
    replaceSuffix(w, step4Rules, [](Stem stem, std::string_view suffix) {
        if (measure(stem) <= 1)
            return false;
        // This suffix also needs an "s" or "t" before it: "adoption" gives "adopt", while "onion"
        // already fails on its measure of 1.
        if (suffix == "ion")
            return stem.len > 0 && (stem.s[stem.len - 1] == u's' || stem.s[stem.len - 1] == u't');
        return true;
    });
    step5a(w);
    step5b(w);

    const QStringView result(w.data(), w.size());
    if (result == word)
        return word;
    return result.toString();
}

QStringList nameWords(const QString& name)
{
    // Lower-casing comes first because isWordChar accepts no capitals. The offsets below refer to
    // this text, whose length can differ from that of the name.
    const QString lower = name.toLower();
    QStringList words;
    const char16_t* s = reinterpret_cast<const char16_t*>(lower.constData());
    const qsizetype n = lower.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && !isWordChar(s[i]))
            ++i;
        const qsizetype start = i;
        while (i < n && isWordChar(s[i]))
            ++i;
        if (i > start)
            words.append(lower.mid(start, i - start));
    }
    return words;
}

QString stemKeyOf(const QString& name)
{
    // Word order is kept, so "oat milk" and "milk oat" get different keys; a name with no word
    // characters gets an empty one.
    QString key;
    for (const QString& word : nameWords(name)) {
        if (!key.isEmpty())
            key += u' ';
        key += stemWord(word);
    }
    return key;
}
