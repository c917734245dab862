#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// The title text of an item row: the name and, after two blanks, the notes
/// in a dimmed colour, as styled text with the names escaped.
class ItemRowText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString title(const QString& name, const QString& notes,
                                     const QColor& notesColor);
};
