#pragma once

#include "vantrel_core/service_limits.h"
#include "vantrel_pantrix/features/items/screen/add_field.h"
#include "vantrel_pantrix/features/items/screen/suggestions_panel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

/// The add field and its suggestions panel as QML sees them. The rules live in
/// `AddFieldPanel`; this object keeps the field's text, reports the panel's
/// state and hands every add to `onAdd`.
class AddFieldModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the list screen")
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Each property tells of its own changes only: the field and every row of
    // the panel bind to them, and a keystroke changes few of them. (The field
    // going off at the limit takes its focus, which works the panel out anew;
    // that must not tell the field of a limit change while it reacts to one.)
    Q_PROPERTY(bool atLimit READ atLimit NOTIFY atLimitChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY atLimitChanged)
    /// The longest item name the service takes.
    Q_PROPERTY(int maximumLength READ maximumLength CONSTANT)
    Q_PROPERTY(bool open READ open NOTIFY openChanged)
    Q_PROPERTY(int highlightedIndex READ highlightedIndex NOTIFY highlightedIndexChanged)
    Q_PROPERTY(int keyboardRow READ keyboardRow NOTIFY keyboardRowChanged)
    Q_PROPERTY(bool hasGuess READ hasGuess NOTIFY guessChanged)
    Q_PROPERTY(QString guessName READ guessName NOTIFY guessChanged)
    Q_PROPERTY(QString guessSection READ guessSection NOTIFY guessChanged)
    Q_PROPERTY(SuggestionRowsModel* rows READ rows CONSTANT)

public:
    using OnAdd = std::function<void(const AddRequest&)>;

    AddFieldModel(AddFieldPanel::SuggestionsFor suggestionsFor, AddFieldPanel::GuessCategory guessCategory,
                  OnAdd onAdd, QObject* parent = nullptr);

    QString text() const { return current; }
    void setText(const QString& text);
    bool atLimit() const { return panel.atLimit(); }
    QString hint() const;
    int maximumLength() const { return pantrix::limits::itemNameLength; }
    bool open() const { return panel.isOpen(); }
    int highlightedIndex() const { return panel.highlightedIndex(); }
    int keyboardRow() const { return panel.keyboardRow(); }
    bool hasGuess() const { return panel.guessedRow().has_value(); }
    QString guessName() const;
    QString guessSection() const;
    SuggestionRowsModel* rows() const { return rowsModel; }
    const AddFieldPanel& state() const { return panel; }

    void setAtLimit(bool atLimit);
    void setStoreNames(SuggestionRowsModel::StoreNameOf storeNameOf);
    /// Recomputes the offered rows (the list or the history changed).
    void refresh();

    /// A key-down in the field; true when the panel took it.
    Q_INVOKABLE bool handleKey(int key, int modifiers, bool autoRepeat);
    /// Enter in the field.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void addRow(int index);
    Q_INVOKABLE void addGuess();
    Q_INVOKABLE void hoverRow(int index);
    Q_INVOKABLE void leaveRow(int index);
    Q_INVOKABLE void pointerDown();
    Q_INVOKABLE void tapped();
    Q_INVOKABLE void setFocused(bool focused);

signals:
    void textChanged();
    /// The panel was worked out anew (its rows, selection or guess may have changed).
    void stateChanged();
    void atLimitChanged();
    void openChanged();
    void highlightedIndexChanged();
    void keyboardRowChanged();
    void guessChanged();
    /// The field gained focus (the screen records a history entry).
    void focusGained();

private:
    void add(const AddRequest& request);
    void publish();

    AddFieldPanel panel;
    OnAdd onAdd;
    SuggestionRowsModel* rowsModel;
    QString current;
    /// What QML was last told.
    struct Shown {
        bool open = false;
        int highlightedIndex = -1;
        int keyboardRow = -1;
        std::optional<Suggestion> guess;
    } shown;
};
