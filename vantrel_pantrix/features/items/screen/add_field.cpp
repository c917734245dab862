/*
 * Decides which rows the add field offers, which one is highlighted, what a key does and which add
 * request comes out. Text goes through refresh, which asks the injected sources for rows and
 * stores them with the text they belong to; keys, hover and Enter then work on that stored result.
 * onKey and submitFromField refresh first when handed a different text. Submitting clears the
 * selection, dismisses the panel and refreshes it for an empty text.
 */
#include "vantrel_pantrix/features/items/screen/add_field.h"

#include <QSet>
#include <QStringList>

namespace {

const QSet<QString>& minorWords()
{
    static const QSet<QString> words{"a",  "an",   "the", "and",  "but",  "or",   "nor",
                                     "for", "so",  "yet", "as",   "at",   "by",   "from",
                                     "in", "into", "of",  "off",  "on",   "onto", "out",
                                     "over", "to", "up",  "with"};
    return words;
}

} // namespace

QString asAddedName(const QString& text)
{
    const QString t = text.trimmed();
    // One capital anywhere keeps the whole text: "BBQ sauce" stays, while "salt and pepper"
    // becomes "Salt and Pepper".
    if (t != t.toLower())
        return t;
    QStringList words = t.split(QLatin1Char(' '));
    for (qsizetype i = 0; i < words.size(); ++i) {
        QString& word = words[i];
        // Double blanks give empty words, which have no first letter to raise; keeping them
        // preserves the spacing.
        if (word.isEmpty() || (i > 0 && minorWords().contains(word)))
            continue;
        word[0] = word[0].toUpper();
    }
    return words.join(QLatin1Char(' '));
}

AddFieldPanel::AddFieldPanel(SuggestionsFor suggestionsFor, GuessCategory guessCategory)
    : suggestionsFor(std::move(suggestionsFor)), guessCategory(std::move(guessCategory))
{
}

QList<Suggestion> AddFieldPanel::rowsWithGuess(const QString& text) const
{
    // No rows at the limit also means isOpen() turns false after the next refresh.
    if (limitReached)
        return {};
    QList<Suggestion> rows = suggestionsFor(text, shownLimit);
    const QString t = text.trimmed();
    if (t.isEmpty() || exactMatchIndex(rows, t) >= 0)
        return rows;
    const QString name = asAddedName(t);
    // Must stay last, because refresh looks for the guess only at the end. A name without a
    // guessed section gets an empty one.
    rows.append(Suggestion(name, guessCategory(name).value_or(QString()), std::nullopt, true));
    return rows;
}

void AddFieldPanel::refresh(const QString& text)
{
    QList<Suggestion> rows = rowsWithGuess(text);
    guessed.reset();
    // Split off so that the indices used by the arrow keys and Tab run over the offered rows
    // alone.
    if (!rows.isEmpty() && rows.last().guessed())
        guessed = rows.takeLast();
    offered = std::move(rows);
    offeredFor = text;
}

void AddFieldPanel::setAtLimit(bool atLimit)
{
    limitReached = atLimit;
    if (atLimit)
        hasFocus = false;
}

void AddFieldPanel::setHasFocus(bool focus)
{
    if (focus && limitReached)
        return;
    // Only gaining focus reopens the panel; a repeated call while focused keeps an Escape in
    // force.
    if (focus && !hasFocus)
        dismissed = false;
    hasFocus = focus;
}

void AddFieldPanel::textChanged(const QString& text)
{
    clearSelection();
    dismissed = false;
    refresh(text);
}

void AddFieldPanel::toggle()
{
    // Uses the focus from before the press, since the press itself may give focus. Without it, the
    // tap that opens the panel could close it again.
    if (hadFocusAtPointerDown && isOpen())
        dismissed = true;
    else
        reopen();
}

void AddFieldPanel::reopen()
{
    dismissed = false;
    refresh(offeredFor);
}

bool AddFieldPanel::isOpen() const
{
    return hasFocus && !dismissed && optionCount() >= 1;
}

int AddFieldPanel::exactIndex() const
{
    return int(exactMatchIndex(offered, offeredFor));
}

int AddFieldPanel::highlightedIndex() const
{
    if (hover >= 0)
        return hover;
    if (keyboard >= 0)
        return keyboard;
    return exactIndex();
}

int AddFieldPanel::keyboardRow() const
{
    return keyboard >= 0 ? keyboard : exactIndex();
}

