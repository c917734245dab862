/*
 * Drives a child process through Qt's event loop and gathers what it writes. The output handlers
 * fill m_lines and m_errors, and waitUntil tests its condition whenever more output arrives. The
 * calls that wait for the end read the pipe once more, so lines written just before it still
 * count.
 */
#include "cli_process.h"

#include <QEventLoop>
#include <QTimer>

CliProcess::CliProcess(const QStringList& arguments, const QProcessEnvironment& environment)
{
    m_process.setProcessEnvironment(environment);
    // Connected before the start and before the handler waitUntil adds. Qt calls slots in the
    // order of their connection, so the check there already sees the new lines.
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] { readLines(); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                     [this] { m_errors += m_process.readAllStandardError(); });
    m_process.start(QStringLiteral(PANTRIX_CLI), arguments);
    m_process.waitForStarted();
}

CliProcess::~CliProcess()
{
    if (running())
        killNow();
}

void CliProcess::readLines()
{
    // Bytes after the last line break wait here for the next read, so a line or a UTF-8 character
    // split between two reads comes out whole. A line cut off by a kill never reaches m_lines.
    m_partial += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_partial.left(end)));
        m_partial.remove(0, end + 1);
    }
}

bool CliProcess::waitUntil(const std::function<bool(const QStringList&)>& done, int timeoutMs)
{
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    const auto check = [&] {
        if (done(m_lines) || !running())
            loop.quit();
    };
    const auto onOutput = QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, check);
    const auto onEnd = QObject::connect(&m_process, &QProcess::finished, &loop, [&] {
        readLines();
        loop.quit();
    });
    limit.start(timeoutMs);
    // Tested before the loop runs: a process that has already ended sends no more signals, and the
    // wait would last until the limit.
    if (!done(m_lines) && running())
        loop.exec();
    QObject::disconnect(onOutput);
    QObject::disconnect(onEnd);
    return !timedOut;
}

bool CliProcess::waitForExit(int timeoutMs)
{
    waitUntil([](const QStringList&) { return false; }, timeoutMs);
    readLines();
    return !running();
}

void CliProcess::killNow()
{
    m_process.kill(); // SIGKILL
    m_process.waitForFinished(10000);
    readLines();
}

QString CliProcess::lineAfter(const QString& prefix) const
{
    const QString start = prefix + u' ';
    for (const auto& line : m_lines) {
        if (line.startsWith(start))
            return line.mid(start.size());
    }
    return {};
}
