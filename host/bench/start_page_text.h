#pragma once

// The sentence of the program's start page, which the start-up benchmark waits for; the bare
// window's page holds it too.
inline constexpr char kStartPageText[] = "Select an account to get started";
