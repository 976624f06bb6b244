#pragma once

#include "services/command_table.h"
#include "services/folders.h"

#include <string>

namespace pirm {

// Path arithmetic for the page: pure functions over path texts, plus the user's base folders.
// "resolve" starts from the process's working directory.
class PathService : public CommandTable {
public:
    PathService();
    // Takes the user's folders and the program's identifier.
    Result<> init(const Json& config, ServiceHost& host) override;

private:
    Result<Json> resolve_directory(const Invocation& call) const;

    Folders folders_;
    std::string identifier_;
};

} // namespace pirm
