#pragma once

namespace pantrix::server {

class SqliteConnection;

/// Creates the tables on a new database, or checks an existing one.
void migrateSchema(SqliteConnection& connection);

} // namespace pantrix::server
