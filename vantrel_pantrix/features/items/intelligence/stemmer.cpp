/*
 * Reduces words to their Porter stems, so that forms such as "berry" and "berries" compare equal,
 * and splits item names into words. A word is loaded into a buffer and passes through the steps in
 * a fixed order, each working on what the earlier ones left. Stem keys join the stems of a name's
 * words. The bit functions at the end condense first characters into a mask, which can be compared
 * without splitting or stemming a name. The suffix rules expect lower-case input.
 */
#include "vantrel_pantrix/features/items/intelligence/stemmer.h"


#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

namespace {

bool isPlainVowel(char16_t c)
{
    return c == u'a' || c == u'e' || c == u'i' || c == u'o' || c == u'u';
}

// The word being stemmed, held in a buffer with a vowel flag per character, so
// that the steps only move its end and the result is allocated once. A
// character's flag depends only on the characters before it, so the flags of a
// shortened word stay valid. No step makes a word longer than it was at the start.
class Word {
public:
    // `buf` and `flags` may point into the object's own inline arrays, so a memberwise copy would
    // keep pointing into its source.
    Word(const Word&) = delete;
    Word& operator=(const Word&) = delete;

    explicit Word(const QString& s)
    {
        // Words of up to 64 characters need no heap. Longer ones get exactly their own size, which
        // is enough because no step grows a word past its starting length; push relies on this and
        // checks no bounds.
        if (s.size() > inlineCapacity) {
            heapBuf = std::make_unique<char16_t[]>(size_t(s.size()));
            heapFlags = std::make_unique<bool[]>(size_t(s.size()));
            buf = heapBuf.get();
            flags = heapFlags.get();
        }
        const auto* data = reinterpret_cast<const char16_t*>(s.constData());
        for (qsizetype i = 0; i < s.size(); ++i)
            push(data[i]);
    }

    qsizetype size() const { return len; }
    // Needs a non-empty word. The steps keep to that, as they cut only where at least one
    // character remains.
    char16_t last() const { return buf[len - 1]; }
    const char16_t* data() const { return buf; }
    const bool* vowels() const { return flags; }

    // Compared from the end, where most words differ from a suffix.
    bool endsWith(std::string_view suffix) const
    {
        const auto n = qsizetype(suffix.size());
        if (n > len)
            return false;
        const char16_t* tail = buf + len - n;
        for (qsizetype i = n - 1; i >= 0; --i) {
            if (tail[i] != char16_t(suffix[size_t(i)]))
                return false;
        }
        return true;
    }

    void chop(qsizetype n) { len -= n; }

    void append(std::string_view text)
    {
        for (char c : text)
            push(char16_t(c));
    }

    void setLast(char16_t c)
    {
        // Going through push works out the vowel flag again, as a "y" replaced by "i" may change
        // its class.
        chop(1);
        push(c);
    }

private:
    // "y" is a vowel after a consonant and a consonant after a vowel or at the start.
    void push(char16_t c)
    {
        flags[len] = isPlainVowel(c) || (c == u'y' && len > 0 && !flags[len - 1]);
        buf[len++] = c;
    }

