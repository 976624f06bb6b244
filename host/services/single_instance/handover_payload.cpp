/*
 * Packs a hand-over into one byte string and unpacks it again; both functions must agree on the
 * separator and the end mark. For example, "/w|app|x" and a zero byte give the folder "/w" and the
 * arguments "app" and "x".
 */
#include "services/single_instance/handover_payload.h"

#include "services/single_instance/utf8_lossy.h"

namespace pirm {

std::string build_hand_over_payload(const HandOver& hand_over)
{
    std::string payload = hand_over.working_directory;
    payload += '|';
    for (std::size_t i = 0; i < hand_over.arguments.size(); ++i) {
        if (i > 0)
            payload += '|';
        payload += hand_over.arguments[i];
    }
    payload += '\0';
    return payload;
}

HandOver parse_hand_over_payload(std::string_view payload)
{
    const auto end = payload.find('\0');
    const std::string text = to_utf8_lossy(payload.substr(0, end));

    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto bar = text.find('|', start);
        // Without a further bar, the count is large enough for substr to take the rest.
        pieces.push_back(text.substr(start, bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    HandOver hand_over;
    // Even empty text yields one piece, so front() is valid.
    hand_over.working_directory = std::move(pieces.front());
    hand_over.arguments.assign(
        std::make_move_iterator(pieces.begin() + 1), std::make_move_iterator(pieces.end()));
    return hand_over;
}

} // namespace pirm
