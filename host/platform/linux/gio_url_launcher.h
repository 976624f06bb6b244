#pragma once

#include "services/opener/url_launcher.h"

namespace pirm {

// Opens addresses with the handler GIO finds for their scheme (the desktop's default
// applications), and shows files through the desktop's file manager.
class GioUrlLauncher : public UrlLauncher {
public:
    Result<> open_url(const std::string& url) override;
    Result<> reveal(const std::string& path) override;
};

} // namespace pirm
