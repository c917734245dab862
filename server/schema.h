#pragma once

namespace pantrix::server {

class Connection;

/// Creates the tables on a new database, or checks an existing one.
void migrateSchema(Connection& connection);

} // namespace pantrix::server
