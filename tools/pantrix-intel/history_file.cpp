/*
 * Gathers tab-separated history text into counts and places keyed by the lowercased name, in one
 * pass from the first line to the last. A malformed count ends the pass, so the caller gets the
 * whole history or none of it.
 */
#include "history_file.h"

std::optional<HistoryFile> parseHistoryFile(const QString& text, QTextStream& err)
{
    HistoryFile history;
    const QStringList lines = text.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString line = lines[n].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Splits the untrimmed line, since trimming would drop a leading tab and move the section
        // into the name's field.
        const QStringList fields = lines[n].split(u'\t');
        const QString name = fields.value(0).trimmed();
        if (name.isEmpty())
            continue;
        const QString section = fields.value(1).trimmed();
        int count = 1;
        if (const QString written = fields.value(2).trimmed(); !written.isEmpty()) {
            bool ok = false;
            count = written.toInt(&ok);
            if (!ok || count < 1) {
                err << "pantrix-intel: history line " << (n + 1)
                    << ": the count must be a whole number of 1 or more\n";
                return std::nullopt;
            }
        }
        const QString key = name.toLower();
        // "Milk" with count 2 and a later "milk" without one give 3 under "milk".
        history.counts.insert(key, history.counts.value(key) + count);
        CheckedPlace place{std::nullopt, std::nullopt, name};
        if (!section.isEmpty())
            place.sectionName = section;
        history.places.insert(key, place);
    }
    return history;
}
