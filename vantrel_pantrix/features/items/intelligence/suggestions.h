#pragma once

#include "vantrel_core/platform/utc_time.h"
#include "vantrel_pantrix/features/items/intelligence/check_off_counts.h"
#include "vantrel_pantrix/features/items/intelligence/purchase_likelihood.h"
#include "vantrel_pantrix/features/lists/models.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The items offered while typing into the add field: names from the catalog and
// from the user's check-off history.

/// Where each item key was last checked off.
using CheckedPlaces = QMap<QString, CheckedPlace>;

/// The catalog file among the app's resources.
inline constexpr auto suggestionsAssetPath = ":/qt/qml/Vantrel/Pantrix/assets/suggestions.tsv";

/// An item to offer. Immutable; the lower-cased name, the stems of its words and
/// its stem key are computed once, when it is made.
class Suggestion {
public:
    explicit Suggestion(QString name, QString sectionName = {},
                        std::optional<QString> storeId = std::nullopt, bool guessed = false);

    /// The same name (its words are not worked out again), under another section and store.
    Suggestion filedUnder(QString sectionName, std::optional<QString> storeId) const;

    const QString& name() const { return m_name; }
    /// The section to file the item under; empty when none is known.
    const QString& sectionName() const { return m_sectionName; }
    /// The store it was last checked off in, for suggestions from the history.
    const std::optional<QString>& storeId() const { return m_storeId; }
    /// Set on the row whose section came from the category guesser.
    bool guessed() const { return m_guessed; }
    const QString& lowerName() const { return m_lowerName; }
    const QStringList& stems() const { return m_stems; }
    const QString& stemKey() const { return m_stemKey; }

    bool operator==(const Suggestion& other) const
    {
        return m_name == other.m_name && m_sectionName == other.m_sectionName
            && m_storeId == other.m_storeId && m_guessed == other.m_guessed;
    }

private:
    QString m_name;
    QString m_sectionName;
    std::optional<QString> m_storeId;
    bool m_guessed = false;
    QString m_lowerName;
    QStringList m_stems;
    QString m_stemKey;
};

/// The catalog file: a header line, then one name and section per line, tab-separated.
QList<Suggestion> parseSuggestions(const QString& text);

/// Suggestions for typed text: history items first, then catalog entries, each
/// containing every typed word; names in `excluded` (lower-cased) are left out.
QList<Suggestion> buildSuggestions(const QList<Suggestion>& catalog,
                                   const CheckOffCounts& checkOffCounts, const QString& text,
                                   const QSet<QString>& excluded, qsizetype limit,
                                   const CheckedPlaces& checkedPlaces);

/// Suggestions for an empty field: the history items most likely due again at `now`.
QList<Suggestion> likelySuggestions(const QList<Suggestion>& catalog,
                                    const CheckHistory& checkHistory, UtcTime now,
                                    const QSet<QString>& excluded, qsizetype limit,
                                    const CheckedPlaces& checkedPlaces);

/// The position of the entry that the text names exactly (by name, else by stem key), or -1.
qsizetype exactMatchIndex(const QList<Suggestion>& list, const QString& text);
