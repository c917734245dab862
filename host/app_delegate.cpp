/*
 * Puts the quit rule, names and version on the application object, then calls connectToSystem.
 */
#include "app_delegate.h"

#include <QGuiApplication>

void AppDelegate::apply(QGuiApplication& app)
{
    app.setQuitOnLastWindowClosed(shouldTerminateAfterLastWindowClosed());
    // QStandardPaths builds the app data folder from these names, so main calls apply before it
    // asks for the window file.
    app.setApplicationName(QStringLiteral("Vantrel Pantrix"));
    app.setApplicationDisplayName(QStringLiteral("Vantrel Pantrix"));
    app.setOrganizationName(QStringLiteral("Vantrel"));
    app.setOrganizationDomain(QStringLiteral("vantrel.com"));
    app.setApplicationVersion(QStringLiteral("1.0.0"));
    connectToSystem();
}

#ifndef Q_OS_MACOS
// Elsewhere the window system asks nothing more (macOS: app_delegate_mac.mm).
void AppDelegate::connectToSystem() {}
#endif
