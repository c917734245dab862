// Writes preferences in a loop, printing "stored <n>" after each write has
// completed, until it is killed. Usage: pantrix_prefs_writer <file>
#include "vantrel_core/platform/file_preferences_store.h"

#include "store_test_util.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    FilePreferencesStore store(QString::fromLocal8Bit(argv[1]));
    waitFor(store.open());
    int start = store.getString(QStringLiteral("counter")).value_or(QStringLiteral("0")).toInt();
    for (int n = start + 1;; ++n) {
        store.setString(QStringLiteral("bulk"), bulkFor(n));
        const auto stored = store.setString(QStringLiteral("counter"), QString::number(n));
        if (!resultOf(stored))
            return 1;
        std::printf("stored %d\n", n);
        std::fflush(stdout);
    }
}