    static constexpr qsizetype inlineCapacity = 64;
    char16_t inlineBuf[inlineCapacity];
    bool inlineFlags[inlineCapacity];
    std::unique_ptr<char16_t[]> heapBuf;
    std::unique_ptr<bool[]> heapFlags;
    char16_t* buf = inlineBuf;
    bool* flags = inlineFlags;
    qsizetype len = 0;
};

// A view of the first `len` characters of a word: the stem that a rule tests.
struct Stem {
    // Both pointers borrow the word's buffers, so a Stem must not outlive its Word.
    const char16_t* s;
    const bool* vowel;
    qsizetype len;
};

// Counts how often a run of vowels is followed by a run of consonants. Leading consonants and
// trailing vowels do not count: "tree" gives 0, "bread" 1 and "tomato" 2.
int measure(Stem w)
{
    qsizetype i = 0;
    while (i < w.len && !w.vowel[i])
        ++i;
    int m = 0;
    for (;;) {
        while (i < w.len && w.vowel[i])
            ++i;
        if (i >= w.len)
            return m;
        while (i < w.len && !w.vowel[i])
            ++i;
        ++m;
    }
}

bool hasVowel(Stem w)
{
    for (qsizetype i = 0; i < w.len; ++i) {
        if (w.vowel[i])
            return true;
    }
    return false;
}

bool endsDoubleConsonant(Stem w)
{
    return w.len >= 2 && w.s[w.len - 1] == w.s[w.len - 2] && !w.vowel[w.len - 1];
}

// True for a consonant, vowel, consonant ending such as "hop" or "bak", the short stems that take
// a final "e". "box" fails because of its last letter.
bool endsCvc(Stem w)
{
    if (w.len < 3)
        return false;
    const char16_t c = w.s[w.len - 1];
    return !w.vowel[w.len - 1] && w.vowel[w.len - 2] && !w.vowel[w.len - 3] && c != u'w'
        && c != u'x' && c != u'y';
}

Stem whole(const Word& w) { return {w.data(), w.vowels(), w.size()}; }
// Unlike Word::chop, this only looks at the shortened word and leaves the word itself as it is.
Stem chop(const Word& w, qsizetype n) { return {w.data(), w.vowels(), w.size() - n}; }

void step1a(Word& w)
{
    // "glasses" becomes "glass" and "berries" becomes "berri". The "ss" test must come before the
    // plain "s" test, or "glass" would lose a letter.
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
        // Returns even when the measure is too small; otherwise "feed" would fall through to the
        // "ed" rule and become "fe".
        return;
    }
    if (w.endsWith("ed") && hasVowel(chop(w, 2)))
        w.chop(2);
    else if (w.endsWith("ing") && hasVowel(chop(w, 3)))
        w.chop(3);
    else
        return;

    // Repairs the stem left by cutting "ed" or "ing": "chopped" leaves "chopp" and becomes "chop",
    // "baked" leaves "bak" and becomes "bake". "grilled" keeps its double "l".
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
    // "berry" becomes "berri", the same as its plural after step 1a. "dry" stays, as "dr" has no
    // vowel.
    if (w.endsWith("y") && hasVowel(chop(w, 1)))
        w.setLast(u'i');
}

struct Rule {
    std::string_view suffix;
    std::string_view replacement;
};

// Order matters where one suffix ends with another: "ational" must stand before "tional", and
// "ization" before "ation".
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

// "ement", "ment" and "ent" must stay in this order, longest first, since the first match decides.
constexpr std::array<Rule, 19> step4Rules{{
    {"al", ""},  {"ance", ""}, {"ence", ""}, {"er", ""},    {"ic", ""},
    {"able", ""}, {"ible", ""}, {"ant", ""},  {"ement", ""}, {"ment", ""},
    {"ent", ""},  {"ion", ""},  {"ou", ""},   {"ism", ""},   {"ate", ""},
    {"iti", ""},  {"ous", ""},  {"ive", ""},  {"ize", ""},
}};

// The first rule whose suffix the word ends with decides; its condition is
// tested on the stem before the suffix.
// The last letters of a table's suffixes, as a bit mask over "a"-"z": a word
// ending in any other character matches no rule of the table.
template <size_t N>
constexpr quint32 lastLetters(const std::array<Rule, N>& rules)
{
    quint32 mask = 0;
    for (const Rule& rule : rules)
        mask |= 1u << (rule.suffix.back() - 'a');
    return mask;
}

constexpr quint32 step2Endings = lastLetters(step2Rules);
constexpr quint32 step3Endings = lastLetters(step3Rules);
constexpr quint32 step4Endings = lastLetters(step4Rules);

template <size_t N, typename Condition>
void replaceSuffix(Word& w, const std::array<Rule, N>& rules, quint32 endings, Condition condition)
{
    const char16_t last = w.last();
    // The range test must come first: for a digit the shift count would be negative, which is
    // undefined.
    if (last < u'a' || last > u'z' || !(endings & (1u << (last - u'a'))))
        return;
    for (const Rule& rule : rules) {
        if (!w.endsWith(rule.suffix))
            continue;
        const Stem stem = chop(w, qsizetype(rule.suffix.size()));
        if (condition(stem, rule.suffix)) {
            w.chop(qsizetype(rule.suffix.size()));
            w.append(rule.replacement);
        }
        // A matching suffix ends the search even if its condition failed. "national" matches
        // "ational" with the stem "n" of measure 0, so "tional" is not tried and the word stays.
        return;
    }
}

void step5a(Word& w)
{
    if (!w.endsWith("e"))
        return;
    const Stem stem = chop(w, 1);
    const int m = measure(stem);
    // "cheese" loses its "e", while "bake" keeps it because "bak" has measure 1 and ends in the
    // short pattern. That matches what step 1b makes of "baked".
    if (m > 1 || (m == 1 && !endsCvc(stem)))
        w.chop(1);
}

