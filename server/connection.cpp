/*
 * Puts one interface over the prepared statements of both storage engines. A Statement borrows a
 * backend from its connection, forwards binds, steps and column reads to it, and hands it back on
 * destruction, so the connection must outlive it. Parameters are bound before the first step, and
 * columns are read while a row is current.
 */
#include "server/connection.h"

namespace pantrix::server {

Statement::Statement(Connection& connection, std::string_view text)
    : connection(connection), sql(text), backend(connection.prepare(sql)) {}

Statement::~Statement() {
    if (!backend) return;
    try {
        // Reset before release, so that the next user finds no old rows or values. Exceptions end
        // here because a destructor must not throw.
        backend->reset();
        connection.release(sql, std::move(backend));
    } catch (...) {
        // A statement that cannot be reset is not reused.
    }
}

Statement& Statement::bind(int index, std::int64_t value) {
    backend->bindInteger(index, value);
    return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
    backend->bindText(index, value);
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& value) {
    if (value) return bind(index, std::string_view(*value));
    // The NULL carries its type for engines that need one to type the parameter.
    backend->bindNull(index, NullOf::text);
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::int64_t>& value) {
    if (value) return bind(index, *value);
    backend->bindNull(index, NullOf::integer);
    return *this;
}

Statement& Statement::bindBlob(int index, const void* data, int size) {
    backend->bindBlob(index, data, size);
    return *this;
}

Statement& Statement::bindNull(int index) {
    backend->bindNull(index, NullOf::unknown);
    return *this;
}

bool Statement::step() { return backend->step(); }

void Statement::run() {
    while (step()) {
    }
}

std::int64_t Statement::insertedId() {
    if (!step()) throw std::logic_error("an INSERT … RETURNING gave no row");
    // The id is read before run() steps past its row. Any statement returning one integer fits, as
    // the counter's UPDATE … RETURNING does.
    const auto id = integer(0);
    run();
    return id;
}

void Statement::reset() { backend->reset(); }

std::int64_t Statement::integer(int column) const { return backend->integer(column); }

std::string Statement::text(int column) const { return backend->text(column); }

bool Statement::isNull(int column) const { return backend->isNull(column); }

std::optional<std::string> Statement::optionalText(int column) const {
    // Checked first, so that NULL stays distinct from an empty text.
    if (isNull(column)) return std::nullopt;
    return text(column);
}

std::optional<std::int64_t> Statement::optionalInteger(int column) const {
    if (isNull(column)) return std::nullopt;
    return integer(column);
}

} // namespace pantrix::server
