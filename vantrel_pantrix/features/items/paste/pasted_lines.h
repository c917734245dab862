#pragma once

#include <QList>
#include <QString>

#include <optional>

/// One line of a pasted or dropped list, with its list markup taken off.
struct PastedLine {
    QString text;                    ///< the line as pasted, trimmed
    QString name;                    ///< what is left for the item's name
    std::optional<QString> quantity; ///< "2 x" of "2x milk", "2 l" of "milk (2 l)"
    bool done = false;               ///< ticked in the text: "[x] milk"
    bool operator==(const PastedLine&) const = default;
};

/// Whether a text holds more than one line that is not blank (a single line
/// pastes into the add field as typed text).
bool holdsSeveralLines(const QString& text);

/// The lines of a pasted list: blank lines dropped; bullets ("- ", "* ", "+ ",
/// "• "), numbers ("1. ", "1) ") and check boxes ("[ ] ", "[x] ") taken off the
/// start; a quantity written "2 x milk", "2x milk" or "milk (2 l)" taken out of
/// the name. A line that is nothing but markup, and a Markdown heading ("## Aldi"),
/// is dropped.
QList<PastedLine> parsePastedLines(const QString& text);
