#pragma once

#include "migrations/migration.h"
#include "src/error.h"

#include <string_view>
#include <vector>

namespace pirm::sql {

class Connection;

// The table in which every database records its applied migrations. Its name is part of the
// stored format: a database whose migrations were recorded under another name counts as
// not migrated.
inline constexpr std::string_view kMigrationTable = "_pirm_migrations";

// Brings the database up to the list: refuses a database with a partially applied, unknown or
// modified migration, then applies each missing migration of kind up in a transaction of its
// own, in list order, recording its checksum and how long it took.
Result<> run_migrations(Connection& connection, const std::vector<Migration>& migrations);

} // namespace pirm::sql
