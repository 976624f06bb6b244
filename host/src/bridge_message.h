#pragma once

#include "services/service.h"
#include "src/error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pirm {

// The run's bridge token: 16 bytes of the system's cryptographic random generator, Z85-encoded
// to 20 characters. The page receives it inside the bridge script and sends it with every call.
Result<std::string> make_bridge_token();

// One command call as the page posts it: JSON text {token, key, args}.
struct BridgeRequest {
    std::string key;
    Json args;
    // Set when the call carries the run's token but its text cannot be read (for instance a lone
    // UTF-16 surrogate in a string, or arrays nested past the bridge's limit): the caller answers
    // with this error instead of a result.
    std::optional<std::string> unreadable;
};

// The call, or nothing when its token is missing or not the run's (or the text is no record).
// The caller drops such a call without answering it.
std::optional<BridgeRequest> read_bridge_message(std::string_view text, std::string_view token);

// The reply the page's invoke() reads: {"ok": value} or {"error": text}.
std::string bridge_reply_text(const Result<Json>& answer);
// The same for a value already written as JSON text.
std::string bridge_reply_text_of_json(std::string_view json);

// The script that runs a callback the page registered: __PIRM_INTERNALS__.dispatch(id, message).
std::string page_callback_script(std::uint64_t handler, const Json& message);

// The bridge script with the run's token in place of its placeholder.
std::string bridge_script_with_token(std::string_view script, std::string_view token);

} // namespace pirm
