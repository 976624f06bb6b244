/*
 * Parses text into a Url with a state machine and joins a Url back into text. The input is cleaned
 * first, then run feeds it to step one character at a time, followed by an end marker that lets
 * the last part finish. Each state returns the next one, and moves the pointer back when
 * characters must be read again. Text gathers in a shared buffer that a state empties before
 * handing over, and the first error ends the parse.
 */
#include "services/deep_link/url.h"

#include "services/deep_link/url_encoding.h"
#include "services/deep_link/url_host.h"
#include "services/single_instance/utf8_lossy.h"

#include <array>

namespace pirm {

using namespace url;

namespace {

// Lies above U+10FFFF, the last code point, so it cannot be mistaken for a character.
constexpr char32_t end_of_input = 0xFFFFFFFF;

enum class State {
    scheme_start,
    scheme,
    path_or_authority,
    authority,
    host,
    port,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
};

// The input with leading and trailing C0 controls and spaces cut off and every tab and
// newline removed, as the parser sees it.
std::u32string preprocess(std::string_view input)
{
    const std::u32string decoded = decode_utf8_lossy(input);
    std::size_t begin = 0;
    std::size_t end = decoded.size();
    while (begin < end && decoded[begin] <= 0x20)
        ++begin;
    while (end > begin && decoded[end - 1] <= 0x20)
        --end;
    std::u32string out;
    out.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        if (decoded[i] != U'\t' && decoded[i] != U'\n' && decoded[i] != U'\r')
            out += decoded[i];
    }
    return out;
}

// The second argument must already be in lower case, since only the first is folded.
bool equals_ignoring_ascii_case(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
        if (c != lower[i])
            return false;
    }
    return true;
}

// The percent-encoded dot counts as well, so "%2E" cannot slip past as an ordinary name.
bool is_single_dot_segment(std::string_view segment)
{
    return segment == "." || equals_ignoring_ascii_case(segment, "%2e");
}

bool is_double_dot_segment(std::string_view segment)
{
    return segment == ".." || equals_ignoring_ascii_case(segment, ".%2e")
        || equals_ignoring_ascii_case(segment, "%2e.") || equals_ignoring_ascii_case(segment, "%2e%2e");
}

char32_t ascii_lower(char32_t c)
{
    return (c >= U'A' && c <= U'Z') ? c + (U'a' - U'A') : c;
}

// Serves one input: the buffers and flags are not reset, and run moves the result out.
class Parser {
public:
    explicit Parser(std::u32string input)
        : m_input(std::move(input))
    {
    }

    Result<Url> run();

private:
    // Reading past the end gives the end marker, so looking one character ahead needs no bounds
    // check.
    char32_t at(std::size_t i) const { return i < m_input.size() ? m_input[i] : end_of_input; }
    Result<State> step(State state, char32_t c);
    Result<State> authority(char32_t c);
    Result<State> host(char32_t c);
    Result<State> port(char32_t c);
    State path(char32_t c);

    std::u32string m_input;
    std::size_t m_pointer = 0;
    Url m_url;
    std::u32string m_buffer;
    std::string m_segment;
    bool m_at_sign_seen = false;
    bool m_inside_brackets = false;
    bool m_password_token_seen = false;
};

Result<Url> Parser::run()
{
    State state = State::scheme_start;
    // The pointer may step back (an unsigned wrap), so it is advanced after each step.
    for (m_pointer = 0; m_pointer <= m_input.size(); ++m_pointer) {
        auto next = step(state, at(m_pointer));
        if (!next)
            return tl::unexpected(next.error());
        state = *next;
    }
    return std::move(m_url);
}

