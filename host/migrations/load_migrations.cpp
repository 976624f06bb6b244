/*
 * Builds the migration list: one upward step, version 1, holding the embedded SQL.
 */
#include "migrations/migration.h"

#include "migrations/migration_texts.h"

namespace pirm {

std::vector<Migration> load_migrations()
{
    return {
        Migration{1, "init", std::string(migration_text_0001_init()), MigrationKind::up},
    };
}

} // namespace pirm
