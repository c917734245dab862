#pragma once

#include "vantrel_pantrix/features/items/intelligence/suggestions.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

/// The name an item is added under: typed text with no capital letter gets each
/// word capitalised, except minor words after the first; text with any capital
/// letter is kept as typed (trimmed).
QString asAddedName(const QString& text);

/// What the add field asks the sync engine to add.
struct AddRequest {
    QString name;
    std::optional<QString> sectionName;
    std::optional<QString> storeId;
    bool operator==(const AddRequest&) const = default;
};

/// Keys the add field reacts to; everything else is `Other`.
enum class AddFieldKey { Tab, Escape, Down, Up, Other };

/// The state and key rules of the add field and its suggestions panel. The
/// sources of suggestions and guesses are injected, so the rules run without a
/// sync engine or a catalog.
class AddFieldPanel {
public:
    /// Suggestions for a text with at most `limit` rows (history, catalog, likely items).
    using SuggestionsFor = std::function<QList<Suggestion>(const QString& text, qsizetype limit)>;
    /// The guessed section of a name as it would be added.
    using GuessCategory = std::function<std::optional<QString>(const QString& name)>;

    static constexpr qsizetype shownLimit = 100;
    static constexpr qsizetype enterLimit = 1000;

    AddFieldPanel(SuggestionsFor suggestionsFor, GuessCategory guessCategory);

    /// The rows offered for a text, with the guessed row last when nothing matches exactly.
    QList<Suggestion> rowsWithGuess(const QString& text) const;

    /// Recomputes the offered rows for the field's current text.
    void refresh(const QString& text);

    // Inputs from the field.
    void setAtLimit(bool atLimit);
    void setHasFocus(bool hasFocus);
    /// Every text change clears the selection and reopens the panel.
    void textChanged(const QString& text);
    void pointerDown() { hadFocusAtPointerDown = hasFocus; }
    /// A tap on the field: closes an open panel of a focused field, else reopens it.
    void toggle();
    void reopen();

    /// Handles a key-down; returns whether it was handled. A completion leaves the
    /// new text in `takeCompletion()`.
    bool onKey(AddFieldKey key, bool shift, const QString& text);
    std::optional<QString> takeCompletion();

    /// Enter: the add that the field's text asks for.
    AddRequest submitFromField(const QString& text);
    /// What Enter adds for a text when no row is selected (the panel's state stays).
    AddRequest requestFor(const QString& text) const;
    /// A click on a row (or Enter on a selected row). The row is taken by value:
    /// adding rebuilds the offered rows, which may be where it came from.
    AddRequest addSuggestion(Suggestion row, const QString& text);

    void setHoverIndex(int index);
    void clearHover(int index);

    bool isOpen() const;
    bool atLimit() const { return limitReached; }
    bool focused() const { return hasFocus; }
    bool isDismissed() const { return dismissed; }
    int keyboardIndex() const { return keyboard; }
    int hoverIndex() const { return hover; }
    /// Offered rows without the guessed row.
    const QList<Suggestion>& offeredRows() const { return offered; }
    const std::optional<Suggestion>& guessedRow() const { return guessed; }
    int optionCount() const { return int(offered.size()) + (guessed ? 1 : 0); }
    /// The row drawn highlighted: hover, else keyboard, else the exact match (-1 none).
    int highlightedIndex() const;
    /// The row to keep in view: keyboard, else the exact match (-1 none).
    int keyboardRow() const;

private:
    void clearSelection();
    AddRequest submitAdd(const QString& text);
    int exactIndex() const;

    SuggestionsFor suggestionsFor;
    GuessCategory guessCategory;
    QList<Suggestion> offered;
    std::optional<Suggestion> guessed;
    QString offeredFor;
    std::optional<QString> completion;
    int keyboard = -1;
    int hover = -1;
    bool dismissed = false;
    bool hasFocus = false;
    bool hadFocusAtPointerDown = false;
    bool limitReached = false;
};
