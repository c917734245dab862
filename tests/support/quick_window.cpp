/*
 * Hosts QML in a real window and drives it with synthetic mouse and key input. load() builds the
 * window from QML text and adopt() takes a finished one; after either, lookups by object name
 * search both the object tree and the visual tree. Clicks and keys end in settle(), which lets
 * events, pop-up transitions and layout catch up, so that a test can check the result straight
 * away.
 */
#include "support/quick_window.h"

#include <QCoreApplication>
#include <QImage>
#include <QQmlComponent>

namespace {

// Pop-ups are object children (not visual children) of the item that declares
// them; their contents are visual children of the window's overlay.
void collectObjects(QQuickItem* item, const QString& name, QList<QObject*>& found)
{
    if (!item)
        return;
    // An item can be reached through its object parent as well as its visual parent, hence the
    // check for duplicates.
    if (item->objectName() == name && !found.contains(item))
        found.append(item);
    for (QObject* o : item->findChildren<QObject*>(name))
        if (!found.contains(o))
            found.append(o);
    const auto kids = item->childItems();
    for (QQuickItem* child : kids)
        collectObjects(child, name, found);
}

void collectPopups(QQuickItem* item, QList<QObject*>& found)
{
    if (!item)
        return;
    // Direct children are enough here, as the walk below visits each visual item and looks at its
    // own children in turn.
    for (QObject* o : item->children())
        if (o->inherits("QQuickPopup") && !found.contains(o))
            found.append(o);
    const auto kids = item->childItems();
    for (QQuickItem* child : kids)
        collectPopups(child, found);
}

} // namespace

QuickWindow::QuickWindow()
{
    // Touch moves reach the items at once rather than with the next frame.
    qputenv("QML_NO_TOUCH_COMPRESSION", "1");
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The module's qmldir names its plugin, which only the build tree holds
    // (build/qml, beside build/tests where the test binaries live).
    QString built = qEnvironmentVariable("QT_QML_OUTPUT_DIRECTORY");
    if (built.isEmpty())
        built = QCoreApplication::applicationDirPath() + QStringLiteral("/../qml");
    engine.addImportPath(built);
}

QuickWindow::~QuickWindow() { close(); }

bool QuickWindow::load(const QByteArray& body, QSize size, Frame frame)
{
    const QByteArray geometry = "width: " + QByteArray::number(size.width())
                                + "; height: " + QByteArray::number(size.height()) + "; visible: true\n";
    const QByteArray qml = frame == Frame::ApplicationWindow
                               ? "import QtQuick\nimport QtQuick.Controls.Material\nimport Vantrel.Pantrix\n"
                                 // Texts as written, as the app's root view shows them.
                                 "ApplicationWindow { font.capitalization: Font.MixedCase; "
                                     + geometry + body + "\n}"
                               : "import QtQuick\nimport Vantrel.Pantrix\nWindow { " + geometry + body + "\n}";
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/test/Test.qml")));
    if (!component.isReady()) {
        ADD_FAILURE() << component.errorString().toStdString();
        return false;
    }
    // The window belongs to this object from here on; close() or another load destroys it.
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    if (!window) {
        ADD_FAILURE() << "the QML made no window";
        return false;
    }
    window->requestActivate();
    return QTest::qWaitForWindowExposed(window.get());
}

bool QuickWindow::adopt(std::unique_ptr<QQuickWindow> made, QSize size)
{
    window = std::move(made);
    window->resize(size);
    window->show();
    window->requestActivate();
    return QTest::qWaitForWindowExposed(window.get());
}

void QuickWindow::close()
{
    if (!window)
        return;
    // Items the window dropped earlier are deleted later; they go before it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.reset();
    // Destroying the window can post further events and deletions, so several rounds follow.
    flushEvents(5);
}

QQuickItem* QuickWindow::rootItem() const
{
    if (!window)
        return nullptr;
    // Climbs to the topmost item, so that a walk down from it also covers what lies beside the
    // page content, such as the overlay with its pop-ups.
    QQuickItem* root = window->contentItem();
    while (root && root->parentItem())
        root = root->parentItem();
    return root;
}

QList<QObject*> QuickWindow::objects(const QString& name) const
{
    if (!window)
        return {};
    // Starts with the window's object descendants; the visual walk then adds items whose object
    // parent lies elsewhere.
    QList<QObject*> all = window->findChildren<QObject*>(name);
    collectObjects(rootItem(), name, all);
    return all;
}

QList<QQuickItem*> QuickWindow::items(const QString& name) const
{
    QList<QQuickItem*> found;
    for (QObject* o : objects(name))
        if (auto* i = qobject_cast<QQuickItem*>(o))
            found.append(i);
    return found;
}

