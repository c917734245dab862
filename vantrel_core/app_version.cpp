/*
 * Formats the version text and returns it in a future that is already finished.
 */
#include "app_version.h"

#include <QStringList>
#include <QPromise>

QString formatVersion(const QString& version)
{
    const QStringList parts = version.split(u'+');
    if (parts.size() != 2)
        return version;
    return parts[0] + QStringLiteral(" (") + parts[1] + u')';
}

QFuture<QString> loadAppVersion()
{
    QPromise<QString> promise;
    promise.start();
    // Must come before finish(), after which results are ignored.
    promise.addResult(formatVersion());
    promise.finish();
    return promise.future();
}
