#include "src/bridge_message.h"

#include "services/json_depth.h"
#include "src/z85.h"

#include <array>
#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace pirm {
namespace {

constexpr std::string_view kTokenPlaceholder = "__PIRM_BRIDGE_TOKEN__";

// Deeper than any call of the services takes (the deepest, a batch statement's values, reaches 69
// levels with the call's record), so that the services still answer their own limits; shallow
// enough that the recursive walks of a value (copying, writing) stay far within a thread's stack.
constexpr std::size_t kMaxCallNesting = 128;

std::string to_text(const Json& value)
{
    // Invalid UTF-8 from a service must not turn an answer into an exception.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool same_token(std::string_view sent, std::string_view token)
{
    return sent.size() == token.size() && CRYPTO_memcmp(sent.data(), token.data(), token.size()) == 0;
}

// The page's bridge script writes the token as the record's first member, and a token holds no
// character that JSON escapes, so a call whose text the parser refuses still shows its token here.
bool starts_with_token(std::string_view text, std::string_view token)
{
    constexpr std::string_view kLead = R"({"token":")";
    if (!text.starts_with(kLead) || text.size() < kLead.size() + token.size() + 1)
        return false;
    return same_token(text.substr(kLead.size(), token.size()), token)
        && text[kLead.size() + token.size()] == '"';
}

} // namespace

Result<std::string> make_bridge_token()
{
    std::array<std::uint8_t, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        return fail("the system's random generator gave no bytes for the bridge token");
    return z85_encode(bytes);
}

std::optional<BridgeRequest> read_bridge_message(std::string_view text, std::string_view token)
{
    const auto unreadable = [&](std::string reason) -> std::optional<BridgeRequest> {
        if (!starts_with_token(text, token))
            return std::nullopt;
        BridgeRequest request;
        request.unreadable = std::move(reason);
        return request;
    };
    if (json_text_nests_deeper_than(text, kMaxCallNesting))
        return unreadable("invalid call: arrays and objects nest deeper than "
            + std::to_string(kMaxCallNesting) + " levels");
    Json message = Json::parse(text, nullptr, false);
    if (message.is_discarded())
        return unreadable("the call's arguments are not valid Unicode text");
    if (!message.is_object())
        return std::nullopt;
    auto sent = message.find("token");
    if (sent == message.end() || !sent->is_string()
        || !same_token(sent->get_ref<const std::string&>(), token))
        return std::nullopt;

    BridgeRequest request;
    if (auto key = message.find("key"); key != message.end() && key->is_string())
        request.key = key->get<std::string>();
    if (auto args = message.find("args"); args != message.end() && !args->is_null())
        request.args = std::move(*args);
    else
        request.args = Json::object();
    return request;
}

std::string bridge_reply_text(const Result<Json>& answer)
{
    if (answer)
        return to_text(Json{{"ok", *answer}});
    return to_text(Json{{"error", answer.error().message}});
}

std::string bridge_reply_text_of_json(std::string_view json)
{
    constexpr std::string_view kLead = R"({"ok":)";
    std::string text;
    text.reserve(kLead.size() + json.size() + 1);
    text.append(kLead).append(json).push_back('}');
    return text;
}

std::string page_callback_script(std::uint64_t handler, const Json& message)
{
    return "window.__PIRM_INTERNALS__.dispatch(" + std::to_string(handler) + ", " + to_text(message) + ");";
}

std::string bridge_script_with_token(std::string_view script, std::string_view token)
{
    std::string out(script);
    for (std::size_t at = out.find(kTokenPlaceholder); at != std::string::npos;
         at = out.find(kTokenPlaceholder, at + token.size()))
        out.replace(at, kTokenPlaceholder.size(), token);
    return out;
}

} // namespace pirm
