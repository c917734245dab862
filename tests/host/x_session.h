#pragma once

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

/// A private X server (Xvfb on a display it picks itself) for starting real
/// programs, with xdotool and ImageMagick's import to find, drive and picture
/// their windows. Stops the server when it goes.
class XSession {
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    /// Whether the server runs ("" when it does, else why not).
    QString error() const { return m_error; }
    QString display() const { return m_display; }

    /// The result of a helper program run on this display.
    struct Result {
        int exitCode = -1;
        QString out;
    };
    Result run(const QString& program, const QStringList& args, int timeoutMs = 30000) const;

    /// The id of the visible window with exactly that title, waiting for it up to the timeout.
    std::optional<QString> waitForWindow(const QString& title, int timeoutMs = 30000) const;
    QString windowName(const QString& id) const;
    /// The window's frame on the screen (x, y from the root window).
    QRect windowFrame(const QString& id) const;
    /// A picture of the window as it is drawn now.
    QImage grab(const QString& id) const;
    /// Presses keys ("ctrl+w") in the window.
    bool key(const QString& id, const QString& keys) const;

private:
    QProcess m_server;
    QString m_display;
    QString m_error;
    std::unique_ptr<QTemporaryDir> m_scratch;
};

/// A fresh home for one program: HOME and every XDG folder in a new temporary
/// folder, no session bus (so no keychain), the given display.
QProcessEnvironment freshHome(const QString& home, const QString& display);
