#pragma once

#include "services/command_table.h"
#include "services/resources/resource_table.h"

namespace pirm {

// Closes the resources a page holds (open files, images); at exit it closes all of them.
class ResourcesService : public CommandTable {
public:
    ResourcesService();
    void on_exit() override;

    // The table other services keep their resources in.
    ResourceTable& table() { return table_; }

private:
    ResourceTable table_;
};

// Reads the resource number argument "rid".
Result<ResourceId> resource_id_arg(const Json& args);

} // namespace pirm
