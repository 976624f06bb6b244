/*
 * Turns window values into JSON and finds the window a call refers to.
 */
#include "services/window/window_json.h"

#include "services/args.h"

namespace pirm {

Json to_json(PixelSize size)
{
    return Json{{"width", size.width}, {"height", size.height}};
}

Json to_json(PixelPosition position)
{
    return Json{{"x", position.x}, {"y", position.y}};
}

Json to_json(const Monitor& monitor)
{
    return Json{{"name", monitor.name}, {"position", to_json(monitor.position)},
        {"size", to_json(monitor.size)}, {"scaleFactor", monitor.scale_factor}};
}

Json to_json(const std::optional<Monitor>& monitor)
{
    // Dereferencing picks the Monitor overload; passing the optional itself would call this
    // function again.
    return monitor ? to_json(*monitor) : Json();
}

Result<WindowPort*> target_window(WindowSystem& windows, const Invocation& call)
{
    auto label = optional_string_arg(call.args, "label");
    // An error reading the label is returned, not treated as a missing label that falls back to
    // the calling window.
    if (!label)
        return tl::unexpected(label.error());
    // value_or returns a temporary, which the const reference keeps alive until the function ends.
    const std::string& wanted = label->value_or(call.window);
    WindowPort* window = windows.window(wanted);
    if (window == nullptr)
        return fail("window not found: " + wanted);
    return window;
}

} // namespace pirm
