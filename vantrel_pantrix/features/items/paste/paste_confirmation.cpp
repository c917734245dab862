/*
 * Turns pasted or dropped text into a list of rows that the user ticks before anything is added.
 * Text is parsed into lines, planned against the current screen's list and shown as a model;
 * confirming sends the ticked rows to the sync engine, closes the model and offers an undo.
 * Counts, labels and the confirm condition are worked out from the rows on each call, so every
 * change to the rows is followed by stateChanged. A screen with a loaded engine must be set before
 * text is accepted.
 */
#include "vantrel_pantrix/features/items/paste/paste_confirmation.h"

#include "vantrel_pantrix/features/items/screen/list_screen.h"
#include "vantrel_pantrix/features/offline/offline_sync.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QStringDecoder>

PasteConfirmation::PasteConfirmation(QObject* parent) : QAbstractListModel(parent) {}

void PasteConfirmation::setScreen(ListScreenState* screen)
{
    if (screenState == screen)
        return;
    screenState = screen;
    emit screenChanged();
}

int PasteConfirmation::includedCount() const
{
    return int(std::count_if(rows.begin(), rows.end(), [](const PasteRow& r) { return r.included; }));
}

// How many more unchecked items the list can take. It is 0 without an engine, and also when the
// list already holds more than the maximum.
int PasteConfirmation::room() const
{
    OfflineSync* engine = screenState ? screenState->sync() : nullptr;
    if (!engine)
        return 0;
    return std::max(0, OfflineSync::maxUncheckedItems - engine->uncheckedCount(screenState->listId()));
}

QString PasteConfirmation::limitText() const
{
    return isActive ? limitMessage(includedCount(), room()) : QString();
}

// With room for 3, three ticked rows pass and four don't. Since room() is 0 without an engine, a
// true result also means that the screen and its engine exist, which confirm() relies on.
bool PasteConfirmation::canConfirm() const
{
    const int n = includedCount();
    return isActive && n > 0 && n <= room();
}

QString PasteConfirmation::confirmLabel() const
{
    const int n = includedCount();
    return n == 1 ? QStringLiteral("Add 1 item") : QStringLiteral("Add %1 items").arg(n);
}

QString PasteConfirmation::summary() const
{
    // Counts unticked rows only; lines that got no row are reported separately through leftOver.
    // With 5 rows and 3 ticked the text is "3 of 5 lines ticked · 2 left out".
    const int left = int(rows.size()) - includedCount();
    QString text = QStringLiteral("%1 of %2 lines ticked").arg(includedCount()).arg(rows.size());
    if (left > 0)
        text += QStringLiteral(" \u00B7 %1 left out").arg(left);
    if (leftOver > 0)
        text += QStringLiteral(" \u00B7 only the first %1 lines are shown").arg(maxPastedLines);
    return text;
}

int PasteConfirmation::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, being a row, has no children.
    return parent.isValid() ? 0 : int(rows.size());
}

QVariant PasteConfirmation::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return {};
    const PasteRow& row = rows[index.row()];
    switch (role) {
    case NameRole: return row.request.name;
    case PlaceRole: return placeOf(row);
    case ReasonRole: return reasonText(row.reason);
    case IncludedRole: return row.included;
    case CanIncludeRole: return row.canInclude();
    case LineRole: return row.line.text;
    default: return {};
    }
}

QHash<int, QByteArray> PasteConfirmation::roleNames() const
{
    return {{NameRole, "name"},         {PlaceRole, "place"},           {ReasonRole, "reason"},
            {IncludedRole, "included"}, {CanIncludeRole, "canInclude"}, {LineRole, "line"}};
}

// Requires a screen with an engine, which offerText() checks first. The callbacks in the context
// refer to the panel and to a local hash, so they must not be kept beyond this call.
QList<PasteRow> PasteConfirmation::plan(const QList<PastedLine>& lines) const
{
    OfflineSync* engine = screenState->sync();
    const QString listId = screenState->listId();
    PasteContext context;
    const AddFieldPanel& panel = screenState->addField()->state();
    context.requestFor = [&panel](const QString& text) { return panel.requestFor(text); };
    // Names are gathered in lower case and from unchecked items only; an item that is already
    // checked off doesn't count as present.
    for (const ListItem& item : engine->itemsFor(listId))
        if (!item.checked)
            context.uncheckedNames.insert(item.name.toLower());
    context.defaultStoreId = engine->defaultStoreFor(listId);
    QHash<QString, QString> storeNames;
    for (const Store& store : engine->storesFor(listId))
        storeNames.insert(store.id, store.name);
    context.storeNameOf = [&storeNames](const QString& id) { return storeNames.value(id); };
    return planPaste(lines, context);
}

