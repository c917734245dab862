/*
 * Builds an item row's styled text, escaping name and notes so that typed markup shows as plain
 * characters.
 */
#include "vantrel_pantrix/features/items/screen/item_row.h"

QString ItemRowText::title(const QString& name, const QString& notes, const QColor& notesColor)
{
    QString text = name.toHtmlEscaped();
    // The two-argument `arg` fills both places in one pass, so a %1 typed in the notes stays as
    // typed.
    if (!notes.isEmpty())
        text += QStringLiteral("&nbsp;&nbsp;<font color=\"%1\">%2</font>")
                    .arg(notesColor.name(QColor::HexArgb), notes.toHtmlEscaped());
    return text;
}
