#pragma once

#include <QString>
#include <QUrl>

/// The list service's base URL, fixed when the app is built.
QString resolveApiBaseUrl();

/// Whether requests may be sent to this URL: HTTPS, or plain HTTP only to a
/// loopback host (local development), so that tokens never travel in the clear.
bool isAllowedServiceUrl(const QUrl& url);
