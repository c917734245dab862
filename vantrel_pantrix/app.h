#pragma once

#include "vantrel_core/app_theme_colors.h"
#include "vantrel_core/platform/provider_container.h"
#include "vantrel_pantrix/app_pages.h"
#include "vantrel_core/theme_mode_store.h"
#include "vantrel_auth/sign_in_host.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class Router;
class SnackBarHost;

/// The root view's state: title, theme and the router's pages. It holds the
/// dependency container for the views; screens reach their objects through it.
class VantrelPantrixApp : public QObject, public SignInHost {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app is made by its start-up")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString themeMode READ themeMode NOTIFY themeModeChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(AppThemeColors* theme READ theme CONSTANT)
    Q_PROPERTY(AppPages* pages READ pages CONSTANT)
    Q_PROPERTY(SnackBarHost* snackBars READ snackBars CONSTANT)
public:
    explicit VantrelPantrixApp(std::shared_ptr<ProviderContainer> container, QObject* parent = nullptr);
    ~VantrelPantrixApp() override;

    QString title() const { return QStringLiteral("Vantrel Pantrix"); }
    QString themeMode() const { return themeModeName(m_themeMode); }
    /// Whether the dark theme applies: the chosen mode, or the system's appearance.
    bool dark() const;
    AppThemeColors* theme() const { return m_theme; }
    AppPages* pages() const { return m_pages; }
    /// The app's notices, drawn above every page so that they outlast a change of location.
    SnackBarHost* snackBars() const { return m_snackBars.get(); }

    ProviderContainer& container() override { return *m_container; }
    Router& router() { return *m_router; }

    Q_INVOKABLE void go(const QString& location) override;
    Q_INVOKABLE void push(const QString& location);
    Q_INVOKABLE void pop();
    Q_INVOKABLE bool canPop() const;
    /// The platform's back request (key or mouse button).
    Q_INVOKABLE void back();

    /// Whether the operating system uses a dark appearance.
    bool systemDark() const { return m_systemDark; }
    void setSystemDark(bool dark);

signals:
    void themeModeChanged();
    void darkChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::shared_ptr<ProviderContainer> m_container;
    std::shared_ptr<Router> m_router;
    ProviderSubscription m_themeSubscription;
    ThemeMode m_themeMode = ThemeMode::System;
    bool m_systemDark = false;
    AppThemeColors* m_theme;
    AppPages* m_pages;
    std::shared_ptr<SnackBarHost> m_snackBars;
};
