#pragma once

#include "context/bundle.h"

#include <cstdint>
#include <span>
#include <string_view>

// What the build embeds from the front end's build output (generated source, see CMakeLists).
namespace pirm {

// The content-security source expression of one script file: "'sha256-" + Base64 digest + "'".
struct ScriptHash {
    std::string_view key;
    std::string_view source;
};

inline constexpr int kWindowIconSize = 32;
inline constexpr std::size_t kWindowIconBytes = kWindowIconSize * kWindowIconSize * 4;

const Bundle& embedded_bundle();
std::span<const ScriptHash> embedded_script_hashes();

// The logo reduced to 32 by 32 pixels: straight RGBA, rows top to bottom.
std::span<const std::uint8_t, kWindowIconBytes> embedded_window_icon();

} // namespace pirm