bool PasteConfirmation::pasteFromClipboard()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && offerText(clipboard->text());
}

bool PasteConfirmation::offerText(const QString& text)
{
    // False means the text was not taken and the rows are as before, which lets offerDrop() go on
    // to its next candidate.
    if (!screenState || !screenState->sync() || !screenState->sync()->isLoaded() || !holdsSeveralLines(text))
        return false;
    const QList<PastedLine> lines = parsePastedLines(text);
    if (lines.isEmpty())
        return false;
    // An offer made while another is open replaces its rows, ticks included; the reset makes views
    // read everything again.
    beginResetModel();
    rows = plan(lines);
    // Parsed lines that received no row in the plan; summary() mentions them when there are any.
    leftOver = lines.size() - rows.size();
    isActive = true;
    endResetModel();
    emit stateChanged();
    return true;
}

bool PasteConfirmation::offerDrop(const QList<QUrl>& urls, const QString& text)
{
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        QFile file(url.toLocalFile());
        // The size is checked before opening, so an oversized file is never read into memory. A
        // file that fails here is skipped, and the next one is tried.
        if (file.size() > maxFileBytes || !file.open(QIODevice::ReadOnly))
            continue;
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString content = utf8(file.readAll());
        // Content that is not valid UTF-8 is passed over, and the first file whose text is
        // accepted ends the search. The dropped text itself is the last resort.
        if (!utf8.hasError() && offerText(content))
            return true;
    }
    return offerText(text);
}

void PasteConfirmation::toggle(int index)
{
    // Rows that cannot be included stay unticked whatever the view sends.
    if (index < 0 || index >= rows.size() || !rows[index].canInclude())
        return;
    rows[index].included = !rows[index].included;
    const QModelIndex at = createIndex(index, 0);
    emit dataChanged(at, at, {IncludedRole});
    emit stateChanged();
}

void PasteConfirmation::confirm()
{
    if (!canConfirm())
        return;
    // A shared pointer keeps the engine alive through the steps below; canConfirm() has already
    // ruled out a missing one.
    const std::shared_ptr<OfflineSync> engine =
        screenState->sync() ? screenState->sync()->shared_from_this() : nullptr;
    const QString listId = screenState->listId();
    // The ids must be taken before addItems(), or the undo could not tell the new items from those
    // already on the list.
    QSet<QString> before;
    for (const ListItem& item : engine->itemsFor(listId))
        before.insert(item.id);
    std::vector<OfflineSync::NewItem> items;
    for (const PasteRow& row : rows)
        if (row.included)
            items.push_back({row.request.name, row.notes, row.request.sectionName, row.request.storeId, false});
    const std::vector<QString> ids = engine->addItems(listId, items);
    // Clears the rows, so everything needed afterwards has been copied into `items` by now. The
    // list closes even when nothing could be added.
    close();
    if (ids.empty()) {
        screenState->showError(QStringLiteral("The pasted items could not be added."));
        return;
    }
    QStringList names;
    for (const auto& item : items)
        names << item.name.trimmed();
    const QSet<QString> added(ids.begin(), ids.end());
    // The notice may outlive the engine, so it holds a weak pointer and the undo does nothing once
    // the engine is gone.
    const std::weak_ptr<OfflineSync> weak = engine;
    const QString text = ids.size() == 1 ? QStringLiteral("Added ") + names.first()
                                         : QStringLiteral("Added %1 items").arg(ids.size());
    screenState->showNotice(text, [weak, listId, before, added, names] {
        const auto sync = weak.lock();
        if (!sync)
            return;
        // A sync may have given the new items the service's ids meanwhile: the
        // items that were not there before and carry an added name are the ones.
        QStringList remaining = names;
        QStringList gone;
        for (const ListItem& item : sync->itemsFor(listId)) {
            if (added.contains(item.id) || (!before.contains(item.id) && remaining.contains(item.name))) {
                // Each match uses up one name, so the name test takes no more items than were
                // pasted. With "Milk" pasted once and its id replaced, the first new "Milk" is
                // deleted and a second one stays.
                remaining.removeOne(item.name);
                gone << item.id;
            }
        }
        sync->deleteItems(listId, gone);
    });
}

void PasteConfirmation::cancel()
{
    close();
}

void PasteConfirmation::close()
{
    // Closing twice is harmless: without an open offer there is no model reset and no signal.
    if (!isActive)
        return;
    beginResetModel();
    isActive = false;
    rows.clear();
    leftOver = 0;
    endResetModel();
    emit stateChanged();
}