Result<State> Parser::step(State state, char32_t c)
{
    switch (state) {
    case State::scheme_start:
        if (!is_ascii_alpha(c))
            return fail("missing scheme");
        m_buffer += ascii_lower(c);
        return State::scheme;
    case State::scheme:
        if (is_ascii_alpha(c) || is_ascii_digit(c) || c == U'+' || c == U'-' || c == U'.') {
            m_buffer += ascii_lower(c);
            return State::scheme;
        }
        // The end marker lands here too, so "app" without a colon is refused.
        if (c != U':')
            return fail("missing scheme");
        // The buffer holds only ASCII letters, digits, "+", "-" and ".", so the cast loses
        // nothing.
        for (const char32_t s : m_buffer)
            m_url.scheme += static_cast<char>(s);
        m_buffer.clear();
        if (is_special_scheme(m_url.scheme))
            return fail("URLs of the special scheme " + m_url.scheme + " are not parsed here");
        // A slash after the colon starts a path or an authority: "app:/x" has a path of segments,
        // whereas "app:x" has an opaque one.
        if (at(m_pointer + 1) == U'/') {
            ++m_pointer;
            return State::path_or_authority;
        }
        m_url.has_opaque_path = true;
        // The opaque path is this one element. The opaque_path state and href both use front(), so
        // it must exist even for "app:".
        m_url.path.emplace_back();
        return State::opaque_path;
    case State::path_or_authority:
        if (c == U'/')
            return State::authority;
        // The slash is already consumed, so the path state rereads this character as the start of
        // the first segment.
        --m_pointer;
        return State::path;
    case State::authority:
        return authority(c);
    case State::host:
        return host(c);
    case State::port:
        return port(c);
    case State::path_start:
        if (c == U'?') {
            m_url.query.emplace();
            return State::query;
        }
        if (c == U'#') {
            m_url.fragment.emplace();
            return State::fragment;
        }
        if (c == end_of_input)
            return State::path_start;
        if (c != U'/')
            --m_pointer;
        return State::path;
    case State::path:
        return path(c);
    case State::opaque_path:
        if (c == U'?') {
            m_url.query.emplace();
            return State::query;
        }
        if (c == U'#') {
            m_url.fragment.emplace();
            return State::fragment;
        }
        // Only controls and non-ASCII characters are encoded here, so a blank within an opaque
        // path stays a blank.
        if (c != end_of_input)
            append_percent_encoded(m_url.path.front(), c, in_c0_control_set);
        return State::opaque_path;
    case State::query:
        if (c == U'#' || c == end_of_input) {
            for (const char32_t q : m_buffer)
                append_percent_encoded(*m_url.query, q, in_query_set);
            m_buffer.clear();
            if (c == U'#') {
                m_url.fragment.emplace();
                return State::fragment;
            }
            return State::query;
        }
        m_buffer += c;
        return State::query;
    case State::fragment:
        if (c != end_of_input)
            append_percent_encoded(*m_url.fragment, c, in_fragment_set);
        return State::fragment;
    }
    return fail("unreachable parser state");
}

Result<State> Parser::authority(char32_t c)
{
    if (c == U'@') {
        // The earlier "@" turned out to be part of the user information, so it is put back
        // encoded: "a@b@h" gives the username "a%40b".
        if (m_at_sign_seen)
            m_buffer.insert(0, U"%40");
        m_at_sign_seen = true;
        for (const char32_t code_point : m_buffer) {
            // Only the first colon separates name and password; later ones are encoded as part of
            // the password.
            if (code_point == U':' && !m_password_token_seen) {
                m_password_token_seen = true;
                continue;
            }
            append_percent_encoded(
                m_password_token_seen ? m_url.password : m_url.username, code_point, in_userinfo_set);
        }
        m_buffer.clear();
        return State::authority;
    }
    if (c == end_of_input || c == U'/' || c == U'?' || c == U'#') {
        if (m_at_sign_seen && m_buffer.empty())
            return fail("missing host");
        // Goes back to just before the buffered text, because run advances by one. With "h"
        // buffered and the end at index 11, the pointer becomes 9 and the host state starts at 10.
        m_pointer -= m_buffer.size() + 1;
        m_buffer.clear();
        return State::host;
    }
    m_buffer += c;
    return State::authority;
}

