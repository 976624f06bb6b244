#pragma once

#include "context/bundle.h"
#include "src/error.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pirm {

struct ServedAsset {
    std::string bytes;
    std::string content_type;
};

// The path part of a request address: query and fragment cut off, the origin removed.
std::string request_path(std::string_view url, std::string_view origin);

// The file a request path names, falling back to the page shell for paths that name none
// (so the single-page application starts on any of its addresses); the error is
// "asset not found: {path}" when not even the page shell can be served.
Result<ServedAsset> resolve_asset(const Bundle& bundle, std::string_view path);

struct HttpResponse {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

// The whole answer to one request of the web view for an address of the application origin.
HttpResponse serve_request(const Bundle& bundle, std::string_view url);

} // namespace pirm
