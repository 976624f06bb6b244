#pragma once

#include "src/error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pirm {

// Sizes and positions in physical pixels: logical pixels times the scale factor.
struct PixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

struct PixelPosition {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

struct Monitor {
    std::string name;
    PixelPosition position;
    PixelSize size;
    double scale_factor = 1.0;
};

enum class WindowFlag {
    always_on_top,
    closable,
    decorated,
    enabled,
    focused,
    fullscreen,
    maximizable,
    maximized,
    minimizable,
    minimized,
    resizable,
    visible,
};

// One native window with its web view, as the window and web-view services see it.
class WindowPort {
public:
    virtual ~WindowPort() = default;

    virtual std::string title() const = 0;
    virtual PixelSize inner_size() const = 0;
    virtual PixelSize outer_size() const = 0;
    virtual PixelPosition inner_position() const = 0;
    virtual PixelPosition outer_position() const = 0;
    virtual double scale_factor() const = 0;
    virtual bool flag(WindowFlag flag) const = 0;
    // "light" or "dark"; nothing when the system does not say.
    virtual std::optional<std::string> theme() const = 0;
    virtual std::optional<Monitor> current_monitor() const = 0;
    virtual void toggle_maximize() = 0;

    // The web view inside the window, relative to the window's content area.
    virtual PixelPosition webview_position() const = 0;
    virtual PixelSize webview_size() const = 0;
    virtual Result<> toggle_devtools() = 0;
};

// The program's windows and the screen they are on.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    virtual std::vector<std::string> window_labels() const = 0;
    // nullptr when no window has the label.
    virtual WindowPort* window(std::string_view label) = 0;
    virtual std::vector<Monitor> monitors() const = 0;
    virtual std::optional<Monitor> primary_monitor() const = 0;
    virtual PixelPosition cursor_position() const = 0;
};

} // namespace pirm
