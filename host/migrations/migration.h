#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pirm {

enum class MigrationKind { up, down };

// One schema migration. Its SQL text is part of the stored format: the migrator records
// the text's checksum and refuses a database whose recorded checksum differs.
struct Migration {
    std::int64_t version;
    std::string description;
    std::string sql;
    MigrationKind kind;
};

// The migrations of the program's database, in the order they apply.
std::vector<Migration> load_migrations();

} // namespace pirm
