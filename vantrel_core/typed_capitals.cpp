#include "typed_capitals.h"

#include <algorithm>

QString capitaliseTypedWords(const QString& before, const QString& after)
{
    // The inserted run: what lies between the part both texts start with and
    // the part both end with.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype start = 0;
    while (start < shorter && before[start] == after[start])
        ++start;
    qsizetype tail = 0;
    while (tail < shorter - start && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const qsizetype end = after.size() - tail;

    QString result = after;
    for (qsizetype i = start; i < end; ++i) {
        const bool wordStart = i == 0 || result[i - 1].isSpace();
        if (wordStart && result[i].isLower())
            result[i] = result[i].toUpper();
    }
    return result;
}
