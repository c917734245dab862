#pragma once

#include <QProcess>
#include <QStringList>

#include <functional>

/// The command-line client as a child process; its stdout is collected line by line.
class CliProcess {
public:
    CliProcess(const QStringList& arguments, const QProcessEnvironment& environment);
    /// Kills the process if it still runs.
    ~CliProcess();

    /// Runs the event loop until `done` holds for the lines so far or the process
    /// has ended; false when neither happened within the limit.
    bool waitUntil(const std::function<bool(const QStringList&)>& done, int timeoutMs = 30000);
    /// Waits for the end; false when it did not end within the limit.
    bool waitForExit(int timeoutMs = 30000);
    /// SIGKILL, then waits until the process is gone.
    void killNow();

    bool running() const { return m_process.state() != QProcess::NotRunning; }
    const QStringList& lines() const { return m_lines; }
    /// The first line starting with `prefix` + " ", without the prefix; empty when none.
    QString lineAfter(const QString& prefix) const;
    int exitCode() const { return m_process.exitCode(); }
    QString errors() const { return QString::fromUtf8(m_errors); }

private:
    void readLines();

    QProcess m_process;
    QStringList m_lines;
    QByteArray m_partial;
    QByteArray m_errors;
};
