#pragma once

#include <optional>
#include <string>

namespace pirm::sql {

inline constexpr const char* kTransactionRefused
    = "transaction statements are not allowed: every call runs in a transaction of its own; "
      "send statements that must apply together as one batch";
inline constexpr const char* kOtherFileRefused
    = "statements that reach database files other than the program's (attach, vacuum) are not allowed";

// Why a caller's statement may not do what SQLite's authorizer reports while preparing or
// running it (the action code and its first two arguments), or nothing when it may.
std::optional<std::string> refusal(int action, const char* first, const char* second);

} // namespace pirm::sql
