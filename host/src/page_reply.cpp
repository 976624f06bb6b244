/*
 * Wraps the port of one page call in a Reply whose copies share a single state. The last copy to
 * go triggers a custom deleter, which frees the state directly on the main thread and otherwise
 * posts the deletion there.
 */
#include "src/page_reply.h"

#include "src/bridge_message.h"

#include <thread>
#include <utility>

namespace pirm {
namespace {

struct Answering {
    std::unique_ptr<PagePort> port;
    bool answered = false; // touched on the main thread only, as the port
};

} // namespace

Reply reply_to_page(std::unique_ptr<PagePort> port, ToMainThread to_main_thread)
{
    // The deleter takes the calling thread for the main one, so a call from elsewhere would
    // destroy the port on the wrong thread.
    const auto main_thread = std::this_thread::get_id();
    auto release = [main_thread, to_main_thread = std::move(to_main_thread)](Answering* state) {
        if (std::this_thread::get_id() == main_thread) {
            delete state;
            return;
        }
        to_main_thread([state] { delete state; });
    };
    std::shared_ptr<Answering> state(new Answering{std::move(port)}, std::move(release));
    return Reply(
        [state](Result<Json> answer) {
            if (!std::exchange(state->answered, true))
                state->port->send(bridge_reply_text(answer));
        },
        [state](std::string json) {
            if (!std::exchange(state->answered, true))
                state->port->send(bridge_reply_text_of_json(json));
        });
}

} // namespace pirm
