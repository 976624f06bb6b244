/*
 * Answers requests for the application origin from the compressed bundle. serve_request has the
 * address cut down to a path, resolve_asset tries up to four candidate files for it and labels the
 * first that loads, and the outcome becomes a 200 or a 500 response. Nothing is kept between
 * requests.
 */
#include "context/asset_server.h"

#include "context/app_config.h"
#include "context/content_type.h"
#include "context/url_text.h"

#include <array>

namespace pirm {
namespace {

// Empty and "." segments drop out, so "a//b" and "a\b" name "/a/b"; ".." stays and so names
// no file of the bundle.
std::string bundle_key(std::string_view candidate)
{
    std::string key;
    std::size_t start = 0;
    // A start equal to the size is still allowed: it yields one empty last segment, which is
    // skipped, and then start passes the size and the loop ends.
    while (start <= candidate.size()) {
        std::size_t end = candidate.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = candidate.size();
        std::string_view segment = candidate.substr(start, end - start);
        if (!segment.empty() && segment != ".") {
            key += '/';
            key += segment;
        }
        start = end + 1;
    }
    return key.empty() ? "/" : key;
}

} // namespace

std::string request_path(std::string_view url, std::string_view origin)
{
    url = url.substr(0, url.find_first_of("?#"));
    if (url.starts_with(origin))
        return std::string(url.substr(origin.size()));
    // Another host of the same scheme: everything up to the path is dropped alike.
    std::size_t authority = url.find("://");
    if (authority == std::string_view::npos)
        return std::string(url);
    std::size_t path = url.find('/', authority + 3);
    return path == std::string_view::npos ? std::string() : std::string(url.substr(path));
}

Result<ServedAsset> resolve_asset(const Bundle& bundle, std::string_view path)
{
    // "/docs/" and "/docs" thus try the same candidates, and "/" becomes empty and so names the
    // index page.
    if (path.ends_with('/'))
        path.remove_suffix(1);
    std::string requested = utf8_lossy(percent_decode(path));
    if (requested.empty())
        requested = "index.html";
    else if (requested.front() == '/')
        requested.erase(0, 1);

    // "/docs" tries the keys "/docs", "/docs.html", "/docs/index.html" and "/index.html", in that
    // order.
    const std::array<std::string, 4> candidates{
        requested, requested + ".html", requested + "/index.html", "index.html"};
    for (const std::string& candidate : candidates) {
        std::string key = bundle_key(candidate);
        std::optional<std::string> bytes = bundle.load(key);
        // A body that does not decompress counts as absent too, so the next candidate gets its
        // turn.
        if (!bytes)
            continue;
        if (key.ends_with(".html"))
            *bytes = utf8_lossy(*bytes);
        std::string type = content_type_of(requested, *bytes);
        return ServedAsset{std::move(*bytes), std::move(type)};
    }
    return fail("asset not found: " + requested);
}

HttpResponse serve_request(const Bundle& bundle, std::string_view url)
{
    const std::string origin(kAppOrigin);
    Result<ServedAsset> asset = resolve_asset(bundle, request_path(url, kAppOrigin));
    if (!asset) {
        return {500, {{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", origin}},
            asset.error().message};
    }
    return {200, {{"Content-Type", asset->content_type}, {"Access-Control-Allow-Origin", origin}},
        std::move(asset->bytes)};
}

} // namespace pirm
