#include "vantrel_pantrix/features/items/screen/row_window_model.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace {

// The frames each window has presented, counted once per window for all the
// row windows in it.
std::unordered_map<const QQuickWindow*, quint64> presented;

quint64 framesOf(QQuickWindow* window)
{
    const auto found = presented.find(window);
    if (found != presented.end())
        return found->second;
    presented.emplace(window, 0);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window] { ++presented[window]; });
    QObject::connect(window, &QObject::destroyed, [window] { presented.erase(window); });
    return 0;
}

} // namespace

RowWindowModel::RowWindowModel(QObject* parent) : QAbstractListModel(parent) {}

void RowWindowModel::setSource(QAbstractItemModel* model)
{
    if (src == model)
        return;
    for (const auto& link : links)
        disconnect(link);
    links.clear();
    if (!shown.isEmpty())
        removeShown(0, int(shown.size()) - 1);
    pin = QPersistentModelIndex();
    src = model;
    if (model) {
        const auto changed = [this] { follow(); };
        links = {
            connect(model, &QAbstractItemModel::rowsInserted, this, changed),
            connect(model, &QAbstractItemModel::rowsRemoved, this, changed),
            connect(model, &QAbstractItemModel::rowsMoved, this, changed),
            connect(model, &QAbstractItemModel::modelReset, this, changed),
            connect(model, &QAbstractItemModel::layoutChanged, this, changed),
            connect(model, &QAbstractItemModel::dataChanged, this, &RowWindowModel::forwardData),
            connect(model, &QObject::destroyed, this, [this] { setSource(nullptr); }),
        };
    }
    emit sourceChanged();
    follow();
}

void RowWindowModel::setFirst(int row)
{
    setSpan({row, length});
}

void RowWindowModel::setSize(int rows)
{
    setSpan({start, rows});
}

void RowWindowModel::setSpan(QPoint window)
{
    const int row = std::max(0, window.x());
    const int rows = std::max(0, window.y());
    if (start == row && length == rows)
        return;
    const bool moved = start != row;
    const bool resized = length != rows;
    start = row;
    length = rows;
    if (moved)
        emit firstChanged();
    if (resized)
        emit sizeChanged();
    emit spanChanged();
    follow();
}

void RowWindowModel::setPinned(int row)
{
    const QPersistentModelIndex next =
        src && row >= 0 && row < src->rowCount() ? QPersistentModelIndex(src->index(row, 0)) : QPersistentModelIndex();
    if (next == pin)
        return;
    pin = next;
    emit pinnedChanged();
    follow();
}

void RowWindowModel::setViewSpan(QPoint rows)
{
    const QPoint next{std::max(0, rows.x()), std::max(0, rows.y())};
    if (next == inView)
        return;
    inView = next;
    emit viewSpanChanged();
    follow();
}

void RowWindowModel::setFrames(QQuickWindow* window)
{
    if (frameSource == window)
        return;
    disconnect(frameLink);
    waiting = false;
    frameSource = window;
    emit framesChanged();
    follow();
}

quint64 RowWindowModel::framesPresented() const
{
    return frameSource ? framesOf(frameSource) : 0;
}

// Only a window that is shown renders frames to wait for.
bool RowWindowModel::waitsForFrame() const
{
    return frameSource && frameSource->isExposed();
}

// The rows left out join in the event loop's turn after the window's next
// frame (a frame is asked for, in case none is due).
void RowWindowModel::joinAfterFrame()
{
    if (waiting)
        return;
    waiting = true;
    frameLink = connect(
        frameSource, &QQuickWindow::afterRendering, this,
        [this] {
            waiting = false;
            joining = true;
            follow();
            joining = false;
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    frameSource->update();
}

int RowWindowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown.size());
}

QVariant RowWindowModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QPersistentModelIndex& at = shown[index.row()];
    if (role == PositionRole)
        return at.isValid() ? at.row() : reported[index.row()];
    return at.isValid() ? at.data(role) : QVariant();
}

QHash<int, QByteArray> RowWindowModel::roleNames() const
{
    QHash<int, QByteArray> names = src ? src->roleNames() : QHash<int, QByteArray>();
    names.insert(PositionRole, "position");
    return names;
}

void RowWindowModel::removeShown(int from, int to)
{
    beginRemoveRows({}, from, to);
    shown.remove(from, to - from + 1);
    reported.remove(from, to - from + 1);
    cameAt.remove(from, to - from + 1);
    endRemoveRows();
}

