#pragma once

#include <QAbstractListModel>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <vector>

/// The rows of a source list model that fall in a window of `size` rows from
/// row `first` (and the `pinned` row wherever it is), each with its row in the
/// source as the extra role "position".
/// A view fed by it makes delegates for the window only; a row that stays in
/// the window keeps its delegate while the source or the window changes (rows
/// join and leave at the window's edges, moved rows report a new position).
/// While `frames` is shown, only the rows of the window that are in view
/// (`viewSpan`) join at once; the rest join once it has rendered its next frame,
/// so a change shows in that frame without waiting for rows nobody sees yet.
class RowWindowModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int first READ first WRITE setFirst NOTIFY firstChanged)
    Q_PROPERTY(int size READ size WRITE setSize NOTIFY sizeChanged)
    /// The window as one value (x: first, y: size): a window that moves and
    /// changes its size at once does so in one step, so no row that stays in it
    /// leaves for a moment between the two.
    Q_PROPERTY(QPoint span READ span WRITE setSpan NOTIFY spanChanged)
    /// A source row shown also outside the window (-1: none); it follows the row as rows move.
    Q_PROPERTY(int pinned READ pinned WRITE setPinned NOTIFY pinnedChanged)
    /// The rows of the window in view (x: first, y: size), which join at once.
    Q_PROPERTY(QPoint viewSpan READ viewSpan WRITE setViewSpan NOTIFY viewSpanChanged)
    /// The window whose frames the other rows of the window wait for (none: they join at once).
    Q_PROPERTY(QQuickWindow* frames READ frames WRITE setFrames NOTIFY framesChanged)

public:
    static constexpr int PositionRole = Qt::UserRole + 1000;

    explicit RowWindowModel(QObject* parent = nullptr);

    QAbstractItemModel* source() const { return src; }
    void setSource(QAbstractItemModel* model);
    int first() const { return start; }
    void setFirst(int row);
    int size() const { return length; }
    void setSize(int rows);
    QPoint span() const { return {start, length}; }
    void setSpan(QPoint window);
    int pinned() const { return pin.isValid() ? pin.row() : -1; }
    void setPinned(int row);
    QPoint viewSpan() const { return inView; }
    void setViewSpan(QPoint rows);
    QQuickWindow* frames() const { return frameSource; }
    void setFrames(QQuickWindow* window);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void sourceChanged();
    void firstChanged();
    void sizeChanged();
    void spanChanged();
    void pinnedChanged();
    void viewSpanChanged();
    void framesChanged();

private:
    void follow();
    void followOnce();
    void forwardData(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    void removeShown(int from, int to);
    bool waitsForFrame() const;
    void joinAfterFrame();
    quint64 framesPresented() const;

    QPointer<QAbstractItemModel> src;
    std::vector<QMetaObject::Connection> links;
    int start = 0;
    int length = 0;
    QPersistentModelIndex pin;
    /// The source rows shown, in source order, with the position last reported for each.
    QList<QPersistentModelIndex> shown;
    QList<int> reported;
    /// For each shown row, the frames the window had presented when it came.
    QList<quint64> cameAt;
    bool following = false;
    bool again = false;
    QPoint inView;
    QPointer<QQuickWindow> frameSource;
    /// Rows of the window wait for the next frame.
    bool waiting = false;
    QMetaObject::Connection frameLink;
    /// The rows that waited are joining now.
    bool joining = false;
};
