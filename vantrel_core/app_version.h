#pragma once

#include <QFuture>
#include <QString>

/// The version text fixed when the app is built: version, "+", build number.
inline const QString appVersionText = QStringLiteral("1.0.0+1");

/// "1.0.0+1" gives "1.0.0 (1)"; a text that does not split into exactly two
/// parts at "+" is given unchanged.
QString formatVersion(const QString& version = appVersionText);

/// The value behind `appVersionProvider`: the formatted version, computed once, asynchronously.
QFuture<QString> loadAppVersion();
