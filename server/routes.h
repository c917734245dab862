#pragma once

namespace pantrix::server {

class Router;

/// Paths under this prefix; the app's base URL ends in "/api".
inline constexpr const char* apiPrefix = "/api/v1";

void addAccountRoutes(Router& router);
void addListRoutes(Router& router);
void addItemRoutes(Router& router);
void addStoreAndSectionRoutes(Router& router);
void addMemberRoutes(Router& router);
void addSyncRoutes(Router& router);

inline void addAllRoutes(Router& router) {
    addAccountRoutes(router);
    addListRoutes(router);
    addItemRoutes(router);
    addStoreAndSectionRoutes(router);
    addMemberRoutes(router);
    addSyncRoutes(router);
}

} // namespace pantrix::server
