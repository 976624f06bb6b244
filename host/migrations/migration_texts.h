#pragma once

#include <string_view>

namespace pirm {

// The stored SQL texts, embedded byte for byte from the .sql files of this folder at build time.
std::string_view migration_text_0001_init();

} // namespace pirm
