/*
 * Works out from the client's printed lines which edits it made and confirmed, and whether a set
 * of items still shows them. Dumps and plain item vectors are both reduced to maps keyed by label,
 * so one check serves both. An edit counts as kept if its own effect shows or a later logged edit
 * explains what is there, so the lines have to be read before the checks.
 */
#include "edit_log.h"

#include <algorithm>

#include "vantrel_pantrix/features/offline/pending_op.h"

ItemsByLabel itemsByLabel(const std::vector<ListItem>& items)
{
    ItemsByLabel out;
    // The first word of the name is the key: "Bread white" goes under "Bread". Of two items with
    // the same first word, the later one stays.
    for (const auto& item : items)
        out[item.name.section(u' ', 0, 0)] = {item.id, item.name, item.notes, item.checked};
    return out;
}

ItemsByLabel itemsInDump(const Json& dump, const QString& listId)
{
    std::vector<ListItem> items;
    for (const auto& list : dump.at("lists")) {
        if (json::requireString(list, "id") != listId)
            continue;
        for (const auto& item : list.at("items"))
            items.push_back(ListItem::fromJson(item));
    }
    return itemsByLabel(items);
}

std::set<QString> queuedItemIds(const Json& dump)
{
    std::set<QString> ids;
    for (const auto& op : dump.at("ops")) {
        if (const auto itemId = json::optionalString(op, "itemId"))
            ids.insert(*itemId);
        if (json::requireString(op, "type") == u"add")
            ids.insert(localIdFor(json::requireString(op, "clientId")));
    }
    return ids;
}

void EditLog::read(const QStringList& lines)
{
    for (const auto& line : lines) {
        const QStringList words = line.split(u' ');
        // The split keeps empty parts, so joining from the fifth word on gives back a value with
        // all its blanks. A number that comes again replaces the earlier edit.
        if (words.size() >= 5 && words[0] == u"edit")
            m_edits[words[1].toInt()] = {words[1].toInt(), words[2], words[3], words.mid(4).join(u' ')};
        else if (words.size() == 3 && words[0] == u"confirmed")
            m_confirmed.insert(words[1].toInt());
    }
}

bool EditLog::laterEditGives(const LoggedEdit& edit, const QString& kind, const QString& value) const
{
    // Unconfirmed edits count too, since one may have been stored just before a kill cut off its
    // confirmation.
    for (auto it = m_edits.upper_bound(edit.number); it != m_edits.end(); ++it) {
        if (it->second.label == edit.label && it->second.kind == kind && it->second.value == value)
            return true;
    }
    return false;
}

bool EditLog::deletedLater(const LoggedEdit& edit) const
{
    return laterEditGives(edit, QStringLiteral("delete"), QStringLiteral("-"));
}

bool EditLog::deletionAfter(int number) const
{
    return std::any_of(m_edits.upper_bound(number), m_edits.end(),
                       [](const auto& entry) { return entry.second.kind == u"delete"; });
}

bool EditLog::shows(const LoggedEdit& edit, const ItemsByLabel& items) const
{
    const auto found = items.find(edit.label);
    // A deletion shows only as absence, so a label must not be used again after it.
    if (edit.kind == u"delete")
        return found == items.end();
    if (found == items.end())
        return deletedLater(edit);
    const ItemState& item = found->second;
    QString shown;
    if (edit.kind == u"add")
        return true;
    if (edit.kind == u"rename")
        shown = item.name;
    else if (edit.kind == u"notes")
        shown = item.notes.value_or(QString());
    else if (edit.kind == u"check")
        shown = item.checked ? QStringLiteral("1") : QStringLiteral("0");
    // If edit 5 checks an item and edit 9 unchecks it, the "0" shown does not match edit 5, but
    // edit 9 gives it, so edit 5 is not lost. An older value that no later edit gives is a loss.
    return shown == edit.value || laterEditGives(edit, edit.kind, shown);
}

std::vector<QString> EditLog::lostIn(const ItemsByLabel& items) const
{
    std::vector<QString> lost;
    for (int number : m_confirmed) {
        // Throws std::out_of_range when a confirmed number has no edit line, so both lines of an
        // edit must have been read.
        const auto& e = m_edits.at(number);
        if (!shows(e, items))
            lost.push_back(QString::number(number) + u' ' + e.kind + u' ' + e.label + u' ' + e.value +
                           historyOf(e.label, items));
    }
    return lost;
}

QString EditLog::historyOf(const QString& label, const ItemsByLabel& items) const
{
    QString out;
    for (const auto& [number, e] : m_edits) {
        if (e.label == label)
            out += QStringLiteral("\n  %1 %2 %3%4").arg(number).arg(e.kind, e.value,
                                                        m_confirmed.count(number) ? QStringLiteral(" (confirmed)") : QString());
    }
    const auto found = items.find(label);
    if (found == items.end())
        return out + QStringLiteral("\n  now: absent");
    return out + QStringLiteral("\n  now: %1 / notes %2 / checked %3")
                     .arg(found->second.name, found->second.notes.value_or(QStringLiteral("-")))
                     .arg(found->second.checked);
}
