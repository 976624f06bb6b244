/*
 * Keeps shared resources under increasing numbers, with one mutex guarding both the map and the
 * counter. Lookups return shared pointers, so an object can outlive its entry. Closing takes
 * entries out under the lock and calls the resources' own close() after releasing it.
 */
#include "services/resources/resource_table.h"

#include <string>
#include <utility>

namespace pirm {

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource)
{
    std::lock_guard lock(mutex_);
    ResourceId id = next_id_++;
    resources_.emplace(id, std::move(resource));
    return id;
}

std::shared_ptr<Resource> ResourceTable::find(ResourceId id) const
{
    std::lock_guard lock(mutex_);
    auto entry = resources_.find(id);
    return entry == resources_.end() ? nullptr : entry->second;
}

Result<> ResourceTable::close(ResourceId id)
{
    std::shared_ptr<Resource> resource;
    {
        std::lock_guard lock(mutex_);
        auto entry = resources_.find(id);
        if (entry == resources_.end())
            return fail("resource id " + std::to_string(id) + " is invalid");
        // Of two threads closing the same number, one takes the resource and the other gets the
        // error.
        resource = std::move(entry->second);
        resources_.erase(entry);
    }
    // Outside the lock: closing a file may take a while.
    resource->close();
    return {};
}

void ResourceTable::close_all()
{
    std::map<ResourceId, std::shared_ptr<Resource>> resources;
    {
        std::lock_guard lock(mutex_);
        // Leaves the table empty and usable at once.
        resources.swap(resources_);
    }
    for (auto& [id, resource] : resources)
        resource->close();
}

} // namespace pirm