QQuickItem* QuickWindow::visibleItem(const QString& name) const
{
    // Several items may share a name, as with repeated delegates or a page kept underneath. The
    // first visible one wins, and text(), enabled() and click() by name all act on it.
    const auto all = items(name);
    for (QQuickItem* i : all)
        if (i->isVisible())
            return i;
    return nullptr;
}

bool QuickWindow::shows(const QString& name) const
{
    if (visibleItem(name))
        return true;
    // A pop-up is no QQuickItem, so visibleItem() cannot find it; its own `visible` property is
    // asked instead.
    for (QObject* o : objects(name))
        if (!qobject_cast<QQuickItem*>(o) && o->property("visible").toBool())
            return true;
    return false;
}

QString QuickWindow::text(const QString& name) const
{
    QQuickItem* item = visibleItem(name);
    // Empty both when no such item is visible and when its text is empty; shows() tells the two
    // apart.
    return item ? item->property("text").toString() : QString();
}

bool QuickWindow::enabled(const QString& name) const
{
    QQuickItem* item = visibleItem(name);
    return item && item->isEnabled();
}

QQuickItem* QuickWindow::buttonWithText(const QString& label) const
{
    // Goes depth first and returns the first match, so of two visible buttons with the same label
    // the earlier in the tree is taken.
    std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* item) -> QQuickItem* {
        if (item->isVisible() && item->inherits("QQuickAbstractButton") && item->property("text").toString() == label)
            return item;
        const auto kids = item->childItems();
        for (QQuickItem* child : kids)
            if (QQuickItem* found = walk(child))
                return found;
        return nullptr;
    };
    QQuickItem* root = rootItem();
    return root ? walk(root) : nullptr;
}

QPoint QuickWindow::centre(QQuickItem* item) const
{
    return at(item, QPointF(item->width() / 2, item->height() / 2));
}

void QuickWindow::click(const QString& name, Qt::MouseButton button)
{
    QQuickItem* item = visibleItem(name);
    // A missing item fails the test and leaves this function only; the caller carries on with its
    // next statement.
    ASSERT_TRUE(item) << name.toStdString();
    click(item, button);
}

void QuickWindow::click(QQuickItem* item, Qt::MouseButton button)
{
    ASSERT_TRUE(item);
    clickAt(centre(item), button);
}

void QuickWindow::clickAt(QPoint p, Qt::MouseButton button)
{
    QTest::mouseClick(window.get(), button, {}, p);
    settle();
}

void QuickWindow::type(const QString& name, const QString& text, bool pressReturn)
{
    // The click is what gives the field focus for the keys. Text already in the field is not
    // cleared.
    click(name);
    typeText(text);
    if (pressReturn)
        key(Qt::Key_Return);
}

void QuickWindow::typeText(const QString& text)
{
    // Keys are sent as Latin-1 characters, so the text has to stay within that range: toLatin1()
    // gives 0 for anything else.
    for (QChar c : text)
        QTest::keyClick(window.get(), c.toLatin1());
    settle();
}

void QuickWindow::key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window.get(), key, modifiers);
    settle();
}

// Unlike clickAt(), the single mouse steps do not settle, so a test can look at a gesture half way
// and has to settle or wait by itself.
void QuickWindow::press(QPoint p, Qt::MouseButton button) { QTest::mousePress(window.get(), button, {}, p); }

void QuickWindow::moveTo(QPoint p) { QTest::mouseMove(window.get(), p); }

void QuickWindow::release(QPoint p, Qt::MouseButton button) { QTest::mouseRelease(window.get(), button, {}, p); }

bool QuickWindow::popupMoving() const
{
    QList<QObject*> popups;
    collectPopups(rootItem(), popups);
    // `opened` is true only once the enter transition is over, and `visible` stays true until the
    // exit transition ends, so the two differ exactly while a pop-up is moving.
    for (QObject* p : popups)
        if (p->property("visible").toBool() != p->property("opened").toBool())
            return true;
    return false;
}

void QuickWindow::settle()
{
    // Handling one event can post others, so one pass may not be enough; the fixed count keeps an
    // endless animation from holding the test here.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    if (!window)
        return;
    (void)QTest::qWaitFor([this] { return !popupMoving(); }, 2000);
    // Rendering a frame polishes every item, so layouts are up to date.
    window->grabWindow();
    QCoreApplication::processEvents();
}

bool QuickWindow::waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    // The result is that of the condition before settling. Settling follows even after a timeout,
    // so later checks see a finished layout.
    const bool met = QTest::qWaitFor(condition, timeoutMs);
    settle();
    return met;
}

void QuickWindow::flushEvents(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        // Asked for explicitly, because processEvents() leaves deferred deletions pending when no
        // event loop is running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

bool QuickWindow::saveImage(const QString& path)
{
    settle();
    // Gives false without a window as well as when the image cannot be written.
    return window && window->grabWindow().save(path);
}
