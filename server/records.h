#pragma once

#include <nlohmann/json.hpp>

namespace pantrix::server {

class Statement;
using OrderedJson = nlohmann::ordered_json;

// The columns each reader expects, in this order, starting at column 0.
// Ids travel as decimal text; keys are written in the app's order.
inline constexpr const char* listColumns = "l.id, l.name, m.role, l.version";
inline constexpr const char* itemColumns =
    "i.id, i.list_id, i.name, i.notes, i.checked, i.version, i.checked_at, i.updated_at, "
    "i.store_id, i.section_id";
inline constexpr const char* storeColumns = "s.id, s.name, s.version, s.list_id";
inline constexpr const char* sectionColumns = "c.id, c.store_id, c.name, c.version, c.list_id";
inline constexpr const char* memberColumns = "u.id, u.email, m.role, u.display_name";
inline constexpr const char* userColumns = "u.id, u.email, u.display_name";

OrderedJson listJson(const Statement& row);
OrderedJson itemJson(const Statement& row);
OrderedJson storeJson(const Statement& row);
OrderedJson sectionJson(const Statement& row);
OrderedJson memberJson(const Statement& row);
OrderedJson userJson(const Statement& row);

} // namespace pantrix::server
