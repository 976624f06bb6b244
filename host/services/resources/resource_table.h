#pragma once

#include "src/error.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace pirm {

// Something a page holds by number between commands: an open file, a decoded image.
class Resource {
public:
    virtual ~Resource() = default;
    // Releases what the resource holds; called once, when the page closes it or at exit.
    virtual void close() {}
};

using ResourceId = std::uint32_t;

// The resources a page holds, by number. Services of any thread add and look up resources.
class ResourceTable {
public:
    ResourceId add(std::shared_ptr<Resource> resource);

    // The resource, if it exists and is of type T.
    template <typename T>
    std::shared_ptr<T> get(ResourceId id) const
    {
        return std::dynamic_pointer_cast<T>(find(id));
    }

    // Removes the resource and closes it; an unknown number is an error.
    Result<> close(ResourceId id);
    // Closes every resource (at exit).
    void close_all();

private:
    std::shared_ptr<Resource> find(ResourceId id) const;

    mutable std::mutex mutex_;
    std::map<ResourceId, std::shared_ptr<Resource>> resources_;
    ResourceId next_id_ = 1;
};

} // namespace pirm
