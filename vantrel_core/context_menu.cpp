/*
 * Builds a QML menu at run time and opens it for a right click, a long press or a direct call. All
 * three end in openAt, which lets listeners refresh the entries, closes a menu still open and has
 * showContextMenu make a new one. A watcher inside that menu waits for its closing, schedules its
 * deletion and passes a chosen value back, which the region emits as selected. A single timer,
 * started by a press and stopped by movement, release or a lost grab, recognises the long press.
 */
#include "vantrel_core/context_menu.h"

#include "vantrel_core/double_click.h"
#include "vantrel_core/platform/clock.h"

#include <QLineF>
#include <QMouseEvent>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTouchEvent>

namespace {

// The toolkit's pop-up menu, filled from a list of entries; it remembers the
// chosen value until it has closed.
const char* menuSource = R"(
import QtQuick
import QtQuick.Controls
Menu {
    id: menu
    property var entries: []
    property var chosen
    property bool hasChoice: false
    objectName: "context-menu"
    // Kept off the window's edges, as a menu at the pointer near one should be.
    margins: 8
    Instantiator {
        model: menu.entries
        delegate: MenuItem {
            required property var modelData
            text: modelData.text
            objectName: modelData.key || ""
            enabled: modelData.enabled !== false
            onTriggered: { menu.chosen = modelData.value; menu.hasChoice = true }
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }
}
)";

} // namespace

// Reports the choice once the menu has closed, then lets the menu go.
class MenuWatcher : public QObject {
    Q_OBJECT
public:
    MenuWatcher(QObject* menu, std::function<void(const QVariant&)> report, QQuickItem* focusBefore)
        : QObject(menu), menu(menu), report(std::move(report)), focusBefore(focusBefore)
    {
    }

public slots:
    void closed()
    {
        // A separate flag tells a choice from a dismissal, since a chosen entry may carry an empty
        // value and must still be reported.
        const bool chosen = menu->property("hasChoice").toBool();
        const QVariant value = menu->property("chosen");
        menu->deleteLater();
        // Closed without a choice, the keyboard focus goes back where it was
        // when the menu opened (a row whose menu key opened it).
        if (!chosen && focusBefore && focusBefore->isVisible())
            focusBefore->forceActiveFocus(Qt::PopupFocusReason);
        if (chosen && report)
            report(value);
    }

private:
    QObject* menu;
    std::function<void(const QVariant&)> report;
    QPointer<QQuickItem> focusBefore;
};

QObject* showContextMenu(QQuickItem* context, QPointF scenePosition, const QList<ContextMenuEntry>& entries,
                         std::function<void(const QVariant&)> onSelected)
{
    QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
    QQuickWindow* window = context ? context->window() : nullptr;
    if (!engine || !window)
        return nullptr;
    QQmlComponent component(engine);
    component.setData(menuSource, QUrl());
    QVariantList list;
    for (const auto& entry : entries)
        list.append(QVariantMap{{"text", entry.text}, {"value", entry.value}, {"key", entry.key}, {"enabled", entry.enabled}});
    QObject* menu = component.createWithInitialProperties(
        {{"entries", list}, {"parent", QVariant::fromValue(window->contentItem())}});
    if (!menu)
        return nullptr;
    // C++ ownership keeps the JavaScript garbage collector from destroying the menu. The QObject
    // parent set next deletes it with the window's content, while the "parent" property above only
    // places it visually.
    QQmlEngine::setObjectOwnership(menu, QQmlEngine::CppOwnership);
    menu->setParent(window->contentItem());
    // Anchored at the position: the menu's corner sits on the 1 x 1 rectangle there.
    menu->setProperty("x", scenePosition.x());
    menu->setProperty("y", scenePosition.y());
    // Made before the menu opens, because opening can move the focus that is to be restored later.
    auto* watcher = new MenuWatcher(menu, std::move(onSelected), window->activeFocusItem());
    QObject::connect(menu, SIGNAL(closed()), watcher, SLOT(closed()));
    QMetaObject::invokeMethod(menu, "open");
    return menu;
}

