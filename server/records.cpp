/*
 * Turns the current row of a stepped statement into the JSON object sent for that kind of record.
 * Columns are read by position, so a query must select the matching column list from records.h
 * unchanged, with the table aliases it uses. The ordered JSON type keeps keys in the order they
 * are assigned, which makes the order of the assignments part of the output.
 */
#include "server/records.h"

#include "server/sqlite.h"
#include "server/text.h"

#include <string>

namespace pantrix::server {

namespace {

// A NULL becomes a JSON null rather than an absent key, and an id of 42 becomes the string "42".
OrderedJson idText(const Statement& row, int column) {
    if (row.isNull(column)) return nullptr;
    return std::to_string(row.integer(column));
}

OrderedJson optionalText(const Statement& row, int column) {
    if (row.isNull(column)) return nullptr;
    return row.text(column);
}

OrderedJson optionalTime(const Statement& row, int column) {
    if (row.isNull(column)) return nullptr;
    return isoTime(row.integer(column));
}

} // namespace

OrderedJson listJson(const Statement& row) {
    OrderedJson json;
    json["id"] = idText(row, 0);
    json["name"] = row.text(1);
    // The role comes from the alias m, not from the list's own row, so the query must join the
    // caller's membership.
    json["role"] = row.text(2);
    json["version"] = row.integer(3);
    return json;
}

OrderedJson itemJson(const Statement& row) {
    OrderedJson json;
    json["id"] = idText(row, 0);
    json["listId"] = idText(row, 1);
    json["name"] = row.text(2);
    json["notes"] = optionalText(row, 3);
    // Stored as an integer; any value but 0 is sent as true.
    json["checked"] = row.integer(4) != 0;
    json["version"] = row.integer(5);
    json["checkedAt"] = optionalTime(row, 6);
    json["updatedAt"] = optionalTime(row, 7);
    json["storeId"] = idText(row, 8);
    json["sectionId"] = idText(row, 9);
    return json;
}

OrderedJson storeJson(const Statement& row) {
    OrderedJson json;
    json["id"] = idText(row, 0);
    json["name"] = row.text(1);
    json["version"] = row.integer(2);
    json["listId"] = idText(row, 3);
    return json;
}

OrderedJson sectionJson(const Statement& row) {
    OrderedJson json;
    json["id"] = idText(row, 0);
    json["storeId"] = idText(row, 1);
    json["name"] = row.text(2);
    json["version"] = row.integer(3);
    json["listId"] = idText(row, 4);
    return json;
}

OrderedJson memberJson(const Statement& row) {
    OrderedJson json;
    json["userId"] = idText(row, 0);
    json["email"] = row.text(1);
    json["role"] = row.text(2);
    json["displayName"] = optionalText(row, 3);
    return json;
}

OrderedJson userJson(const Statement& row) {
    OrderedJson json;
    json["id"] = idText(row, 0);
    json["email"] = row.text(1);
    json["displayName"] = optionalText(row, 2);
    return json;
}

} // namespace pantrix::server
