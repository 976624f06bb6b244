#pragma once

#include "services/single_instance/handover_payload.h"
#include "src/error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pirm {

// A message to the running instance travels over a Unix-domain socket as its number and its
// payload's length (two native 32-bit integers), then the payload; the receiver answers with
// one 32-bit integer once it has handled the message. Both ends check that the other belongs
// to the same user.

// Sends one message and waits for the answer. Empty when nobody of this user listens at the
// path; an answer of 0 when the receiver went away before answering.
std::optional<std::uint32_t> send_instance_message(
    const std::string& socket_path, std::uint32_t number, std::string_view payload);

// Receives hand-overs on a thread of its own and has each handled where `dispatch` runs it
// (the main thread), answering the sender only once it has been handled.
class InstanceServer {
public:
    using Dispatch = std::function<void(std::function<void()>)>;
    using Receive = std::function<void(const HandOver&)>;

    // Listens at the path, replacing a socket file left by an earlier instance.
    static Result<std::unique_ptr<InstanceServer>> listen(
        const std::string& socket_path, Dispatch dispatch, Receive receive);

    // Stops listening; a hand-over not yet handled is dropped. The socket file stays.
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    struct Shared;

private:
    InstanceServer() = default;
    std::shared_ptr<Shared> m_shared;
};

} // namespace pirm
