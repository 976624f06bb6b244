// Test tool for the end-to-end suite (not part of the program): finds the visible top-level
// window of a process on the X display and
//   pirm_x11_probe describe <pid> <seconds>  prints {"title", "width", "height", "icons"} as JSON;
//   pirm_x11_probe close <pid> <seconds>     asks it to close with WM_DELETE_WINDOW, as a window
//                                            manager's close button does.
// Exits 1 when no such window shows up within the given seconds.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Windows of other processes may go away at any moment between listing and querying them; the
// default handler would end the probe on the BadWindow that follows. Errors are noted instead,
// and a query that met one counts as failed.
bool x_error_seen = false;

int note_x_error(Display*, XErrorEvent*)
{
    x_error_seen = true;
    return 0;
}

long property_cardinal(Display* display, Window window, Atom property, std::vector<unsigned long>& out)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(
            display, window, property, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            != Success
        || !data)
        return 0;
    auto* values = reinterpret_cast<unsigned long*>(data);
    out.assign(values, values + count);
    XFree(data);
    return static_cast<long>(count);
}

Window find_window(Display* display, Window parent, unsigned long pid)
{
    Window root_return = 0;
    Window parent_return = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root_return, &parent_return, &children, &count))
        return 0;
    Window found = 0;
    Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        std::vector<unsigned long> owner;
        // GTK's hidden leader window carries the process id too; only a viewable one counts.
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && property_cardinal(display, children[i], pid_atom, owner) == 1 && owner[0] == pid)
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

std::string json_text(const char* text)
{
    std::string out = "\"";
    for (const char* c = text; *c; ++c) {
        if (*c == '"' || *c == '\\')
            out += '\\';
        out += *c;
    }
    return out + "\"";
}

std::string describe(Display* display, Window window)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom name_atom = XInternAtom(display, "_NET_WM_NAME", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* name = nullptr;
    XGetWindowProperty(
        display, window, name_atom, 0, 1024, False, utf8, &type, &format, &count, &after, &name);

    // _NET_WM_ICON holds width, height, then the pixels, for each icon in turn.
    std::vector<unsigned long> icon;
    property_cardinal(display, window, XInternAtom(display, "_NET_WM_ICON", False), icon);
    std::string icons = "[";
    for (std::size_t at = 0; at + 1 < icon.size(); at += 2 + icon[at] * icon[at + 1]) {
        icons += (icons.size() > 1 ? ",[" : "[") + std::to_string(icon[at]) + ","
            + std::to_string(icon[at + 1]) + "]";
    }
    icons += "]";
    std::string text = "{\"title\":" + json_text(name ? reinterpret_cast<char*>(name) : "")
        + ",\"width\":" + std::to_string(attributes.width)
        + ",\"height\":" + std::to_string(attributes.height) + ",\"icons\":" + icons + "}\n";
    if (name)
        XFree(name);
    return text;
}

void ask_to_close(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: pirm_x11_probe describe|close <pid> <seconds>\n");
        return 2;
    }
    std::string action = argv[1];
    unsigned long pid = std::strtoul(argv[2], nullptr, 10);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(argv[3]));
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "pirm_x11_probe: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(note_x_error);
    // A window that went away while it was being read or asked to close is looked for again:
    // the process may show another.
    for (;;) {
        if (Window window = find_window(display, DefaultRootWindow(display), pid)) {
            // Only errors about the found window count from here on.
            XSync(display, False);
            x_error_seen = false;
            std::string out = action == "describe" ? describe(display, window) : "";
            if (action != "describe")
                ask_to_close(display, window);
            XSync(display, False);
            if (!x_error_seen) {
                std::fputs(out.c_str(), stdout);
                break;
            }
        }
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "pirm_x11_probe: no visible window of process %lu\n", pid);
            XCloseDisplay(display);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(display);
    return 0;
}
