#pragma once

#include <QPoint>
#include <QRectF>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

/// A window of the app's QML, offscreen: loads a piece of QML that imports the
/// app's module (or takes a window made elsewhere, such as the root view),
/// finds its items by object name (their keys), and drives them with real
/// mouse and key events.
///
/// Lookups see the whole window: visual items, delegates, pop-ups and their
/// contents. Every input helper lets the window settle afterwards.
class QuickWindow {
public:
    /// The outermost element `load` wraps the body in.
    enum class Frame {
        ApplicationWindow, ///< with QtQuick.Controls.Material imported
        Window,            ///< a plain window, nothing but QtQuick
    };

    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;

    QuickWindow();
    ~QuickWindow();
    QuickWindow(const QuickWindow&) = delete;
    QuickWindow& operator=(const QuickWindow&) = delete;

    /// Shows `body` as the content of a window of the given size and waits until
    /// it is exposed. A QML error fails the test and gives false.
    bool load(const QByteArray& body, QSize size = {480, 720}, Frame frame = Frame::ApplicationWindow);
    /// Takes over a window made elsewhere, shows it at the size and waits until it is exposed.
    bool adopt(std::unique_ptr<QQuickWindow> made, QSize size);
    /// Destroys the window and lets what its items started finish.
    void close();

    // Finding items -------------------------------------------------------

    /// The first object of that name that is a T (a visual item or any object of the window).
    template <class T = QQuickItem>
    T* find(const QString& name) const
    {
        for (QObject* o : objects(name))
            if (T* found = qobject_cast<T*>(o))
                return found;
        return nullptr;
    }
    /// As `find`, and the test fails when there is none.
    template <class T = QQuickItem>
    T* item(const QString& name) const
    {
        T* found = find<T>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    /// Every item of that name (delegates and pop-up contents included).
    QList<QQuickItem*> items(const QString& name) const;
    /// Every object of that name: items, and objects such as pop-ups and models.
    QList<QObject*> objects(const QString& name) const;
    /// The visible item of that name, or null.
    QQuickItem* visibleItem(const QString& name) const;
    /// Whether a visible item or an open pop-up has that name.
    bool shows(const QString& name) const;
    /// The `text` of the visible item of that name (empty when none).
    QString text(const QString& name) const;
    /// Whether the visible item of that name is enabled.
    bool enabled(const QString& name) const;
    /// The visible button whose text is `label`, or null.
    QQuickItem* buttonWithText(const QString& label) const;

    // Input ----------------------------------------------------------------

    QPoint centre(QQuickItem* item) const;
    /// The item's bounds in window coordinates.
    static QRectF sceneRect(const QQuickItem* item)
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }
    QPoint at(QQuickItem* item, QPointF local) const { return item->mapToScene(local).toPoint(); }
    /// A click in the middle of the visible item of that name (fails the test when there is none).
    void click(const QString& name, Qt::MouseButton button = Qt::LeftButton);
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton);
    void clickAt(QPoint p, Qt::MouseButton button = Qt::LeftButton);
    /// Clicks into the field of that name, types the text and optionally presses Return.
    void type(const QString& name, const QString& text, bool pressReturn = false);
    /// Types into whatever has the keyboard focus.
    void typeText(const QString& text);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    // Raw presses and moves, for gestures; these do not settle.
    void press(QPoint p, Qt::MouseButton button = Qt::LeftButton);
    void moveTo(QPoint p);
    void release(QPoint p, Qt::MouseButton button = Qt::LeftButton);

    // The event loop ---------------------------------------------------------

    /// Runs pending events and renders a frame so that bindings and layouts
    /// settle; waits for pop-ups to finish opening or closing.
    void settle();
    /// Runs the event loop until the condition holds (real network answers), then settles.
    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);
    /// Delivers every queued event and deferred deletion: completions still
    /// queued when the application ends cannot be delivered and block its exit.
    static void flushEvents(int rounds = 10);

    /// Renders the window and writes it as a PNG file.
    bool saveImage(const QString& path);

private:
    QQuickItem* rootItem() const;
    bool popupMoving() const;
};
