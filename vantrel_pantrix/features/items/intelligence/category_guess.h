#pragma once

#include "vantrel_pantrix/features/items/intelligence/suggestions.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// Guesses the section of a newly typed item from the catalog and the user's
/// check-off history. Built once from a catalog; immutable afterwards.
class CategoryGuesser {
public:
    explicit CategoryGuesser(QList<Suggestion> catalog = {});

    /// The section name that `name` most likely belongs in, or none when nothing
    /// matches well enough or two sections are too close to call.
    /// `checkOffCounts` and `checkedPlaces` are keyed by trimmed, lower-cased item
    /// names; `listSectionNames` are the sections of the list the item goes to.
    std::optional<QString> guess(const QString& name, const CheckOffCounts& checkOffCounts,
                                 const CheckedPlaces& checkedPlaces,
                                 const QStringList& listSectionNames) const;

    /// A stem that votes for one section on its own, for the people who review the catalog.
    struct DominantStem {
        QString stem;
        QString section;
        double share = 0.0;
    };
    /// Every stem with a dominant section, ordered by stem.
    QList<DominantStem> dominantStems() const;
    /// The catalog positions of the entries whose content words have this stem.
    QList<qsizetype> entriesWithStem(const QString& stem) const { return stemIndex.value(stem); }

private:
    // A stem set keeps its members in the order they were first met.
    using StemSet = QStringList;

    struct DominantSection {
        QString key;
        double share = 0.0;
    };

    double idfFor(const QString& stem) const;
    double sumIdf(const StemSet& stems) const;
    double similarity(const StemSet& itemStems, const StemSet& query, const QString& lastStem,
                      double itemWeight, double queryWeight) const;

    QList<Suggestion> catalog;
    QList<StemSet> catalogStems;
    QHash<QString, QList<qsizetype>> stemIndex;
    QHash<QString, double> idf;
    double unknownIdf = 0.0;
    QList<double> catalogSums;
    QHash<QString, QString> sectionByName;
    QHash<QString, QString> categoryNames;
    QHash<QString, int> sectionCounts;
    QHash<QString, DominantSection> stemSections;
};
