#pragma once

#include "vantrel_pantrix/features/items/intelligence/suggestions.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// Guesses the section of a newly typed item from the catalog and the user's
/// check-off history. Built once from a catalog; immutable afterwards. Its index
/// over the catalog (stems, weights, dominant sections) is built the first time a
/// question is asked, so that holding a guesser costs nothing until it is used.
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
    QList<qsizetype> entriesWithStem(const QString& stem) const;
    /// True once the index over the catalog has been built.
    bool isIndexed() const { return indexed; }

private:
    // A stem set keeps its members in the order they were first met.
    using StemSet = QStringList;

    struct DominantSection {
        QString key;
        double share = 0.0;
    };

    void ensureIndexed() const;
    void buildIndex() const;
    double idfFor(const QString& stem) const;
    double sumIdf(const StemSet& stems) const;
    double similarity(const StemSet& itemStems, const StemSet& query, const QString& lastStem,
                      double itemWeight, double queryWeight) const;

    QList<Suggestion> catalog;
    // Everything below is the index, built by the first question.
    mutable bool indexed = false;
    mutable QList<StemSet> catalogStems;
    mutable QHash<QString, QList<qsizetype>> stemIndex;
    mutable QHash<QString, double> idf;
    mutable double unknownIdf = 0.0;
    mutable QList<double> catalogSums;
    mutable QHash<QString, QString> sectionByName;
    mutable QHash<QString, QString> categoryNames;
    mutable QHash<QString, int> sectionCounts;
    mutable QHash<QString, DominantSection> stemSections;
};
