#pragma once

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

/// Loads a window of QML that imports the app's module, offscreen, finds its
/// items by object name and clicks and types into them with real events.
class QuickWindow {
public:
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

    QuickWindow()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The module's qmldir names its plugin, which only the build tree holds
        // (build/qml, beside build/tests where the test binaries live).
        QString built = qEnvironmentVariable("QT_QML_OUTPUT_DIRECTORY");
        if (built.isEmpty())
            built = QCoreApplication::applicationDirPath() + QStringLiteral("/../qml");
        engine.addImportPath(built);
    }

    /// `body` is the content of a window of the given size.
    bool load(const QByteArray& body, int width = 480, int height = 720)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Controls.Material\nimport Vantrel.Pantrix\n"
                          "ApplicationWindow { width: "
                              + QByteArray::number(width) + "; height: " + QByteArray::number(height)
                              + "; visible: true\n" + body + "\n}",
                          QUrl(QStringLiteral("qrc:/test/Test.qml")));
        if (!component.isReady()) {
            ADD_FAILURE() << component.errorString().toStdString();
            return false;
        }
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!window)
            return false;
        window->requestActivate();
        return QTest::qWaitForWindowExposed(window.get());
    }

    /// The object of that name (a visual item or any other object of the window).
    template <class T = QQuickItem>
    T* find(const QString& name) const
    {
        for (QObject* o : objects(name))
            if (T* found = qobject_cast<T*>(o))
                return found;
        return nullptr;
    }

    /// Every item of that name: object children of the window and the visual
    /// tree from its root (delegates and popups included).
    QList<QQuickItem*> items(const QString& name) const
    {
        QList<QQuickItem*> found = window->findChildren<QQuickItem*>(name);
        QQuickItem* root = window->contentItem();
        while (root && root->parentItem())
            root = root->parentItem();
        collect(root, name, found);
        return found;
    }

    /// The visible item of that name, or null.
    QQuickItem* visibleItem(const QString& name) const
    {
        const auto all = items(name);
        for (QQuickItem* i : all)
            if (i->isVisible())
                return i;
        return nullptr;
    }

    /// Whether an item or pop-up of that name is visible.
    bool shows(const QString& name) const
    {
        if (visibleItem(name))
            return true;
        for (QObject* o : objects(name))
            if (!qobject_cast<QQuickItem*>(o) && o->property("visible").toBool())
                return true;
        return false;
    }

    /// Every object of that name among the window's and its content's descendants (pop-ups included).
    QList<QObject*> objects(const QString& name) const
    {
        QList<QObject*> all = window->findChildren<QObject*>(name);
        QQuickItem* root = window->contentItem();
        while (root && root->parentItem())
            root = root->parentItem();
        collectObjects(root, name, all);
        return all;
    }

    // Pop-ups are object children (not visual children) of the item that declares them.
    static void collectObjects(QQuickItem* item, const QString& name, QList<QObject*>& found)
    {
        if (!item)
            return;
        for (QObject* o : item->findChildren<QObject*>(name))
            if (!found.contains(o))
                found.append(o);
        const auto kids = item->childItems();
        for (QQuickItem* child : kids)
            collectObjects(child, name, found);
    }

    /// Runs pending events and renders a frame, so that bindings and layouts
    /// settle; waits for pop-ups to finish opening or closing.
    void settle()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        if (!window)
            return;
        (void)QTest::qWaitFor([this] { return !popupMoving(); }, 2000);
        window->grabWindow();
        QCoreApplication::processEvents();
    }

    /// Some pop-up is still in its opening or closing transition.
    bool popupMoving() const
    {
        QList<QObject*> popups;
        QQuickItem* root = window->contentItem();
        while (root && root->parentItem())
            root = root->parentItem();
        collectPopups(root, popups);
        for (QObject* p : popups)
            if (p->property("visible").toBool() != p->property("opened").toBool())
                return true;
        return false;
    }

    static void collectPopups(QQuickItem* item, QList<QObject*>& found)
    {
        if (!item)
            return;
        for (QObject* o : item->children())
            if (o->inherits("QQuickPopup") && !found.contains(o))
                found.append(o);
        const auto kids = item->childItems();
        for (QQuickItem* child : kids)
            collectPopups(child, found);
    }

    /// Runs the event loop until the condition holds (for real network answers).
    template <class F>
    bool waitFor(F condition, int timeoutMs = 10000)
    {
        const bool met = QTest::qWaitFor(condition, timeoutMs);
        settle();
        return met;
    }

    QPoint centre(QQuickItem* item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }

    /// A left click in the middle of the visible item of that name.
    void click(const QString& name, Qt::MouseButton button = Qt::LeftButton)
    {
        QQuickItem* item = visibleItem(name);
        ASSERT_TRUE(item) << name.toStdString();
        QTest::mouseClick(window.get(), button, {}, centre(item));
        settle();
    }

    void clickAt(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(window.get(), button, {}, p);
        settle();
    }

    /// Clicks into a text field, types the text and optionally presses Return.
    void type(const QString& name, const QString& text, bool pressReturn = false)
    {
        click(name);
        for (QChar c : text)
            QTest::keyClick(window.get(), c.toLatin1());
        if (pressReturn)
            QTest::keyClick(window.get(), Qt::Key_Return);
        settle();
    }

    static void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found)
    {
        if (!item)
            return;
        if (item->objectName() == name && !found.contains(item))
            found.append(item);
        const auto kids = item->childItems();
        for (QQuickItem* child : kids)
            collect(child, name, found);
    }

    QString text(const QString& name) const
    {
        QQuickItem* item = visibleItem(name);
        return item ? item->property("text").toString() : QString();
    }

    bool enabled(const QString& name) const
    {
        QQuickItem* item = visibleItem(name);
        return item && item->isEnabled();
    }
};
