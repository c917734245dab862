#pragma once

#include "vantrel_pantrix/features/items/intelligence/suggestions.h"

#include <QString>
#include <QTextStream>

#include <optional>

/// A check-off history read from a file, as the guesser and the suggestions take it.
struct HistoryFile {
    CheckOffCounts counts;
    CheckedPlaces places;
};

/// Parses a history file: one checked-off item a line, oldest first, as
/// `name<TAB>section<TAB>count`. The section may be empty (the item then takes the
/// catalog's section); the count is a whole number of 1 or more and defaults to 1.
/// Empty lines and lines starting with "#" are skipped. A repeated name adds its
/// count to the earlier line's and takes the later section. Returns none and writes
/// the line number to `err` on a malformed count.
std::optional<HistoryFile> parseHistoryFile(const QString& text, QTextStream& err);
