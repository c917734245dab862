#include "vantrel_core/platform/file_preferences_store.h"

#include "store_test_util.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A writer process is killed at arbitrary moments, mostly while a save is
// under way. Afterwards the file must open, hold a consistent state, and hold
// every write the writer had been told was stored.
TEST(FilePreferencesStoreCrash, KilledWriterLosesNothingItWasToldWasStored)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    int lastReported = 0;
    for (int round = 0; round < 6; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(PANTRIX_PREFS_WRITER), {path});
        ASSERT_TRUE(writer.waitForStarted());
        const int stopAfter = 2 + round % 3;
        int seen = 0;
        while (seen < stopAfter) {
            if (!writer.canReadLine()) {
                ASSERT_TRUE(writer.waitForReadyRead(10000)) << "writer stopped";
            }
            while (writer.canReadLine()) {
                const auto line = QString::fromLatin1(writer.readLine()).trimmed();
                ASSERT_TRUE(line.startsWith(QStringLiteral("stored "))) << line.toStdString();
                lastReported = line.mid(7).toInt();
                ++seen;
            }
        }
        writer.kill();
        writer.waitForFinished();
        // Lines written before the kill may still sit in the pipe.
        while (writer.canReadLine())
            lastReported = QString::fromLatin1(writer.readLine()).trimmed().mid(7).toInt();

        FilePreferencesStore store(path);
        ASSERT_TRUE(waitFor(store.open()));
        const auto counter = store.getString(QStringLiteral("counter"));
        ASSERT_TRUE(counter) << "round " << round;
        EXPECT_GE(counter->toInt(), lastReported);
        // Each write is saved on its own: the bulk value of the next round may
        // already be stored, but never a torn or older one.
        const auto bulk = store.getString(QStringLiteral("bulk"));
        EXPECT_TRUE(bulk == bulkFor(counter->toInt()) || bulk == bulkFor(counter->toInt() + 1));
        EXPECT_FALSE(QFile::exists(path + QStringLiteral(".damaged")));
    }
}
