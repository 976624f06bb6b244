#pragma once

#include <string>
#include <tl/expected.hpp>
#include <utility>

namespace pirm {

// The one error shape of the host: a message meant for the caller (often the page).
struct Error {
    std::string message;
};

template <typename T = void>
using Result = tl::expected<T, Error>;

inline tl::unexpected<Error> fail(std::string message)
{
    return tl::unexpected<Error>(Error{std::move(message)});
}

} // namespace pirm
