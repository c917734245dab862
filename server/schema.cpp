/*
 * Creates the service's SQLite tables on a new database and records the schema's version in the
 * file itself, so that a later start finds nothing to do. Tables, starting rows and version number
 * are written in one transaction and therefore appear together or not at all. Removals and add
 * keys hold plain record ids without a foreign key, which lets them outlive the record they name.
 * Ids are AUTOINCREMENT and never reused, so such an id cannot come to mean a newer record.
 */
#include "server/schema.h"

#include "server/sqlite.h"

#include <stdexcept>

namespace pantrix::server {

namespace {

// Every record carries "seq": the value of the service-wide change counter
// of the transaction that last changed it. Removals are kept with theirs so
// that a sync can report what went away after a given counter value.
constexpr const char* schemaV1 = R"sql(
CREATE TABLE meta (
  key TEXT PRIMARY KEY,
  value INTEGER NOT NULL
);
INSERT INTO meta (key, value) VALUES ('counter', 0), ('removals_floor', 0);

CREATE TABLE users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  email TEXT NOT NULL UNIQUE,
  password_hash TEXT,
  display_name TEXT,
  created_at INTEGER NOT NULL
);

CREATE TABLE tokens (
  hash BLOB PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE INDEX tokens_user ON tokens(user_id);

CREATE TABLE lists (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  owner_id INTEGER NOT NULL REFERENCES users(id),
  version INTEGER NOT NULL,
  seq INTEGER NOT NULL
);
CREATE INDEX lists_owner ON lists(owner_id);

CREATE TABLE memberships (
  list_id INTEGER NOT NULL REFERENCES lists(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  role TEXT NOT NULL,
  since INTEGER NOT NULL,
  PRIMARY KEY (list_id, user_id)
);
CREATE INDEX memberships_user ON memberships(user_id);

CREATE TABLE stores (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  list_id INTEGER NOT NULL REFERENCES lists(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  version INTEGER NOT NULL,
  seq INTEGER NOT NULL
);
CREATE INDEX stores_list ON stores(list_id, seq);

CREATE TABLE sections (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  list_id INTEGER NOT NULL REFERENCES lists(id) ON DELETE CASCADE,
  store_id INTEGER NOT NULL REFERENCES stores(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  version INTEGER NOT NULL,
  seq INTEGER NOT NULL
);
CREATE INDEX sections_list ON sections(list_id, seq);
CREATE INDEX sections_store ON sections(store_id);

CREATE TABLE items (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  list_id INTEGER NOT NULL REFERENCES lists(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  notes TEXT,
  checked INTEGER NOT NULL,
  checked_at INTEGER,
  updated_at INTEGER NOT NULL,
  store_id INTEGER REFERENCES stores(id),
  section_id INTEGER REFERENCES sections(id),
  version INTEGER NOT NULL,
  seq INTEGER NOT NULL
);
CREATE INDEX items_list ON items(list_id, seq);
CREATE INDEX items_store ON items(store_id);

CREATE TABLE add_keys (
  list_id INTEGER NOT NULL REFERENCES lists(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  client_id TEXT NOT NULL,
  record_id INTEGER NOT NULL,
  PRIMARY KEY (list_id, kind, client_id)
);

CREATE TABLE removals (
  seq INTEGER NOT NULL,
  kind TEXT NOT NULL,
  record_id INTEGER NOT NULL,
  list_id INTEGER NOT NULL,
  user_id INTEGER,
  at INTEGER NOT NULL
);
CREATE INDEX removals_seq ON removals(seq);
CREATE INDEX removals_record ON removals(kind, record_id, list_id);
)sql";

} // namespace

void migrateSchema(Connection& connection) {
    std::int64_t current = 0;
    {
        // SQLite reports 0 for a database whose user_version was never set, which is how a new one
        // is recognised. The block ends the statement's life before the transaction begins.
        Statement version(connection, "PRAGMA user_version");
        version.step();
        current = version.integer(0);
    }
    if (current == 1) return;
    // Any version other than 0 or 1 stops here, before anything is written.
    if (current != 0)
        throw std::runtime_error("The database was written by a newer version of the service.");
    // IMMEDIATE takes SQLite's write lock at once instead of at the first write, so a busy
    // database shows up here, before the try block, where there is no transaction to roll back.
    connection.exec("BEGIN IMMEDIATE");
    try {
        // The script has no IF NOT EXISTS, so it can run only once on a database; the version
        // check above keeps it from running again. It also inserts the counter and removals_floor
        // rows, both starting at 0.
        connection.exec(schemaV1);
        // user_version is part of the database file and follows the transaction: if the COMMIT
        // fails and is rolled back, it returns to 0 and the next start tries again.
        connection.exec("PRAGMA user_version = 1");
        connection.exec("COMMIT");
    } catch (...) {
        connection.exec("ROLLBACK");
        throw;
    }
}

} // namespace pantrix::server
