#pragma once

#include "src/error.h"

#include <string>
#include <vector>

namespace pirm {

// This process's argument list, the program path first, as it was started.
std::vector<std::string> launch_arguments();

// The working directory, or empty when it cannot be read or is not valid UTF-8.
std::string launch_working_directory();

// The full path of the running executable, links resolved.
Result<std::string> executable_path();

} // namespace pirm
