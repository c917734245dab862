#pragma once

#include <QString>

#include <any>
#include <functional>
#include <map>
#include <memory>

/// Plug-ins by name: the host registers the native halves (keychain, package
/// information, preferences), the app its own halves, and the app reaches
/// them by name.
class PluginRegistry {
public:
    static inline const QString secureStorage = QStringLiteral("secure_storage");
    static inline const QString packageInfo = QStringLiteral("package_info");
    static inline const QString preferences = QStringLiteral("preferences");
    static inline const QString path = QStringLiteral("path");
    static inline const QString appPreferences = QStringLiteral("preferences.app");

    /// Runs `create` and registers its result under the name. A failure (an
    /// exception, nothing made, or the name already taken) is printed on the
    /// console and gives false; the caller goes on.
    template <class T>
    bool registerPlugin(const QString& name, const std::function<std::shared_ptr<T>()>& create)
    {
        try {
            if (m_plugins.count(name))
                return reportFailure(name, QStringLiteral("already registered"));
            std::shared_ptr<T> plugin = create();
            if (!plugin)
                return reportFailure(name, QStringLiteral("nothing was made"));
            m_plugins.emplace(name, std::move(plugin));
            return true;
        } catch (const std::exception& e) {
            return reportFailure(name, QString::fromUtf8(e.what()));
        } catch (...) {
            return reportFailure(name, QStringLiteral("unknown error"));
        }
    }

    /// The plug-in registered under the name as a T, or nothing.
    template <class T>
    std::shared_ptr<T> get(const QString& name) const
    {
        auto it = m_plugins.find(name);
        if (it == m_plugins.end())
            return nullptr;
        const auto* p = std::any_cast<std::shared_ptr<T>>(&it->second);
        return p ? *p : nullptr;
    }

    bool contains(const QString& name) const { return m_plugins.count(name) > 0; }

private:
    static bool reportFailure(const QString& name, const QString& why);

    std::map<QString, std::any> m_plugins;
};
