#pragma once

#include "vantrel_pantrix/features/items/paste/paste_plan.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class ListScreenState;
Q_MOC_INCLUDE("vantrel_pantrix/features/items/screen/list_screen.h")

/// The confirmation of a pasted or dropped list: every line as it would be
/// added, each one ticked or left out, and the one step that adds the ticked
/// ones (with one Undo that takes them all away again).
class PasteConfirmation : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ListScreenState* screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(bool active READ active NOTIFY stateChanged)
    Q_PROPERTY(int count READ count NOTIFY stateChanged)
    Q_PROPERTY(int includedCount READ includedCount NOTIFY stateChanged)
    Q_PROPERTY(QString limitText READ limitText NOTIFY stateChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY stateChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY stateChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY stateChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, PlaceRole, ReasonRole, IncludedRole, CanIncludeRole, LineRole };
    Q_ENUM(Role)

    /// The largest text file a drop reads.
    static constexpr qint64 maxFileBytes = 1 << 20;

    explicit PasteConfirmation(QObject* parent = nullptr);

    ListScreenState* screen() const { return screenState; }
    void setScreen(ListScreenState* screen);

    bool active() const { return isActive; }
    int count() const { return int(rows.size()); }
    int includedCount() const;
    QString limitText() const;
    bool canConfirm() const;
    QString confirmLabel() const;
    QString summary() const;
    const QList<PasteRow>& plannedRows() const { return rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// A paste into the add field: a text of several lines on the clipboard
    /// opens the confirmation (true); anything else is left to the field.
    Q_INVOKABLE bool pasteFromClipboard();
    /// Opens the confirmation for a text of several lines; false for one line or none.
    Q_INVOKABLE bool offerText(const QString& text);
    /// A dropped file or text: true when it opened the confirmation.
    Q_INVOKABLE bool offerDrop(const QList<QUrl>& urls, const QString& text);
    Q_INVOKABLE void toggle(int row);
    /// Adds the ticked rows in one step and closes; nothing when they do not fit.
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

signals:
    void screenChanged();
    void stateChanged();

private:
    /// The rows for lines, read from the screen's list as it is now.
    QList<PasteRow> plan(const QList<PastedLine>& lines) const;
    int room() const;
    void close();

    QPointer<ListScreenState> screenState;
    QList<PasteRow> rows;
    qsizetype leftOver = 0;
    bool isActive = false;
};
