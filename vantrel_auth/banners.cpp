/*
 * Words the offline banner by count: 0 gives a general sentence, 1 gives "1 change" and 3 gives "3
 * changes".
 */
#include "vantrel_auth/banners.h"

QString offlineBannerText(int pending)
{
    if (pending == 0)
        return QStringLiteral("You're offline. Changes will sync when you reconnect.");
    return QStringLiteral("You're offline. ") + QString::number(pending) + u' '
           + (pending == 1 ? QStringLiteral("change") : QStringLiteral("changes"))
           + QStringLiteral(" will sync when you reconnect.");
}
