/*
 * Turns theme modes into stored text and back, and keeps the chosen mode in the preferences store
 * with a copy in memory. The controller reads the store once when built; after that choose()
 * changes its own value and passes it on to the store.
 */
#include "theme_mode_store.h"

#include "vantrel_core/platform/preferences_store.h"

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::System:
        break;
    }
    return QStringLiteral("system");
}

std::optional<ThemeMode> themeModeFromName(const QString& name)
{
    for (ThemeMode m : {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark}) {
        // Searching through themeModeName() keeps one table for both directions, so a new mode
        // must be added to this list too.
        if (themeModeName(m) == name)
            return m;
    }
    return std::nullopt;
}

ThemeModeStore::ThemeModeStore(std::shared_ptr<PreferencesStore> preferences) : preferences(std::move(preferences)) {}

ThemeMode ThemeModeStore::read() const
{
    if (preferences) {
        try {
            // Unknown stored text, such as "blue", gives System and does not fall through to the
            // memory copy.
            if (auto stored = preferences->getString(key))
                return themeModeFromName(*stored).value_or(ThemeMode::System);
        } catch (...) {
        }
    }
    // Reached without a preferences store, when nothing is stored, or when reading threw.
    return memory;
}

void ThemeModeStore::write(ThemeMode mode)
{
    memory = mode;
    if (!preferences)
        return;
    try {
        preferences->setString(key, themeModeName(mode));
    } catch (...) {
    }
}

ThemeModeController::ThemeModeController(std::shared_ptr<ThemeModeStore> store, QObject* parent)
    : QObject(parent), store(std::move(store)), m_mode(this->store->read())
{
}

void ThemeModeController::choose(ThemeMode mode)
{
    m_mode = mode;
    emit themeModeChanged();
    store->write(mode);
}
