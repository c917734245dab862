/*
 * Runs a private X server as a child process and reaches its windows through short-lived helper
 * programs. The constructor waits for the display number, which run() then puts into each helper's
 * environment; the window methods build on run() and turn its text or exit code into values.
 * Failures come back as empty values, -1 or false rather than exceptions, so callers check error()
 * first and then each result.
 */
#include "x_session.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QThread>

// Blocks until the display is known or the start has failed. On failure the display stays empty
// and the reason is kept for error().
XSession::XSession() : m_scratch(std::make_unique<QTemporaryDir>())
{
    // -displayfd: the server takes the first free display and writes its number.
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp")});
    if (!m_server.waitForStarted(10000)) {
        m_error = QStringLiteral("Xvfb could not start: ") + m_server.errorString();
        return;
    }
    QDeadlineTimer deadline(20000);
    // Waits for a whole line, since a number read halfway would name another display. A server
    // that exits early ends the wait at once instead of using up the 20 seconds.
    while (!m_server.canReadLine() && !deadline.hasExpired() && m_server.state() == QProcess::Running)
        m_server.waitForReadyRead(200);
    const QString number = QString::fromUtf8(m_server.readLine()).trimmed();
    if (number.isEmpty()) {
        m_error = QStringLiteral("Xvfb gave no display: ") + QString::fromUtf8(m_server.readAllStandardError());
        return;
    }
    // A line of "99" becomes the display ":99".
    m_display = QStringLiteral(":") + number;
}

XSession::~XSession()
{
    // Asks the server to end first, so that it can remove its lock and socket, and kills it only
    // after five seconds. The last wait collects a killed process before the QProcess member is
    // destroyed.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }
}

// Blocks until the helper ends. One that cannot start or runs past the timeout leaves the default
// result: exit code -1 and no output.
XSession::Result XSession::run(const QString& program, const QStringList& args, int timeoutMs) const
{
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    Result r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

std::optional<QString> XSession::waitForWindow(const QString& title, int timeoutMs) const
{
    // Windows with the title that are mapped (the toolkit also makes hidden helper windows).
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // The search takes a regular expression, so the title is escaped and anchored at both
        // ends; otherwise a longer title containing it would match too.
        const auto found = run(QStringLiteral("xdotool"),
                               {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                QStringLiteral("^") + QRegularExpression::escape(title) + QStringLiteral("$")},
                               5000);
        // Ids come one per line and the first is taken; value(0) gives an empty string when
        // nothing was found.
        const QString first = found.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).trimmed();
        if (found.exitCode == 0 && !first.isEmpty())
            return first;
        QThread::msleep(100);
    }
    return std::nullopt;
}

QString XSession::windowName(const QString& id) const
{
    return run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}).out.trimmed();
}

QRect XSession::windowFrame(const QString& id) const
{
    // "WINDOW=..\nX=..\nY=..\nWIDTH=..\nHEIGHT=..\nSCREEN=.."
    const auto out = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}).out;
    // Collects the lines by name, so "X=40" is stored as 40 under "X" and their order does not
    // matter. A name that is absent reads as 0, which makes a failed query an empty rectangle at
    // the origin.
    QHash<QString, int> v;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const auto parts = line.split(QLatin1Char('='));
        if (parts.size() == 2)
            v.insert(parts[0], parts[1].toInt());
    }
    return QRect(v.value(QStringLiteral("X")), v.value(QStringLiteral("Y")), v.value(QStringLiteral("WIDTH")),
                 v.value(QStringLiteral("HEIGHT")));
}

QImage XSession::grab(const QString& id) const
{
    // The number grows across all sessions in the process, so each grab has a file name of its own
    // and an older picture is not read again.
    static int n = 0;
    const QString file = m_scratch->filePath(QStringLiteral("grab-%1.png").arg(++n));
    if (run(QStringLiteral("import"), {QStringLiteral("-display"), m_display, QStringLiteral("-window"), id, file})
            .exitCode != 0)
        return {};
    // A file that cannot be loaded gives a null image, the same answer as a failed grab.
    return QImage(file);
}

bool XSession::key(const QString& id, const QString& keys) const
{
    // Real key events (XTEST) to the focused window: the toolkit ignores keys
    // sent to a window by other programs.
    return run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id}).exitCode == 0 &&
           run(QStringLiteral("xdotool"), {QStringLiteral("key"), keys}).exitCode == 0;
}

QProcessEnvironment freshHome(const QString& home, const QString& display)
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    for (const auto& [name, sub] : {std::pair{"XDG_CONFIG_HOME", ".config"}, std::pair{"XDG_DATA_HOME", ".local/share"},
                                    std::pair{"XDG_STATE_HOME", ".local/state"}, std::pair{"XDG_CACHE_HOME", ".cache"},
                                    std::pair{"XDG_RUNTIME_DIR", "run"}}) {
        const QString path = home + QLatin1Char('/') + QLatin1String(sub);
        QDir().mkpath(path);
        // The runtime folder must be open to its owner alone, while mkpath follows the process's
        // umask; the other folders get the same permissions.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QLatin1String(name), path);
    }
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // An inherited value must not lead the program to preferences outside the fresh home.
    env.remove(QStringLiteral("PANTRIX_PREFERENCES_FILE"));
    env.insert(QStringLiteral("DISPLAY"), display);
    // Forces the X11 platform even when the tests are started from a Wayland session; Qt Quick
    // then draws in software, without a GPU.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    return env;
}
