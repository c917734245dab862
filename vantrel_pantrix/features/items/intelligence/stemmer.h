#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Item names are compared by the stems of their words, so that "Apples" and
// "apple" meet. The stems come from the Porter algorithm of 1980.

/// The Porter stem of one word. The word is expected in lower case; words of
/// fewer than 3 characters come back unchanged.
QString stemWord(const QString& word);

/// The stems of the words of an item name, joined by one space ("2% Milk" -> "2 milk").
QString stemKeyOf(const QString& name);

/// The words of an item name: lower-cased, split at every run of characters
/// other than ASCII letters and digits, empty pieces dropped.
QStringList nameWords(const QString& name);

/// One bit per character that starts a word of the name ("a"-"z" and "0"-"9"), or none
/// when the name holds characters outside ASCII. A stem begins with the first character
/// of its word, so a name whose bits miss `initialBit(stem)` has no word of that stem.
std::optional<quint64> wordInitials(const QString& name);

/// The bit of a stem's first character in `wordInitials`; 0 when it can start no word.
quint64 initialBit(const QString& stem);
