/*
 * Answers window and monitor queries by filling a command table in the constructor. Queries about
 * a single window go through add_query, which finds the target window first and turns a failed
 * lookup into the command's error; the others read the WindowSystem directly. The handlers reach
 * that WindowSystem through `this` and the reference held in the service, so both must outlive
 * every call.
 */
#include "services/window/window_service.h"

#include "services/args.h"
#include "services/window/window_json.h"

#include <utility>

namespace pirm {

std::optional<Monitor> monitor_at(const std::vector<Monitor>& monitors, PixelPosition point)
{
    for (const Monitor& monitor : monitors) {
        // The right and bottom edges are exclusive, so monitors side by side never both claim a
        // point: with one at x 0 and width 1920 and the next at x 1920, the point x = 1920 belongs
        // to the second.
        if (point.x >= monitor.position.x && point.x < monitor.position.x + monitor.size.width
            && point.y >= monitor.position.y && point.y < monitor.position.y + monitor.size.height)
            return monitor;
    }
    return std::nullopt;
}

template <typename Query>
void WindowService::add_query(std::string command, Query query)
{
    // The handler runs long after the constructor has returned, so it holds its own copy of the
    // query; a query must not capture the constructor's locals by reference.
    add(std::move(command), [this, query](const Invocation& call) -> Result<Json> {
        auto window = target_window(windows_, call);
        if (!window)
            return tl::unexpected(window.error());
        return query(**window);
    });
}

WindowService::WindowService(WindowSystem& windows)
    : CommandTable("window")
    , windows_(windows)
{
    add_query("title", [](WindowPort& w) { return Json(w.title()); });
    add_query("inner_size", [](WindowPort& w) { return to_json(w.inner_size()); });
    add_query("outer_size", [](WindowPort& w) { return to_json(w.outer_size()); });
    add_query("inner_position", [](WindowPort& w) { return to_json(w.inner_position()); });
    add_query("outer_position", [](WindowPort& w) { return to_json(w.outer_position()); });
    add_query("scale_factor", [](WindowPort& w) { return Json(w.scale_factor()); });
    add_query("theme", [](WindowPort& w) {
        auto theme = w.theme();
        // A window that reports no theme answers JSON null, not an error.
        return theme ? Json(*theme) : Json();
    });
    add_query("current_monitor", [](WindowPort& w) { return to_json(w.current_monitor()); });
    add_query("internal_toggle_maximize", [](WindowPort& w) {
        // A window that cannot be resized keeps its size, as its own maximize button would.
        if (w.flag(WindowFlag::resizable) && w.flag(WindowFlag::maximizable))
            w.toggle_maximize();
        return Json();
    });

    const std::pair<const char*, WindowFlag> flags[] = {
        {"is_always_on_top", WindowFlag::always_on_top},
        {"is_closable", WindowFlag::closable},
        {"is_decorated", WindowFlag::decorated},
        {"is_enabled", WindowFlag::enabled},
        {"is_focused", WindowFlag::focused},
        {"is_fullscreen", WindowFlag::fullscreen},
        {"is_maximizable", WindowFlag::maximizable},
        {"is_maximized", WindowFlag::maximized},
        {"is_minimizable", WindowFlag::minimizable},
        {"is_minimized", WindowFlag::minimized},
        {"is_resizable", WindowFlag::resizable},
        {"is_visible", WindowFlag::visible},
    };
    // The flag is captured by value because the table is gone by the time the command runs.
    for (auto [command, flag] : flags)
        add_query(command, [flag](WindowPort& w) { return Json(w.flag(flag)); });

    add("get_all_windows", [this](const Invocation&) -> Result<Json> { return windows_.window_labels(); });
    add("available_monitors", [this](const Invocation&) -> Result<Json> {
        Json list = Json::array();
        for (const Monitor& monitor : windows_.monitors())
            list.push_back(to_json(monitor));
        return list;
    });
    add("primary_monitor",
        [this](const Invocation&) -> Result<Json> { return to_json(windows_.primary_monitor()); });
    add("cursor_position",
        [this](const Invocation&) -> Result<Json> { return to_json(windows_.cursor_position()); });
    add("monitor_from_point", [this](const Invocation& call) -> Result<Json> {
        auto x = number_arg(call.args, "x");
        auto y = number_arg(call.args, "y");
        // When both arguments are bad, the caller hears about x only.
        if (!x)
            return tl::unexpected(x.error());
        if (!y)
            return tl::unexpected(y.error());
        // A fraction is cut toward zero: 10.9 would become 10, and -0.5 would become 0.
        PixelPosition point{static_cast<std::int64_t>(*x), static_cast<std::int64_t>(*y)};
        return to_json(monitor_at(windows_.monitors(), point));
    });
}

} // namespace pirm
