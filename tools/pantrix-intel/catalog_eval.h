#pragma once

#include "history_file.h"

#include "vantrel_pantrix/features/items/intelligence/suggestions.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

/// One name of an evaluation set with the sections a shopper would accept for it.
struct EvalCase {
    QString name;
    QStringList sections;
};

/// Parses an evaluation set: `name<TAB>section|section...` a line; empty lines and
/// lines starting with "#" are skipped. Returns none and writes the line number to
/// `err` when a line has no name or no section.
std::optional<QList<EvalCase>> parseEvalSet(const QString& text, QTextStream& err);

struct EvalOptions {
    /// Words whose suggestions are measured: the most common item words of the set.
    qsizetype itemWords = 300;
    /// Also print every wrong and every unanswered name.
    bool misses = false;
};

/// Guesses the section of every name of the set with the catalog and the history,
/// measures the suggestions for the set's most common item words, and prints
/// coverage, precision among answers, precision per guessed section and the worst
/// confusions.
void printEvaluation(const QList<Suggestion>& catalog, const HistoryFile& history,
                     const QList<EvalCase>& set, const EvalOptions& options, QTextStream& out);
