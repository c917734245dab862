#pragma once

#include "vantrel_core/service_limits.h"
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

/// What the name dialog closes with for the text in its field: the text
/// without surrounding white space, or nothing while that is empty.
std::optional<QString> nameDialogResult(const QString& text);

/// The name dialog's rules, for its view.
class NameDialogRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int maximumLength READ maximumLength CONSTANT)
public:
    using QObject::QObject;
    /// The most characters a name may have, in every use of the dialog.
    static constexpr int maxLength = pantrix::limits::listNameLength;
    static_assert(maxLength <= pantrix::limits::storeNameLength && maxLength <= pantrix::limits::sectionNameLength);
    int maximumLength() const { return maxLength; }

    Q_INVOKABLE bool canSubmit(const QString& text) const { return nameDialogResult(text).has_value(); }
    Q_INVOKABLE QString result(const QString& text) const { return nameDialogResult(text).value_or(QString()); }
};
