/*
 * Splits a pasted text into lines and strips the list markup from each, leaving a name, a quantity
 * and a ticked flag. parsePastedLines works from the outside in: heading, bullet, check box,
 * leading count, trailing amount, each step matching what the one before left over.
 * holdsSeveralLines shares the line splitting but counts lines with their markup still on.
 */
#include "vantrel_pantrix/features/items/paste/pasted_lines.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QStringList linesOf(const QString& text)
{
    // "\r\n" comes first in the pattern so that it counts as one break, not two with an empty line
    // between.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\r|\\n|\\x{2028}|\\x{2029}"));
    return text.split(breaks);
}

// A bullet or a number at the start, with the blanks after it.
const QRegularExpression& bullet()
{
    // A dash or number needs a blank or the line's end after it, so "1.5 kg" keeps its start,
    // while "•milk" loses its bullet.
    static const QRegularExpression re(QStringLiteral("^(?:[-*+\\x{2013}](?:\\s+|$)|[\\x{2022}\\x{25E6}\\x{00B7}]\\s*|\\d{1,4}[.)](?:\\s+|$))"));
    return re;
}

// A check box at the start: "[ ]", "[]", "[x]" or "[X]", with the blanks after it.
const QRegularExpression& checkBox()
{
    static const QRegularExpression re(QStringLiteral("^\\[([ xX]?)\\]\\s*"));
    return re;
}

// A Markdown heading ("# Weekly shop", "## Aldi"): not an item.
const QRegularExpression& heading()
{
    static const QRegularExpression re(QStringLiteral("^#{1,6}\\s"));
    return re;
}

// "2 x milk", "2x milk", "1.5 × flour".
const QRegularExpression& leadingCount()
{
    static const QRegularExpression re(QStringLiteral("^(\\d+(?:[.,]\\d+)?)\\s*[xX\\x{00D7}]\\s+(\\S.*)$"));
    return re;
}

// "milk (2 l)".
const QRegularExpression& trailingAmount()
{
    // Only the last bracket is taken: "milk (fresh) (2 l)" gives "milk (fresh)" and "2 l".
    static const QRegularExpression re(QStringLiteral("^(\\S.*?)\\s*\\(([^()]*\\S[^()]*)\\)$"));
    return re;
}

} // namespace

bool holdsSeveralLines(const QString& text)
{
    int filled = 0;
    for (const QString& line : linesOf(text))
        if (!line.trimmed().isEmpty() && ++filled > 1)
            return true;
    return false;
}

QList<PastedLine> parsePastedLines(const QString& text)
{
    QList<PastedLine> lines;
    for (const QString& raw : linesOf(text)) {
        PastedLine line;
        line.text = raw.trimmed();
        if (heading().match(line.text).hasMatch())
            continue;
        QString rest = line.text;
        if (const auto m = bullet().match(rest); m.hasMatch())
            rest = rest.mid(m.capturedLength()).trimmed();
        if (const auto m = checkBox().match(rest); m.hasMatch()) {
            line.done = !m.captured(1).trimmed().isEmpty();
            rest = rest.mid(m.capturedLength()).trimmed();
        }
        // Both forms may apply: "- [x] 2x milk (1 l)" ends as the name "milk", ticked, with the
        // quantity "2 x 1 l".
        QStringList amounts;
        if (const auto m = leadingCount().match(rest); m.hasMatch()) {
            amounts << m.captured(1) + QStringLiteral(" x");
            rest = m.captured(2).trimmed();
        }
        if (const auto m = trailingAmount().match(rest); m.hasMatch()) {
            amounts << m.captured(2).trimmed();
            rest = m.captured(1).trimmed();
        }
        // Blank lines end here too, as no pattern leaves them a name.
        if (rest.isEmpty())
            continue;
        line.name = rest;
        if (!amounts.isEmpty())
            line.quantity = amounts.join(QLatin1Char(' '));
        lines.append(line);
    }
    return lines;
}
