#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

/// The menu at the right of every app bar that shows lists: refresh, the
/// settings, signing in or out, and the About box. It knows nothing of the
/// sync engine; it works through the actions it is given.
class MainMenu : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main menu is bound by its screen")
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(bool guest READ guest NOTIFY guestChanged)
    Q_PROPERTY(QVariantList entries READ entries NOTIFY guestChanged)
    Q_PROPERTY(QString aboutTitle READ aboutTitle CONSTANT)
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY themeModeChanged)
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY versionChanged)
public:
    /// Runs a refresh and completes when it has ended.
    using RefreshAction = std::function<QCoro::Task<>()>;
    /// Signs the data out; gives true when nothing was left unsent.
    using SignOutAction = std::function<QCoro::Task<bool>()>;

    /// What the menu reaches outside itself.
    struct Hooks {
        std::function<void()> pushLogin;
        /// Ends the session (never fails).
        std::function<QCoro::Task<>()> logout;
        std::function<void(QString text)> showSnackBar;
        std::function<QString()> themeMode;
        std::function<void(QString mode)> chooseThemeMode;
        /// Opens the sync status panel.
        std::function<void()> openSyncStatus;
    };

    enum class VersionState { Loading, Failed, Ready };

    MainMenu(QString appName, bool guest, RefreshAction refresh, SignOutAction signOut, Hooks hooks,
             QObject* parent = nullptr);
    ~MainMenu() override;

    QString appName() const { return name; }
    bool guest() const { return isGuest; }
    void setGuest(bool guest);
    void setActions(RefreshAction refresh, SignOutAction signOut);
    /// The entries in order, each a map of "text", "value" and "key"; a divider has "divider" true.
    QVariantList entries() const;
    QString aboutTitle() const { return QStringLiteral("About ") + name; }

    QString themeMode() const;
    /// Applies a theme mode ("light", "dark" or "system") at once.
    Q_INVOKABLE void chooseThemeMode(const QString& mode);
    /// Tells the views that the theme mode changed elsewhere.
    void notifyThemeModeChanged() { emit themeModeChanged(); }

    QString versionLine() const;
    void setVersion(VersionState state, QString text = {});

    /// Runs the entry with that value.
    Q_INVOKABLE void choose(const QString& value);
    /// The log-out flow: sign the data out, warn about unsent changes, end the session.
    QCoro::Task<> logout();
    /// The menu goes away: late results no longer reach the screen.
    void dispose() { disposed = true; }

    static inline const QString unsyncedOnLogout =
        QStringLiteral("Changes that have not synced stay on this device and sync when you sign in again.");

signals:
    void guestChanged();
    void themeModeChanged();
    void versionChanged();
    void settingsRequested();
    void aboutRequested();

private:
    QString name;
    bool isGuest;
    RefreshAction refresh;
    SignOutAction signOut;
    Hooks hooks;
    VersionState version = VersionState::Loading;
    QString versionText;
    bool disposed = false;
};
