/*
 * Hands out a call counter as big-endian bytes padded with leading zeros: the 256th call, asked
 * for 4 bytes, gives 00 00 01 00.
 */
#pragma once

#include "vantrel_core/platform/random_source.h"

#include <QByteArray>

/// Counts up, so client ids are predictable: 000...01, 000...02, ...
class CountingRandom final : public RandomSource {
public:
    QByteArray bytes(int count) override
    {
        QByteArray out(count, '\0');
        quint64 n = ++m_next;
        for (int i = count - 1; i >= 0 && n; --i, n >>= 8)
            out[i] = char(n & 0xff);
        return out;
    }

private:
    quint64 m_next = 0;
};
