#pragma once

#include "services/service.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace pirm {

// A service whose commands answer at once: each command is a function from the call to
// its answer, kept in a table by name.
class CommandTable : public Service {
public:
    using Handler = std::function<Result<Json>(const Invocation&)>;

    std::string_view name() const override { return name_; }
    bool has_command(std::string_view command) const override;
    void invoke(Invocation call) override;

protected:
    explicit CommandTable(std::string name)
        : name_(std::move(name))
    {
    }

    void add(std::string command, Handler handler);

private:
    std::string name_;
    std::map<std::string, Handler, std::less<>> commands_;
};

} // namespace pirm
