#pragma once

#include "services/command_table.h"
#include "services/resources/resource_table.h"

namespace pirm {

// Closes the resources a page holds (open files, images); at exit it closes all of them.
class ResourcesService : public CommandTable {
public:
    explicit ResourcesService(ResourceTable& table);
    void on_exit() override;

private:
    ResourceTable& table_;
};

// Reads the resource number argument "rid".
Result<ResourceId> resource_id_arg(const Json& args);

} // namespace pirm
