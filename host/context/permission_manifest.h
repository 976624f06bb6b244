#pragma once

#include "services/service.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pirm {

// Where a page comes from: the program's own origin, or anywhere else.
enum class OriginKind { local, remote };

struct CallOrigin {
    OriginKind kind = OriginKind::remote;
    std::string url; // the calling page's address
};

// One way a key may be called.
struct Grant {
    std::vector<std::string> windows;  // patterns for the calling window's label ("*" = any run)
    std::vector<std::string> webviews; // patterns for the calling web view's label
    OriginKind origin = OriginKind::local;
    std::string remote_url; // for a remote grant: the page addresses it admits
    std::optional<std::uint32_t> scope_id;
};

// What a service may touch: records such as {"path": "$DOWNLOAD/*"} or {"url": "https://*"}.
struct Scope {
    std::vector<Json> allow;
    std::vector<Json> deny;
};

// The fixed table of the commands a page may call, and the scopes of the services that
// check paths and addresses. Built once before the first call, read-only afterwards, so
// it is read from the main thread without a lock.
class PermissionManifest {
public:
    using Table = std::map<std::string, std::vector<Grant>, std::less<>>;

    PermissionManifest() = default; // grants nothing
    PermissionManifest(Table allowed, Table denied, std::map<std::string, Scope, std::less<>> global_scopes);

    // The grants of the key that match the caller; empty when the key is denied or not granted.
    std::vector<const Grant*> resolve(std::string_view key, std::string_view window, std::string_view webview,
        const CallOrigin& origin) const;

    // The scope a service applies to everything it is given; nullptr when it has none.
    const Scope* global_scope(std::string_view service) const;

    const Table& allowed() const { return allowed_; }
    const Table& denied() const { return denied_; }

private:
    Table allowed_;
    Table denied_;
    std::map<std::string, Scope, std::less<>> global_scopes_;
};

// The program's manifest: the keys of the main window's page and the Downloads and
// web-address scopes.
PermissionManifest build_permission_manifest();

} // namespace pirm
