// Reads a JSON list of texts on standard input and writes, for each, what the host's URL parser
// makes of it: {"href": ...} or {"error": ...}. The differential test compares this with Node's URL.
#include "services/deep_link/url.h"

#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>

int main()
{
    const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    auto results = nlohmann::json::array();
    for (const auto& text : nlohmann::json::parse(input)) {
        const auto url = pirm::parse_absolute_url(text.get<std::string>());
        results.push_back(
            url ? nlohmann::json{{"href", url->href()}} : nlohmann::json{{"error", url.error().message}});
    }
    std::cout << results.dump() << '\n';
    return 0;
}
