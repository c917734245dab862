// Views under test are drawn in the app's style whichever test loads QML first,
// and nothing warns that the style came too late.
#include "app_harness.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList* captured = nullptr;

void capture(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (captured)
        captured->append(message);
}

TEST(AppStyle, AViewLoadedBeforeTheAppKeepsTheAppsStyle)
{
    QStringList messages;
    captured = &messages;
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    {
        // A plain view that imports the controls, as a view test loads one.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls\nButton { text: \"Plain\" }",
                          QUrl(QStringLiteral("qrc:/test/Plain.qml")));
        std::unique_ptr<QObject> plain(component.create());
        ASSERT_TRUE(plain) << component.errorString().toStdString();
        // Then the app, twice: each start prepares the toolkit.
        for (int i = 0; i < 2; ++i) {
            AppHarness h;
            ASSERT_TRUE(h.view);
        }
    }
    qInstallMessageHandler(previous);
    captured = nullptr;
    EXPECT_EQ(QQuickStyle::name(), "Material");
    EXPECT_TRUE(messages.filter("QQuickStyle").isEmpty()) << messages.join('\n').toStdString();
}

} // namespace
