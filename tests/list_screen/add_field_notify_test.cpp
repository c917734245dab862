// What the add field's model tells QML per keystroke. The field and every row of
// the suggestions panel bind to its properties; a property must tell of a
// change only when its value changed, or each keystroke re-evaluates every
// binding on the panel (and the field going off at the limit would feed back
// into its own enabled binding).
#include "vantrel_pantrix/features/items/screen/add_field_model.h"

#include <QMetaProperty>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

struct Step {
    const char* typed;
    /// The properties expected to tell of a change on this keystroke.
    std::vector<const char*> told;
};

const char* const watched[] = {"atLimit", "hint", "open", "highlightedIndex", "keyboardRow",
                               "hasGuess", "guessName", "guessSection"};

TEST(AddFieldNotify, AKeystrokeTellsOnlyOfThePropertiesItChanged)
{
    const QList<Suggestion> all{Suggestion("Milk", "Dairy"), Suggestion("Milk Chocolate", "Sweets"),
                                Suggestion("Oat Milk", "Dairy")};
    AddFieldModel model(
        [&](const QString& text, qsizetype) {
            QList<Suggestion> rows;
            for (const Suggestion& s : all)
                if (s.lowerName().contains(text.trimmed().toLower()))
                    rows.append(s);
            return rows;
        },
        [](const QString&) -> std::optional<QString> { return QString("Dairy"); }, {});
    model.setFocused(true);

    const std::vector<Step> steps{
        {"m", {"hasGuess", "guessName", "guessSection"}},  // the guessed "M" appears
        {"mi", {"hasGuess", "guessName", "guessSection"}}, // it becomes "Mi"
        {"mil", {"hasGuess", "guessName", "guessSection"}},
        {"milk", {"highlightedIndex", "keyboardRow", "hasGuess", "guessName", "guessSection"}}, // exact match
        {"milk ", {}}, // the same match
        {"", {"highlightedIndex", "keyboardRow"}},
    };
    for (const Step& step : steps) {
        std::map<std::string, std::unique_ptr<QSignalSpy>> spies;
        for (const char* name : watched) {
            const QMetaProperty p = model.metaObject()->property(model.metaObject()->indexOfProperty(name));
            spies[name] = std::make_unique<QSignalSpy>(&model, p.notifySignal());
        }
        model.setText(QString::fromUtf8(step.typed));
        for (const char* name : watched) {
            const bool expected = std::find_if(step.told.begin(), step.told.end(), [&](const char* t) {
                                      return std::string(t) == name;
                                  }) != step.told.end();
            EXPECT_EQ(spies[name]->count() > 0, expected) << "typing '" << step.typed << "': " << name;
        }
    }
}

} // namespace
