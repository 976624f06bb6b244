#include "services/sql/command_args.h"

#include "services/sql/utf8.h"

namespace pirm::sql {

namespace {

tl::unexpected<Error> invalid(std::string_view command, std::string_view key, std::string_view problem)
{
    return fail("invalid argument \"" + std::string(key) + "\" of command \"" + std::string(command)
        + "\": " + std::string(problem));
}

Result<> check_object(std::string_view command, const Json& args)
{
    if (!args.is_object()) {
        return fail("invalid arguments of command \"" + std::string(command) + "\": expected an object");
    }
    return {};
}

bool all_text_valid(const Json& value)
{
    if (value.is_string()) {
        return is_valid_utf8(value.get_ref<const std::string&>());
    }
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            if (!is_valid_utf8(key) || !all_text_valid(member)) {
                return false;
            }
        }
    } else if (value.is_array()) {
        for (const auto& item : value) {
            if (!all_text_valid(item)) {
                return false;
            }
        }
    }
    return true;
}

Result<std::string> text(std::string_view command, const Json& args, std::string_view key)
{
    const auto found = args.find(key);
    if (found == args.end()) {
        return invalid(command, key, "missing");
    }
    if (!found->is_string()) {
        return invalid(command, key, "expected a string");
    }
    const auto& value = found->get_ref<const std::string&>();
    if (!is_valid_utf8(value)) {
        return invalid(command, key, "text is not valid UTF-8");
    }
    return value;
}

} // namespace

Result<std::string> load_args(const Json& args)
{
    if (auto checked = check_object("load", args); !checked) {
        return tl::unexpected(checked.error());
    }
    return text("load", args, "db");
}

Result<StatementArgs> statement_args(std::string_view command, Json args)
{
    if (auto checked = check_object(command, args); !checked) {
        return tl::unexpected(checked.error());
    }
    auto db = text(command, args, "db");
    if (!db) {
        return tl::unexpected(db.error());
    }
    auto query = text(command, args, "query");
    if (!query) {
        return tl::unexpected(query.error());
    }
    Json values = Json::array();
    if (auto found = args.find("values"); found != args.end() && !found->is_null()) {
        if (!found->is_array()) {
            return invalid(command, "values", "expected an array");
        }
        if (!all_text_valid(*found)) {
            return invalid(command, "values", "text is not valid UTF-8");
        }
        values = std::move(*found);
    }
    return StatementArgs{std::move(*db), std::move(*query), std::move(values)};
}

Result<std::optional<std::string>> close_args(const Json& args)
{
    if (args.is_null()) {
        return std::nullopt;
    }
    if (auto checked = check_object("close", args); !checked) {
        return tl::unexpected(checked.error());
    }
    if (const auto found = args.find("db"); found == args.end() || found->is_null()) {
        return std::nullopt;
    }
    return text("close", args, "db");
}

} // namespace pirm::sql
