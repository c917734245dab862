/*
 * Backs the app bar menu: it builds the entries for a guest or a signed-in user and runs the one
 * the view picks. The view reads entries() and passes an entry's "value" to choose(), so the
 * strings in those two methods must match. choose() then calls an action or hook, any of which may
 * be empty, or emits a signal for the screen to act on. Logging out is a coroutine that may
 * outlive the menu.
 */
#include "vantrel_auth/main_menu.h"

#include <QPointer>
#include <QVariantMap>

MainMenu::MainMenu(QString appName, bool guest, RefreshAction refresh, SignOutAction signOut, Hooks hooks,
                   QObject* parent)
    : QObject(parent),
      name(std::move(appName)),
      isGuest(guest),
      refresh(std::move(refresh)),
      signOut(std::move(signOut)),
      hooks(std::move(hooks))
{
}

MainMenu::~MainMenu() = default;

void MainMenu::setGuest(bool guest)
{
    if (guest == isGuest)
        return;
    isGuest = guest;
    emit guestChanged();
}

void MainMenu::setActions(RefreshAction refresh, SignOutAction signOut)
{
    // No signal is needed, as entries() depends on isGuest alone. Either action may be empty;
    // choose() and logout() check before they call.
    this->refresh = std::move(refresh);
    this->signOut = std::move(signOut);
}

QVariantList MainMenu::entries() const
{
    auto entry = [](const char* text, const char* value, const char* key) {
        return QVariantMap{{"text", QString::fromUtf8(text)},
                           {"value", QString::fromUtf8(value)},
                           {"key", QString::fromUtf8(key)},
                           {"divider", false}};
    };
    QVariantList list;
    if (!isGuest)
        list << entry("Refresh", "refresh", "menu-refresh");
    list << entry("Sync status", "sync-status", "menu-sync-status");
    list << entry("Settings", "settings", "menu-settings");
    if (isGuest)
        list << entry("Sign in", "sign-in", "menu-sign-in");
    else
        list << entry("Log out", "logout", "menu-logout");
    // The divider has no "text" or "value", so a view must test "divider" before it reads them.
    list << QVariantMap{{"divider", true}, {"key", QStringLiteral("menu-divider")}};
    list << entry("About", "about", "menu-about");
    return list;
}

QString MainMenu::themeMode() const { return hooks.themeMode ? hooks.themeMode() : QStringLiteral("system"); }

void MainMenu::chooseThemeMode(const QString& mode)
{
    if (hooks.chooseThemeMode)
        hooks.chooseThemeMode(mode);
    emit themeModeChanged();
}

QString MainMenu::versionLine() const
{
    switch (version) {
    case VersionState::Loading:
        return QStringLiteral("Loading…");
    case VersionState::Failed:
        return QStringLiteral("The version could not be read.");
    case VersionState::Ready:
        break;
    }
    return QStringLiteral("Version ") + versionText;
}

void MainMenu::setVersion(VersionState state, QString text)
{
    version = state;
    versionText = std::move(text);
    emit versionChanged();
}

void MainMenu::choose(const QString& value)
{
    if (value == u"refresh") {
        if (refresh)
            refresh();
    } else if (value == u"sync-status") {
        if (hooks.openSyncStatus)
            hooks.openSyncStatus();
    } else if (value == u"settings") {
        emit settingsRequested();
    } else if (value == u"sign-in") {
        if (hooks.pushLogin)
            hooks.pushLogin();
    } else if (value == u"logout") {
        // The returned task is dropped; a QCoro task starts at once and keeps running without its
        // owner.
        logout();
    } else if (value == u"about") {
        emit aboutRequested();
    }
}

QCoro::Task<> MainMenu::logout()
{
    QPointer<MainMenu> self(this);
    // The session ends even when the menu goes away meanwhile.
    const auto endSession = hooks.logout;
    // Without a sign-out action everything counts as sent, so no warning follows.
    const bool allSent = signOut ? co_await signOut() : true;
    // self is tested first, as disposed and hooks can be read only while the menu lives. dispose()
    // silences the warning without deleting the menu.
    if (!allSent && self && !self->disposed && self->hooks.showSnackBar)
        self->hooks.showSnackBar(unsyncedOnLogout);
    if (endSession)
        co_await endSession();
}
