#pragma once

#include "src/error.h"

#include <optional>
#include <string>

namespace pirm {

// The current user's protected store of secrets, holding records by name. A failure's message is
// meant for the user and never carries a secret.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // The record's text, or nothing when there is no such record.
    virtual Result<std::optional<std::string>> read(const std::string& name) = 0;
    // Keeps the text under the name, in place of what it held before.
    virtual Result<> write(const std::string& name, const std::string& secret) = 0;
    // Removes the record; removing a record that does not exist succeeds.
    virtual Result<> remove(const std::string& name) = 0;

    // Makes a call that waits (for the store to answer, or for the user at an unlock prompt) return
    // at once with an error; the store refuses every later call. Callable from any thread.
    virtual void cancel() = 0;
};

} // namespace pirm
