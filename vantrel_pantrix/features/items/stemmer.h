#pragma once

#include <QString>
#include <QStringList>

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
