/*
 * Decides whether a page may call a command, and holds the scopes that some services apply to
 * paths and addresses. build_permission_manifest joins each group name and command into a key such
 * as "plugin:fs|read_file" and gives it one grant. A call is then resolved by key first and by
 * caller second: the window or web view label and the origin of the page must fit a grant. A
 * matching denial outweighs any matching grant. Scopes are kept apart from this and looked up by
 * service name, so resolving a key does not check them.
 */
#include "context/permission_manifest.h"

#include "src/wildcard.h"

#include <algorithm>
#include <utility>

namespace pirm {
namespace {

// An empty pattern list matches no label, so a grant can leave one of its two lists empty and rely
// on the other.
bool any_matches(const std::vector<std::string>& patterns, std::string_view label)
{
    return std::any_of(patterns.begin(), patterns.end(),
        [&](const std::string& pattern) { return wildcard_match(pattern, label); });
}

// The origin is a hard condition, while the two label lists are alternatives. With windows
// {"main"} and no webviews, a local call from window "main" passes through the second list; a
// remote call from the same window fails at the first test.
bool grant_matches(
    const Grant& grant, std::string_view window, std::string_view webview, const CallOrigin& origin)
{
    if (grant.origin != origin.kind)
        return false;
    // The address is compared for remote grants only; a local grant leaves remote_url empty and it
    // is never read.
    if (grant.origin == OriginKind::remote && !wildcard_match(grant.remote_url, origin.url))
        return false;
    return any_matches(grant.webviews, webview) || any_matches(grant.windows, window);
}

// The pointers lead into the table's own vectors, so they hold only while the table lives and its
// grants are not changed.
std::vector<const Grant*> matching(const PermissionManifest::Table& table, std::string_view key,
    std::string_view window, std::string_view webview, const CallOrigin& origin)
{
    std::vector<const Grant*> found;
    // The table's transparent std::less<> lets the string_view be looked up without building a
    // std::string for each call.
    auto entry = table.find(key);
    if (entry == table.end())
        return found;
    for (const Grant& grant : entry->second) {
        if (grant_matches(grant, window, webview, origin))
            found.push_back(&grant);
    }
    return found;
}

// The views point at string literals, which last for the whole run. The keys built from them are
// separate strings.
struct Group {
    std::string_view name;
    std::vector<std::string_view> commands;
};

// Queries and the maximize toggle only: nothing here moves, resizes, closes or creates a window.
const std::vector<std::string_view> window_commands = {
    "available_monitors",
    "current_monitor",
    "cursor_position",
    "get_all_windows",
    "inner_position",
    "inner_size",
    "internal_toggle_maximize",
    "is_always_on_top",
    "is_closable",
    "is_decorated",
    "is_enabled",
    "is_focused",
    "is_fullscreen",
    "is_maximizable",
    "is_maximized",
    "is_minimizable",
    "is_minimized",
    "is_resizable",
    "is_visible",
    "monitor_from_point",
    "outer_position",
    "outer_size",
    "primary_monitor",
    "scale_factor",
    "theme",
    "title",
};

const std::vector<std::string_view> menu_commands = {
    "append",
    "create_default",
    "get",
    "insert",
    "is_checked",
    "is_enabled",
    "items",
    "new",
    "popup",
    "prepend",
    "remove",
    "remove_at",
    "set_accelerator",
    "set_as_app_menu",
    "set_as_help_menu_for_nsapp",
    "set_as_window_menu",
    "set_as_windows_menu_for_nsapp",
    "set_checked",
    "set_enabled",
    "set_icon",
    "set_text",
    "text",
};

const std::vector<std::string_view> fs_commands = {
    "copy_file",
    "create",
    "exists",
    "ftruncate",
    "mkdir",
    "read_dir",
    "read_file",
    "read_text_file",
    "read_text_file_lines",
    "read_text_file_lines_next",
    "remove",
    "rename",
    "scope-app-index",
    "scope-app-recursive",
    "truncate",
    "write",
    "write_file",
    "write_text_file",
};

const std::vector<std::string_view> tray_commands = {
    "get_by_id",
    "new",
    "remove_by_id",
    "set_icon",
    "set_icon_as_template",
    "set_menu",
    "set_show_menu_on_left_click",
    "set_temp_dir_path",
    "set_title",
    "set_tooltip",
    "set_visible",
};

// The named lists are copied in, and they are filled during static initialisation, so this must
// not run from another file's static initialiser. A command missing here gets no key and is
// therefore refused.
std::vector<Group> granted_groups()
{
    return {
        {"app",
            {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "shell_version",
                "version"}},
        // The credential store of the cloud sign-in: a service of the host's own.
        {"credentials", {"read", "remove", "write"}},
        {"deep-link", {"get_current"}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}},
        {"fs", fs_commands},
        {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"menu", menu_commands},
        {"opener", {"open_url", "reveal_item_in_dir"}},
        {"path",
            {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                "resolve_directory"}},
        {"resources", {"close"}},
        {"sql", {"batch", "close", "execute", "load", "select"}},
        {"tray", tray_commands},
        {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
        {"window", window_commands},
    };
}

} // namespace

PermissionManifest::PermissionManifest(
    Table allowed, Table denied, std::map<std::string, Scope, std::less<>> global_scopes)
    : allowed_(std::move(allowed))
    , denied_(std::move(denied))
    , global_scopes_(std::move(global_scopes))
{
}

// Denials are matched against the caller just like grants: a denial for another window has no
// effect here, while one that fits cancels every grant of the key.
std::vector<const Grant*> PermissionManifest::resolve(
    std::string_view key, std::string_view window, std::string_view webview, const CallOrigin& origin) const
{
    if (!matching(denied_, key, window, webview, origin).empty())
        return {};
    return matching(allowed_, key, window, webview, origin);
}

const Scope* PermissionManifest::global_scope(std::string_view service) const
{
    // The returned pointer refers to the stored scope and stays valid as long as the manifest
    // does.
    auto entry = global_scopes_.find(service);
    return entry == global_scopes_.end() ? nullptr : &entry->second;
}

PermissionManifest build_permission_manifest()
{
    // The origin is local, so a remote page shown in the same window gets none of these commands.
    const Grant main_window{.windows = {"main"},
        .webviews = {},
        .origin = OriginKind::local,
        .remote_url = {},
        .scope_id = std::nullopt};
    PermissionManifest::Table allowed;
    for (const Group& group : granted_groups()) {
        // emplace keeps the first entry if a key is repeated, so a command listed twice in one
        // group would still have a single grant.
        for (std::string_view command : group.commands)
            allowed.emplace("plugin:" + std::string(group.name) + "|" + std::string(command),
                std::vector<Grant>{main_window});
    }

    std::map<std::string, Scope, std::less<>> scopes;
    // Two patterns are needed: the first is the folder itself, the second what lies below it.
    scopes["fs"] = Scope{.allow = {Json{{"path", "$DOWNLOAD"}}, Json{{"path", "$DOWNLOAD/*"}}}, .deny = {}};
    scopes["opener"] = Scope{.allow = {Json{{"url", "mailto:*"}}, Json{{"url", "tel:*"}},
                                 Json{{"url", "http://*"}}, Json{{"url", "https://*"}}},
        .deny = {}};
    // The denied table is empty, so in this manifest the grants alone decide.
    return PermissionManifest(std::move(allowed), {}, std::move(scopes));
}

} // namespace pirm
