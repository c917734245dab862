/*
 * Trims a typed name: "  Milk " gives "Milk", "   " gives nothing.
 */
#include "name_dialog.h"

std::optional<QString> nameDialogResult(const QString& text)
{
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}
