#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The rule of the edit item dialog: Save needs a name that is not blank.
class EditItemRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    static constexpr int maximumNameLength = 200;
    static constexpr int maximumNotesLength = 500;

    Q_INVOKABLE static bool hasName(const QString& name) { return !name.trimmed().isEmpty(); }
};
