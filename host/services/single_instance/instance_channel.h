#pragma once

#include "services/single_instance/handover_payload.h"
#include "src/error.h"

#include <chrono>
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
// to the same user, and each gives the whole exchange a deadline, so that neither a stopped
// instance nor a stalled sender holds anybody for long.

// The sender's deadline, from connecting to the answer. It outlasts the receiver's, so that a
// receiver that gives up has closed the connection before its sender gives up in turn.
inline constexpr std::chrono::milliseconds sender_deadline{10'000};
// The receiver's deadline, from accepting a connection to answering it: reading the message and
// having it handled.
inline constexpr std::chrono::milliseconds receiver_deadline{5'000};

// Sends one message and waits for the answer: the answer, or empty when nobody of this user
// listens at the path. The exchange fails when the receiver goes away before answering or the
// deadline passes first.
Result<std::optional<std::uint32_t>> send_instance_message(const std::string& socket_path,
    std::uint32_t number, std::string_view payload, std::chrono::milliseconds deadline = sender_deadline);

// Receives hand-overs on a thread of its own and has each handled where `dispatch` runs it
// (the main thread), answering the sender only once it has been handled.
class InstanceServer {
public:
    using Dispatch = std::function<void(std::function<void()>)>;
    using Receive = std::function<void(const HandOver&)>;

    // Listens at the path, however long, replacing a socket file left by an earlier instance. A
    // sender that is not answered within `deadline` is dropped, and its hand-over with it.
    static Result<std::unique_ptr<InstanceServer>> listen(const std::string& socket_path, Dispatch dispatch,
        Receive receive, std::chrono::milliseconds deadline = receiver_deadline);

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