Result<State> Parser::host(char32_t c)
{
    const bool ends_host = c == end_of_input || c == U'/' || c == U'?' || c == U'#';
    // Colons inside brackets belong to an IPv6 address and do not start a port.
    if ((c == U':' && !m_inside_brackets) || ends_host) {
        if (c == U':' && m_buffer.empty())
            return fail("missing host");
        auto host = parse_opaque_url_host(m_buffer);
        if (!host)
            return tl::unexpected(host.error());
        m_url.host = std::move(*host);
        m_buffer.clear();
        if (c == U':')
            return State::port;
        // path_start has to see the character that ended the host, since it may open a query or a
        // fragment.
        --m_pointer;
        return State::path_start;
    }
    if (c == U'[')
        m_inside_brackets = true;
    if (c == U']')
        m_inside_brackets = false;
    m_buffer += c;
    return State::host;
}

Result<State> Parser::port(char32_t c)
{
    if (is_ascii_digit(c)) {
        m_buffer += c;
        return State::port;
    }
    if (c != end_of_input && c != U'/' && c != U'?' && c != U'#')
        return fail("invalid port");
    if (!m_buffer.empty()) {
        std::uint32_t port = 0;
        for (const char32_t digit : m_buffer) {
            port = port * 10 + (digit - U'0');
            // Checking after each digit keeps the sum at 655359 or less, so a long run of digits
            // cannot overflow it.
            if (port > 0xFFFF)
                return fail("port out of range");
        }
        // Non-special schemes have no default port, so any port given is kept.
        m_url.port = static_cast<std::uint16_t>(port);
        m_buffer.clear();
    }
    --m_pointer;
    return State::path_start;
}

// Finishes a segment at "/", "?", "#" or the end. For "app:/a/../b", "a" is added, ".." removes it
// and "b" is added, leaving one segment.
State Parser::path(char32_t c)
{
    if (c == end_of_input || c == U'/' || c == U'?' || c == U'#') {
        if (is_double_dot_segment(m_segment)) {
            // At the root there is nothing to remove, so extra ".." segments have no effect.
            if (!m_url.path.empty())
                m_url.path.pop_back();
            // A dot segment at the end of the path leaves an empty segment, which keeps the
            // trailing slash: "/a/.." becomes "/".
            if (c != U'/')
                m_url.path.emplace_back();
        } else if (is_single_dot_segment(m_segment)) {
            if (c != U'/')
                m_url.path.emplace_back();
        } else {
            m_url.path.push_back(m_segment);
        }
        m_segment.clear();
        if (c == U'?') {
            m_url.query.emplace();
            return State::query;
        }
        if (c == U'#') {
            m_url.fragment.emplace();
            return State::fragment;
        }
        return State::path;
    }
    // "%" is not encoded, so an escaped dot reaches the dot checks above as it was typed.
    append_percent_encoded(m_segment, c, in_path_set);
    return State::path;
}

} // namespace

// The comparison is exact, so the scheme must be in lower case, as the parser makes it.
bool is_special_scheme(std::string_view scheme)
{
    static constexpr std::array<std::string_view, 6> special{"ftp", "file", "http", "https", "ws", "wss"};
    for (const auto s : special) {
        if (s == scheme)
            return true;
    }
    return false;
}

Result<Url> parse_absolute_url(std::string_view input)
{
    return Parser(preprocess(input)).run();
}

std::string Url::href() const
{
    std::string out = scheme + ":";
    if (host) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty())
                out.append(1, ':').append(password);
            out += '@';
        }
        out += *host;
        if (port)
            out.append(1, ':').append(std::to_string(*port));
    }
    if (has_opaque_path) {
        out += path.front();
    } else {
        // Without a host, a path starting with an empty segment would read as an authority.
        if (!host && path.size() > 1 && path.front().empty())
            out += "/.";
        for (const auto& segment : path)
            out.append(1, '/').append(segment);
    }
    // Present but empty differs from absent: "app:x?" keeps its question mark.
    if (query)
        out.append(1, '?').append(*query);
    if (fragment)
        out.append(1, '#').append(*fragment);
    return out;
}

} // namespace pirm
