#include "refresh_gestures.h"

#include <QKeySequence>

bool WheelPull::wheel(QPointF pixelDelta, QPointF angleDelta, Qt::ScrollPhase phase, bool atTop, bool busy)
{
    // A trackpad gesture that starts anew starts a new pull.
    if (phase == Qt::ScrollBegin) {
        m_pulled = 0;
        m_spent = false;
    }
    const double dy = pixelDelta.y() != 0 ? pixelDelta.y() : angleDelta.y() / 120.0 * pointsPerNotch;
    if (!atTop || dy < 0) {
        // Let go: scrolled back down, or the list is not at its top.
        m_pulled = 0;
        m_spent = false;
        return false;
    }
    if (busy || m_spent) {
        m_pulled = 0;
        return false;
    }
    m_pulled += dy;
    if (m_pulled < threshold)
        return false;
    m_pulled = 0;
    m_spent = true;
    return true;
}

QStringList refreshKeySequences()
{
    QList<QKeySequence> sequences = QKeySequence::keyBindings(QKeySequence::Refresh);
    // Qt::CTRL is the Command key on macOS.
    const QKeySequence ctrlR(Qt::CTRL | Qt::Key_R);
    if (!sequences.contains(ctrlR))
        sequences.append(ctrlR);
    QStringList keys;
    for (const QKeySequence& s : sequences)
        if (!s.isEmpty() && !keys.contains(s.toString(QKeySequence::PortableText)))
            keys.append(s.toString(QKeySequence::PortableText));
    return keys;
}

RefreshGestures::RefreshGestures(QObject* parent) : QObject(parent), m_keys(refreshKeySequences()) {}

bool RefreshGestures::wheel(QPointF pixelDelta, QPointF angleDelta, int phase, bool atTop, bool busy)
{
    return m_pull.wheel(pixelDelta, angleDelta, static_cast<Qt::ScrollPhase>(phase), atTop, busy);
}
