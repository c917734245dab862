/*
 * Works out a group header's texts and menu entries from the arguments alone and holds no state.
 */
#include "vantrel_pantrix/features/items/screen/group_header.h"

QString GroupHeaderRules::label(const QString& label, const QVariant& count, bool collapsed)
{
    // An invalid or null count leaves the label bare; "Dairy" with a count of 3 becomes "Dairy
    // (3)" while collapsed.
    if (collapsed && count.isValid() && !count.isNull())
        return label + QStringLiteral(" (") + QString::number(count.toInt()) + QLatin1Char(')');
    return label;
}

QString GroupHeaderRules::title(const QString& label, bool highlighted, const QString& pendingLabel)
{
    if (highlighted && !pendingLabel.isEmpty())
        return label + QStringLiteral(" — ") + pendingLabel;
    return label;
}

QString GroupHeaderRules::renameResult(const QString& label, const QString& text)
{
    const QString t = text.trimmed();
    // Blank and unchanged texts both give the empty result, so " Dairy " typed over "Dairy"
    // renames nothing.
    return t.isEmpty() || t == label ? QString() : t;
}

QVariantList GroupHeaderRules::menuItems(bool canDelete)
{
    QVariantList items{QVariantMap{{"text", "Edit"}, {"value", "edit"}}};
    if (canDelete)
        items.append(QVariantMap{{"text", "Delete store"}, {"value", "delete"}});
    return items;
}

QString GroupHeaderRules::toggleName(const QString& label, bool collapsed)
{
    return (collapsed ? QStringLiteral("Expand ") : QStringLiteral("Collapse ")) + label;
}
