/*
 * Connects the add field's rules to Qt: it holds the field's text, hands input to the panel and
 * signals what changed. After an input has changed the panel, publish compares it with the last
 * published snapshot and emits the signals that differ. Typed adds, clicked rows and the guess all
 * pass through add, which empties the text, calls onAdd and refreshes. The text here and the one
 * the panel last refreshed for must be kept the same.
 */
#include "vantrel_pantrix/features/items/screen/add_field_model.h"

#include <utility>

AddFieldModel::AddFieldModel(AddFieldPanel::SuggestionsFor suggestionsFor,
                             AddFieldPanel::GuessCategory guessCategory, OnAdd onAdd, QObject* parent)
    : QObject(parent), panel(std::move(suggestionsFor), std::move(guessCategory)), onAdd(std::move(onAdd)),
      rowsModel(new SuggestionRowsModel(this))
{
}

void AddFieldModel::setText(const QString& text)
{
    // Stops the echo when a field writes back the text it was just given, which would otherwise
    // clear the keyboard selection.
    if (text == current)
        return;
    current = text;
    panel.textChanged(text);
    emit textChanged();
    publish();
}

QString AddFieldModel::hint() const
{
    return panel.atLimit() ? QStringLiteral("Max 1000 unchecked items. Check some off to add more.")
                           : QStringLiteral("Add an item");
}

QString AddFieldModel::guessName() const
{
    return panel.guessedRow() ? panel.guessedRow()->name() : QString();
}

QString AddFieldModel::guessSection() const
{
    if (!panel.guessedRow())
        return {};
    const QString section = panel.guessedRow()->sectionName();
    // "Unknown" is for display only; the add request does not take its section from here.
    return section.isEmpty() ? QStringLiteral("Unknown") : section;
}

void AddFieldModel::setAtLimit(bool atLimit)
{
    if (atLimit == panel.atLimit())
        return;
    panel.setAtLimit(atLimit);
    emit atLimitChanged();
    // The rows only show in a focused field, and gaining focus works them out
    // anew: an unfocused field need not (a check-off at the limit lands here).
    if (panel.focused())
        refresh();
    else
        publish();
}

void AddFieldModel::setStoreNames(SuggestionRowsModel::StoreNameOf storeNameOf)
{
    rowsModel->setStoreNames(std::move(storeNameOf));
}

void AddFieldModel::refresh()
{
    panel.refresh(current);
    publish();
}

bool AddFieldModel::handleKey(int key, int modifiers, bool autoRepeat)
{
    // A held key acts once; its repeats are reported as not handled.
    if (autoRepeat)
        return false;
    const bool shift = modifiers & Qt::ShiftModifier;
    AddFieldKey which = AddFieldKey::Other;
    switch (key) {
    case Qt::Key_Tab: which = AddFieldKey::Tab; break;
    case Qt::Key_Backtab: which = AddFieldKey::Tab; break;
    case Qt::Key_Escape: which = AddFieldKey::Escape; break;
    case Qt::Key_Down: which = AddFieldKey::Down; break;
    case Qt::Key_Up: which = AddFieldKey::Up; break;
    default: break;
    }
    // Backtab counts as shifted even when the modifier is not set, so it does not complete a row.
    const bool handled = panel.onKey(which, shift || key == Qt::Key_Backtab, current);
    if (const auto completion = panel.takeCompletion()) {
        // Completing keeps the selection cleared that the key left.
        current = *completion;
        panel.refresh(current);
        emit textChanged();
    }
    if (handled)
        publish();
    return handled;
}

void AddFieldModel::submit()
{
    add(panel.submitFromField(current));
}

void AddFieldModel::addRow(int index)
{
    // An index outside the offered rows is ignored.
    if (index >= 0 && index < panel.offeredRows().size())
        add(panel.addSuggestion(panel.offeredRows()[index], current));
}

void AddFieldModel::addGuess()
{
    if (panel.guessedRow())
        add(panel.addSuggestion(*panel.guessedRow(), current));
}

void AddFieldModel::hoverRow(int index)
{
    panel.setHoverIndex(index);
    publish();
}

void AddFieldModel::leaveRow(int index)
{
    panel.clearHover(index);
    publish();
}

void AddFieldModel::pointerDown()
{
    // Only records the focus for the tap that follows, so there is nothing to publish.
    panel.pointerDown();
}

void AddFieldModel::tapped()
{
    panel.toggle();
    publish();
}

void AddFieldModel::setFocused(bool focused)
{
    const bool gained = focused && !panel.focused();
    panel.setHasFocus(focused);
    // Asks the panel again because it refuses focus at the limit; focusGained must not be sent
    // then.
    if (gained && panel.focused())
        emit focusGained();
    refresh();
}

void AddFieldModel::add(const AddRequest& request)
{
    // The panel has already moved on to the empty text while building the request; this brings the
    // field's text in line.
    if (!current.isEmpty()) {
        current.clear();
        emit textChanged();
    }
    // Runs before the refresh, so the suggestion source can take the new item into account.
    if (onAdd)
        onAdd(request);
    // The likely items for the now empty field, without the one just added.
    refresh();
}

void AddFieldModel::publish()
{
    // Rows are replaced before the index signals go out, so a listener looks up the new index in
    // the new rows.
    rowsModel->setSuggestions(panel.offeredRows());
    const Shown now{panel.isOpen(), panel.highlightedIndex(), panel.keyboardRow(), panel.guessedRow()};
    // The snapshot is swapped before any signal, so a handler that leads back into publish
    // compares with the new state and does not repeat these signals.
    const Shown before = std::exchange(shown, now);
    if (now.open != before.open)
        emit openChanged();
    if (now.highlightedIndex != before.highlightedIndex)
        emit highlightedIndexChanged();
    if (now.keyboardRow != before.keyboardRow)
        emit keyboardRowChanged();
    // Presence is compared first; past that test both guesses exist or neither does, so reading
    // before.guess is valid whenever now.guess is set.
    if (now.guess.has_value() != before.guess.has_value()
        || (now.guess && (now.guess->name() != before.guess->name()
                          || now.guess->sectionName() != before.guess->sectionName())))
        emit guessChanged();
    // Sent on each publish, even when none of the signals above was.
    emit stateChanged();
}
