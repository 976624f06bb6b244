/*
 * Presents a fixed desktop of two screens and one window labelled "main" to code that works
 * through the window interfaces. Geometry and theme are constants, while title, flags, windows and
 * screens are fields that a test may change before a call.
 */
#pragma once

#include "services/window/window_port.h"

#include <map>
#include <set>
#include <string>

namespace pirm::testing {

class FakeWindow : public WindowPort {
public:
    std::string title_text = "pirm";
    std::set<WindowFlag> flags = {WindowFlag::resizable, WindowFlag::maximizable, WindowFlag::visible};
    int maximize_toggles = 0;

    std::string title() const override { return title_text; }
    PixelSize inner_size() const override { return {1000, 750}; }
    // Agrees with the positions below: the outer frame is 40 pixels taller than the inner area,
    // which starts 40 lower, at 50 instead of 10.
    PixelSize outer_size() const override { return {1000, 790}; }
    PixelPosition inner_position() const override { return {10, 50}; }
    PixelPosition outer_position() const override { return {10, 10}; }
    double scale_factor() const override { return 1.25; }
    bool flag(WindowFlag flag) const override { return flags.contains(flag); }
    std::optional<std::string> theme() const override { return "dark"; }
    std::optional<Monitor> current_monitor() const override { return std::nullopt; }
    void toggle_maximize() override { ++maximize_toggles; }
    PixelPosition webview_position() const override { return {0, 0}; }
    PixelSize webview_size() const override { return {1000, 750}; }
    Result<> toggle_devtools() override { return fail("developer tools are off"); }
};

class FakeWindowSystem : public WindowSystem {
public:
    // std::less<> lets window() look up a string_view without building a string.
    std::map<std::string, FakeWindow, std::less<>> windows{{"main", FakeWindow{}}};
    std::vector<Monitor> screens{
        {"left", {0, 0}, {1920, 1080}, 1.0}, {"right", {1920, 0}, {2560, 1440}, 1.25}};

    std::vector<std::string> window_labels() const override
    {
        std::vector<std::string> labels;
        for (const auto& [label, window] : windows)
            labels.push_back(label);
        return labels;
    }
    WindowPort* window(std::string_view label) override
    {
        auto entry = windows.find(label);
        // The pointer leads into the map, so it holds until that entry is erased; an unknown label
        // gives null.
        return entry == windows.end() ? nullptr : &entry->second;
    }
    std::vector<Monitor> monitors() const override { return screens; }
    // front() needs at least one screen, so a test must not empty the list before this call.
    std::optional<Monitor> primary_monitor() const override { return screens.front(); }
    PixelPosition cursor_position() const override { return {5, 6}; }
};

} // namespace pirm::testing