bool AddFieldPanel::onKey(AddFieldKey key, bool shift, const QString& text)
{
    if (offeredFor != text)
        refresh(text);
    const bool rowsShown = isOpen() && !offered.isEmpty();
    const int last = int(offered.size()) - 1;
    switch (key) {
    case AddFieldKey::Tab: {
        if (shift || !rowsShown)
            return false;
        // Without a selected row, or with an index past the end, Tab completes the first row.
        const int index = keyboard >= 0 && keyboard <= last ? keyboard : 0;
        completion = offered[index].name();
        clearSelection();
        return true;
    }
    case AddFieldKey::Escape:
        if (!isOpen())
            return false;
        dismissed = true;
        // submitFromField does not ask whether the panel is open, so a selection left here would
        // make Enter add a hidden row.
        keyboard = -1;
        return true;
    case AddFieldKey::Down: {
        if (!rowsShown)
            return false;
        const int a = keyboard >= 0 ? keyboard : int(exactMatchIndex(offered, text));
        // Starts from the exact match when no row is selected: a match at 2 moves to 3, no match
        // goes to 0, and the last row stays put. Hover is cleared because it outranks the keyboard
        // in highlightedIndex().
        keyboard = a < 0 ? 0 : std::min(a + 1, last);
        hover = -1;
        return true;
    }
    case AddFieldKey::Up: {
        if (!rowsShown)
            return false;
        const int a = keyboard >= 0 ? keyboard : int(exactMatchIndex(offered, text));
        // Up from the first row, or from none, returns to the typed text.
        if (a < 1)
            clearSelection();
        else {
            // The min handles an index left over from a longer list: 7 with three rows gives
            // min(7, 3) - 1 = 2, the last row.
            keyboard = std::min(a, last + 1) - 1;
            hover = -1;
        }
        return true;
    }
    case AddFieldKey::Other:
        return false;
    }
    return false;
}

std::optional<QString> AddFieldPanel::takeCompletion()
{
    // Empties the slot, so a completion is handed out once.
    return std::exchange(completion, std::nullopt);
}

AddRequest AddFieldPanel::submitFromField(const QString& text)
{
    if (offeredFor != text)
        refresh(text);
    if (keyboard >= 0 && keyboard < offered.size())
        return addSuggestion(offered[keyboard], text);
    // Searches up to 1000 rows, not the 100 shown, so an exact match further down still brings its
    // section and store.
    const QList<Suggestion> rows = suggestionsFor(text, enterLimit);
    const qsizetype i = exactMatchIndex(rows, text);
    if (i >= 0)
        return addSuggestion(rows[i], text);
    return submitAdd(text);
}

AddRequest AddFieldPanel::requestFor(const QString& text) const
{
    const QList<Suggestion> rows = suggestionsFor(text, enterLimit);
    const qsizetype i = exactMatchIndex(rows, text);
    // Follows the same choice as submitFromField without a selected row. Keep the two in step, or
    // a pasted line would be added differently from the same text typed.
    if (i >= 0 && !rows[i].guessed()) {
        const Suggestion& row = rows[i];
        return AddRequest{row.name(), row.sectionName().isEmpty() ? std::nullopt
                                                                   : std::optional<QString>(row.sectionName()),
                          row.storeId()};
    }
    const QString name = asAddedName(text);
    return AddRequest{name, guessCategory(name), std::nullopt};
}

AddRequest AddFieldPanel::submitAdd(const QString& text)
{
    const QString name = asAddedName(text);
    clearSelection();
    dismissed = true;
    refresh(QString());
    return AddRequest{name, guessCategory(name), std::nullopt};
}

AddRequest AddFieldPanel::addSuggestion(Suggestion row, const QString& text)
{
    // A guessed row is added from the typed text, as if no row had been chosen.
    if (row.guessed())
        return submitAdd(text);
    clearSelection();
    dismissed = true;
    refresh(QString());
    return AddRequest{row.name(), row.sectionName().isEmpty() ? std::nullopt
                                                               : std::optional<QString>(row.sectionName()),
                      row.storeId()};
}

void AddFieldPanel::setHoverIndex(int index)
{
    if (hover != index)
        hover = index;
}

void AddFieldPanel::clearHover(int index)
{
    // Checks the index because a leave may come after the next row's enter: going from 2 to 3, a
    // late leave of 2 must not clear 3.
    if (hover == index)
        hover = -1;
}

void AddFieldPanel::clearSelection()
{
    keyboard = -1;
    hover = -1;
}
