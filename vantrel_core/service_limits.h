#pragma once
// Limits that the list service enforces and that the app checks before it
// sends an edit, so that the app never queues what the service would refuse.
// Plain constants with no Qt: the service includes this header too.
// Lengths count characters (Unicode code points) on the service; the app
// counts UTF-16 units, which is never fewer, so it is never the laxer one.

namespace pantrix::limits {

inline constexpr int listNameLength = 100;
inline constexpr int storeNameLength = 100;
inline constexpr int sectionNameLength = 100;
inline constexpr int itemNameLength = 200;
inline constexpr int itemNotesLength = 500;
inline constexpr int emailLength = 254;
inline constexpr int passwordLength = 1024;

inline constexpr int uncheckedItemsPerList = 1000;
inline constexpr int storesPerList = 100;
inline constexpr int sectionsPerStore = 100;
inline constexpr int listsPerAccount = 200;
inline constexpr int membersPerList = 50;

} // namespace pantrix::limits
