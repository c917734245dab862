/*
 * Cuts each 32-bit word of the system generator into four bytes, low byte first; for 5 bytes a
 * second word supplies just one.
 */
#include "random_source.h"

#include <QRandomGenerator>

QByteArray SystemRandomSource::bytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    // QRandomGenerator::system() reads the kernel's CSPRNG (getrandom / arc4random).
    auto* gen = QRandomGenerator::system();
    for (int i = 0; i < count; i += 4) {
        const quint32 word = gen->generate();
        for (int b = 0; b < 4 && i + b < count; ++b)
            out[i + b] = static_cast<char>((word >> (8 * b)) & 0xff);
    }
    return out;
}
