#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/// The rules of a group header: its label, the rename result and the menu.
class GroupHeaderRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// The label, with the count in parentheses while collapsed.
    Q_INVOKABLE static QString label(const QString& label, const QVariant& count, bool collapsed);
    /// The title: the label, then " — " and the pending label while highlighted.
    Q_INVOKABLE static QString title(const QString& label, bool highlighted, const QString& pendingLabel);
    /// The new name to apply when renaming ends, or an empty text for none.
    Q_INVOKABLE static QString renameResult(const QString& label, const QString& text);
    /// The menu's entries: "Edit", and "Delete store" when deleting is offered.
    Q_INVOKABLE static QVariantList menuItems(bool canDelete);
    /// "Expand <label>" or "Collapse <label>", for assistive technology.
    Q_INVOKABLE static QString toggleName(const QString& label, bool collapsed);
};
