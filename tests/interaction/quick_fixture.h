#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

/// Loads a QML window that imports the app's module, offscreen, and finds its items.
class QuickFixture : public ::testing::Test {
protected:
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

    QuickFixture()
    {
        // Touch moves reach the items at once rather than with the next frame.
        qputenv("QML_NO_TOUCH_COMPRESSION", "1");
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The module's qmldir names its plugin, which only the build tree holds
        // (build/qml, beside build/tests where this binary lives).
        QString built = qEnvironmentVariable("QT_QML_OUTPUT_DIRECTORY");
        if (built.isEmpty())
            built = QCoreApplication::applicationDirPath() + QStringLiteral("/../qml");
        engine.addImportPath(built);
    }

    /// `body` is the content of a 400 x 600 window.
    void load(const QByteArray& body)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Vantrel.Pantrix\nWindow { width: 400; height: 600; visible: true\n"
                              + body + "\n}",
                          QUrl(QStringLiteral("qrc:/test/Test.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->requestActivate();
    }

    /// Finds an item by object name among the visual items (delegates included).
    template <class T = QQuickItem>
    T* item(const char* name)
    {
        if (!window)
            throw std::runtime_error("no window");
        T* found = qobject_cast<T*>(findItem(window->contentItem(), QString::fromLatin1(name)));
        if (!found)
            found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    static QQuickItem* findItem(QQuickItem* root, const QString& name)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == name)
            return root;
        const auto kids = root->childItems();
        for (QQuickItem* child : kids)
            if (QQuickItem* found = findItem(child, name))
                return found;
        return nullptr;
    }

    /// Lets pending polish and layout run: rendering a frame polishes every item.
    void settle()
    {
        QCoreApplication::processEvents();
        if (window)
            window->grabWindow();
    }

    QPoint at(QQuickItem* item, QPointF local) const { return item->mapToScene(local).toPoint(); }

    void press(QPoint p) { QTest::mousePress(window.get(), Qt::LeftButton, {}, p); }
    void moveTo(QPoint p) { QTest::mouseMove(window.get(), p); }
    void release(QPoint p) { QTest::mouseRelease(window.get(), Qt::LeftButton, {}, p); }
};
