#pragma once

#include "services/service.h"

#include <memory>
#include <string_view>
#include <vector>

namespace pirm {

// The registered services in the order they are initialised and told of the exit. Only the
// main thread touches it, so it needs no lock.
class ServiceList {
public:
    // A service whose name is already listed replaces the earlier entry, at the end of the list.
    void add(std::unique_ptr<Service> service);

    Service* find(std::string_view name) const;

    auto begin() const { return services_.begin(); }
    auto end() const { return services_.end(); }
    std::size_t size() const { return services_.size(); }

private:
    std::vector<std::unique_ptr<Service>> services_;
};

} // namespace pirm
