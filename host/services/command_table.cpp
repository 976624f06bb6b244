/*
 * Finds a command's function by name, runs it on the calling thread and passes its result to the
 * reply before returning. An unknown name is answered with an error.
 */
#include "services/command_table.h"

#include <utility>

namespace pirm {

bool CommandTable::has_command(std::string_view command) const
{
    return commands_.find(command) != commands_.end();
}

void CommandTable::invoke(Invocation call)
{
    auto entry = commands_.find(call.command);
    if (entry == commands_.end()) {
        call.reply(fail("Command " + call.command + " not found"));
        return;
    }
    call.reply(entry->second(call));
}

void CommandTable::add(std::string command, Handler handler)
{
    // Adding a name twice keeps the later handler.
    commands_.insert_or_assign(std::move(command), std::move(handler));
}

} // namespace pirm
