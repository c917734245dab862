#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/// Word capitalisation of what is typed into a field: a letter typed at the
/// start of a word (the start of the text, or after white space) becomes upper
/// case, as a keyboard set to capitalise words would type it. `before` is the
/// text before the edit and `after` the text the edit made; only the characters
/// the edit inserted are changed, so a name already in the field keeps its form.
QString capitaliseTypedWords(const QString& before, const QString& after);

/// The same, for the views' text fields.
class TypedCapitals : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QString words(const QString& before, const QString& after)
    {
        return capitaliseTypedWords(before, after);
    }
};