// Views may move the window while they take in a change (new delegates change
// the layout): such a move is followed once the current change is complete.
void RowWindowModel::follow()
{
    if (following) {
        again = true;
        return;
    }
    following = true;
    do {
        again = false;
        followOnce();
    } while (again);
    following = false;
}

// Brings the shown rows in line with the window over the source as it is now:
// rows that left (or vanished from the source) go in runs, missing rows come in
// runs, and rows that stay report their new position when it moved.
void RowWindowModel::followOnce()
{
    const int total = src ? src->rowCount() : 0;
    const int begin = std::min(start, total);
    const int end = begin + std::min(length, total - begin);
    // While a frame is awaited, rows that left the window (but not the source)
    // and that a frame has shown stay until after the next one: that frame is
    // not held up while they are let go. A row no frame has shown yet goes at
    // once, as does one made before the window was shown (the list is placed
    // more than once while it opens).
    const bool deferring = !joining && waitsForFrame();
    const quint64 frames = framesPresented();
    bool left = false;
    const auto inWindow = [&](int i) {
        const QPersistentModelIndex& at = shown[i];
        if (!at.isValid())
            return false;
        if ((at.row() >= begin && at.row() < end) || at == pin)
            return true;
        if (deferring && cameAt[i] < frames) {
            left = true;
            return true;
        }
        return false;
    };

    for (int i = int(shown.size()) - 1; i >= 0; --i) {
        if (inWindow(i))
            continue;
        int from = i;
        while (from > 0 && !inWindow(from - 1))
            --from;
        removeShown(from, i);
        i = from;
    }
    // A move inside the source can leave the kept rows out of order: start over then.
    const bool ordered = std::is_sorted(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
        return a.row() < b.row();
    });
    if (!ordered)
        removeShown(0, int(shown.size()) - 1);

    // While a frame is awaited, the rows out of view wait for it unless shown already.
    const int viewBegin = std::max(begin, inView.x());
    const int viewEnd = std::min(end, inView.x() + inView.y());
    std::vector<int> wanted;
    wanted.reserve(size_t(end - begin) + 1);
    for (int row = begin, k = 0; row < end; ++row) {
        while (k < shown.size() && shown[k].row() < row)
            ++k;
        if (!deferring || (row >= viewBegin && row < viewEnd) || (k < shown.size() && shown[k].row() == row))
            wanted.push_back(row);
        else
            left = true;
    }
    if (pin.isValid() && (pin.row() < begin || pin.row() >= end))
        wanted.insert(std::lower_bound(wanted.begin(), wanted.end(), pin.row()), pin.row());
    // The rows kept past the window until the frame stay wanted.
    for (const QPersistentModelIndex& at : shown) {
        const int row = at.row();
        if (row < begin || row >= end) {
            const auto place = std::lower_bound(wanted.begin(), wanted.end(), row);
            if (place == wanted.end() || *place != row)
                wanted.insert(place, row);
        }
    }

    // The rows kept are a part of `wanted`, in the same order: insert the runs between them.
    const quint64 came = waitsForFrame() ? frames : std::numeric_limits<quint64>::max();
    int at = 0;
    for (size_t k = 0; k < wanted.size();) {
        if (at < shown.size() && shown[at].row() == wanted[k]) {
            ++at;
            ++k;
            continue;
        }
        const int nextShown = at < shown.size() ? shown[at].row() : total;
        size_t stop = k;
        while (stop < wanted.size() && wanted[stop] < nextShown)
            ++stop;
        beginInsertRows({}, at, at + int(stop - k) - 1);
        for (; k < stop; ++k, ++at) {
            shown.insert(at, QPersistentModelIndex(src->index(wanted[k], 0)));
            reported.insert(at, wanted[k]);
            cameAt.insert(at, came);
        }
        endInsertRows();
    }
    if (left)
        joinAfterFrame();

    int changedFrom = -1;
    for (int i = 0; i <= shown.size(); ++i) {
        const bool moved = i < shown.size() && reported[i] != shown[i].row();
        if (moved) {
            reported[i] = shown[i].row();
            if (changedFrom < 0)
                changedFrom = i;
        } else if (changedFrom >= 0) {
            emit dataChanged(index(changedFrom), index(i - 1), {PositionRole});
            changedFrom = -1;
        }
    }
}

void RowWindowModel::forwardData(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                 const QList<int>& roles)
{
    int from = -1, to = -1;
    for (int i = 0; i < shown.size(); ++i) {
        const int row = shown[i].row();
        if (shown[i].isValid() && row >= topLeft.row() && row <= bottomRight.row()) {
            if (from < 0)
                from = i;
            to = i;
        }
    }
    if (from >= 0)
        emit dataChanged(index(from), index(to), roles);
}
