// Every test of this binary fails on a warning from QML (binding loops,
// reference errors, values that cannot be assigned): the screen's views are
// expected to load and run without any.
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

QtMessageHandler previous = nullptr;

bool fromQml(const QMessageLogContext& context, const QString& message)
{
    const QString file = QString::fromUtf8(context.file ? context.file : "");
    return file.endsWith(QLatin1String(".qml")) || message.contains(QLatin1String(".qml:"));
}

void failOnQmlWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && fromQml(context, message)
        && ::testing::UnitTest::GetInstance()->current_test_info())
        ADD_FAILURE() << "QML warning: " << message.toStdString();
    if (previous)
        previous(type, context, message);
}

class QmlWarningsFail : public ::testing::Environment {
public:
    void SetUp() override { previous = qInstallMessageHandler(failOnQmlWarning); }
    void TearDown() override { qInstallMessageHandler(previous); }
};

[[maybe_unused]] const auto* installed = ::testing::AddGlobalTestEnvironment(new QmlWarningsFail);

} // namespace