ContextMenuRegion::ContextMenuRegion(QQuickItem* parent)
    : QQuickItem(parent), longPress(systemPointerClock().createTimer())
{
    setFiltersChildMouseEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
    setAcceptTouchEvents(true);
}

// The menu belongs to the window's content and would stay open without its region, so it is
// deleted here. The timer stops first because its callback uses this object.
ContextMenuRegion::~ContextMenuRegion()
{
    longPress->stop();
    if (openMenu)
        delete openMenu.data();
}

void ContextMenuRegion::setClock(Clock& clock)
{
    longPress->stop();
    longPress = clock.createTimer();
}

void ContextMenuRegion::openAt(QPointF scenePosition)
{
    // A right click during a hold would otherwise be followed by a second menu when the hold's
    // time runs out.
    cancelLongPress();
    emit aboutToOpen();
    QList<ContextMenuEntry> entries;
    for (const QVariant& v : std::as_const(entryList)) {
        const QVariantMap m = v.toMap();
        entries.append({m.value("text").toString(), m.value("value"), m.value("key").toString(),
                        m.value("enabled", true).toBool()});
    }
    if (openMenu)
        QMetaObject::invokeMethod(openMenu, "close");
    // An earlier menu that is still closing is no longer held by openMenu, so the destructor can't
    // delete it; the guarded pointer covers a report that comes after the region is gone.
    QPointer<ContextMenuRegion> self(this);
    openMenu = showContextMenu(this, scenePosition, entries, [self](const QVariant& value) {
        if (self)
            emit self->selected(value);
    });
    emit menuChanged();
}

// The callback reads pressPosition only when it fires, 500 ms later, and moves don't change it, so
// the menu opens where the press began.
void ContextMenuRegion::pressed(QPointF scenePosition)
{
    pressPosition = scenePosition;
    longPress->start(std::chrono::milliseconds(longPressMs), [this] { openAt(pressPosition); });
}

// Distance counts from the press, not from the last move: 12 right and 12 down is about 17 and
// keeps the hold, 13 and 13 is about 18.4 and ends it.
void ContextMenuRegion::moved(QPointF scenePosition)
{
    if (longPress->isActive() && QLineF(pressPosition, scenePosition).length() > longPressSlop)
        cancelLongPress();
}

void ContextMenuRegion::cancelLongPress() { longPress->stop(); }

bool ContextMenuRegion::childMouseEventFilter(QQuickItem*, QEvent* event)
{
    // Secondary clicks open the menu wherever they land; children keep the event.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::RightButton)
            openAt(e->scenePosition());
    }
    return false;
}

void ContextMenuRegion::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        pressed(event->scenePosition());
    event->accept();
}

void ContextMenuRegion::mouseMoveEvent(QMouseEvent* event) { moved(event->scenePosition()); }

void ContextMenuRegion::mouseReleaseEvent(QMouseEvent* event)
{
    cancelLongPress();
    if (event->button() == Qt::RightButton)
        openAt(event->scenePosition());
}

// When another item takes the grab, no release arrives here, and a hold left running would still
// open the menu.
void ContextMenuRegion::mouseUngrabEvent() { cancelLongPress(); }

void ContextMenuRegion::touchEvent(QTouchEvent* event)
{
    if (event->points().isEmpty())
        return;
    // The first point alone drives the hold; ended and cancelled touches both reach the default
    // branch, which stops the timer.
    const auto& point = event->points().first();
    switch (event->type()) {
    case QEvent::TouchBegin:
        pressed(point.scenePosition());
        break;
    case QEvent::TouchUpdate:
        moved(point.scenePosition());
        break;
    default:
        cancelLongPress();
        break;
    }
    event->accept();
}

#include "context_menu.moc"
