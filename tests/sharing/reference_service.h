#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

/// The reference list service on a free loopback port, with a fresh database.
class ReferenceService {
public:
    /// Starts the service; `baseUrl` is empty when it could not start.
    explicit ReferenceService(const QString& binary)
    {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(binary, {"--listen", "127.0.0.1:0", "--db", dir.filePath("lists.db"), "--fast-password-hashing"});
        if (!process.waitForStarted())
            return;
        const QRegularExpression listening(QStringLiteral("listening on (\\S+)"));
        while (baseUrl.isEmpty()) {
            if (!process.canReadLine() && !process.waitForReadyRead(10000))
                return;
            const auto match = listening.match(QString::fromUtf8(process.readLine()));
            if (match.hasMatch())
                baseUrl = match.captured(1);
        }
    }
    ~ReferenceService()
    {
        process.kill();
        process.waitForFinished();
    }

    QString baseUrl;

private:
    QTemporaryDir dir;
    QProcess process;
};
