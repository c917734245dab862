#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class PreferencesStore;

/// Light, dark, or whatever the operating system uses.
enum class ThemeMode { System, Light, Dark };

/// "system", "light" or "dark".
QString themeModeName(ThemeMode mode);
/// The mode of that name; nothing for any other text.
std::optional<ThemeMode> themeModeFromName(const QString& name);

/// Persists the theme mode under "theme_mode"; memory only without a preferences store.
class ThemeModeStore {
public:
    explicit ThemeModeStore(std::shared_ptr<PreferencesStore> preferences = nullptr);

    ThemeMode read() const;
    void write(ThemeMode mode);

    static inline const QString key = QStringLiteral("theme_mode");

private:
    std::shared_ptr<PreferencesStore> preferences;
    ThemeMode memory = ThemeMode::System;
};

/// The notifier of the current theme mode.
class ThemeModeController : public QObject {
    Q_OBJECT
public:
    /// Starts with the store's mode (read once).
    explicit ThemeModeController(std::shared_ptr<ThemeModeStore> store, QObject* parent = nullptr);

    ThemeMode themeMode() const { return m_mode; }
    /// Sets the mode (listeners are told at once), then writes it to the store.
    void choose(ThemeMode mode);

signals:
    void themeModeChanged();

private:
    std::shared_ptr<ThemeModeStore> store;
    ThemeMode m_mode;
};