void step5b(Word& w)
{
    // Finishes what step 1b leaves alone: "controlling" arrives as "controll" and becomes
    // "control", while "roll" has measure 1 and stays.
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
    // One and two letter words are left alone; step 1a would otherwise cut "as" to "a".
    if (word.size() < 3)
        return word;

    Word w(word);
    step1a(w);
    step1b(w);
    step1c(w);
    const auto positive = [](Stem stem, std::string_view) { return measure(stem) > 0; };
    replaceSuffix(w, step2Rules, step2Endings, positive);
    replaceSuffix(w, step3Rules, step3Endings, positive);
    replaceSuffix(w, step4Rules, step4Endings, [](Stem stem, std::string_view suffix) {
        if (measure(stem) <= 1)
            return false;
        // "ion" goes only after "s" or "t", so "companion" stays whole although "compan" has
        // measure 2.
        if (suffix == "ion")
            return stem.len > 0 && (stem.s[stem.len - 1] == u's' || stem.s[stem.len - 1] == u't');
        return true;
    });
    step5a(w);
    step5b(w);

    const QStringView result(w.data(), w.size());
    // An unchanged word is returned as the caller's own string, which shares its data instead of
    // allocating a new one.
    if (result == word)
        return word;
    return result.toString();
}

QStringList nameWords(const QString& name)
{
    // ASCII names, the common case, are lower-cased while they are split;
    // others go through the full Unicode case mapping first.
    const bool ascii = std::all_of(name.cbegin(), name.cend(),
                                   [](QChar c) { return c.unicode() < 0x80; });
    const QString lower = ascii ? name : name.toLower();
    const char16_t* s = reinterpret_cast<const char16_t*>(lower.constData());
    const qsizetype n = lower.size();
    const auto lowered = [](char16_t c) -> char16_t {
        return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    };

    QStringList words;
    qsizetype i = 0;
    while (i < n) {
        // Only ASCII letters and digits make up words, even after Unicode lower-casing, so other
        // characters act as separators: "café" yields "caf".
        while (i < n && !isWordChar(lowered(s[i])))
            ++i;
        const qsizetype start = i;
        while (i < n && isWordChar(lowered(s[i])))
            ++i;
        if (i > start) {
            // The uninitialized characters are all written by the loop below, which runs exactly i
            // - start times.
            QString word(i - start, Qt::Uninitialized);
            auto* out = reinterpret_cast<char16_t*>(word.data());
            for (qsizetype k = start; k < i; ++k)
                *out++ = lowered(s[k]);
            words.append(std::move(word));
        }
    }
    return words;
}

QString stemKeyOf(const QString& name)
{
    // "Frozen Berries" gives "frozen berri", the same key as "frozen berry". A name without word
    // characters gives an empty key.
    QString key;
    for (const QString& word : nameWords(name)) {
        if (!key.isEmpty())
            key += u' ';
        key += stemWord(word);
    }
    return key;
}

namespace {

quint64 charBit(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return quint64(1) << (c - u'a');
    // Letters take bits 0 to 25 and digits 26 to 35, so "c" is bit 2 and "7" is bit 33; 32 bits
    // would not be enough.
    if (c >= u'0' && c <= u'9')
        return quint64(1) << (26 + c - u'0');
    return 0;
}

} // namespace

quint64 initialBit(const QString& stem)
{
    // Stemming never changes a word's first character, so this bit can be tested against the mask
    // of an unstemmed name. If it is missing there, no word of that name has this stem.
    return stem.isEmpty() ? 0 : charBit(stem.front().unicode());
}

std::optional<quint64> wordInitials(const QString& name)
{
    quint64 bits = 0;
    bool inWord = false;
    for (QChar qc : name) {
        char16_t c = qc.unicode();
        // Lower-casing can turn a character outside ASCII into an ASCII letter, as with the Kelvin
        // sign and "k", so no mask is given rather than one that may lack a word.
        if (c >= 0x80)
            return std::nullopt;
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        const bool wordChar = isWordChar(c);
        // Only the first character of a run counts: "7up soda" sets the bits of "7" and "s".
        if (wordChar && !inWord)
            bits |= charBit(c);
        inWord = wordChar;
    }
    return bits;
}
