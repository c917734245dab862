#include "support/test_storage.h"
#include "vantrel_pantrix/main.h"

#include <QGuiApplication>
#include <cstdio>
#include <gtest/gtest.h>

// One application object for the whole binary; views load offscreen.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    ::testing::InitGoogleTest(&argc, argv);
    if (TestStorage::postgresMissing()) {
        std::fprintf(stderr, "%s\n", TestStorage::missingMessage());
        return 1;
    }
    QGuiApplication app(argc, argv);
    // The app's style, before any test loads a view: a view loaded first would
    // fix the toolkit's default style for the whole run.
    initialiseToolkit();
    return RUN_ALL_TESTS();
}
