/*
 * Checks the JSON arguments of the database commands and turns them into typed values, so that
 * later code need not look at the JSON's shape again. Each entry point first checks that it has an
 * object, then reads the members through the shared helpers text and values_of. The first problem
 * ends the parsing with an error naming the command and the argument. Bound values are moved out
 * of the JSON, not copied.
 */
#include "services/sql/command_args.h"

#include "services/sql/utf8.h"

#include <utility>
#include <vector>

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

// Checks object keys as well as strings, at every level. It calls itself once per level, so the
// caller limits the nesting first.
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

// The string member `key` of a record, reported under `name` (the key itself unless given).
Result<std::string> text(
    std::string_view command, const Json& args, std::string_view key, std::string_view name = {})
{
    // The separate name lets an error point into a batch: the member "query" of the third record
    // is reported as "statements[2].query".
    if (name.empty()) {
        name = key;
    }
    const auto found = args.find(key);
    if (found == args.end()) {
        return invalid(command, name, "missing");
    }
    if (!found->is_string()) {
        return invalid(command, name, "expected a string");
    }
    const auto& value = found->get_ref<const std::string&>();
    if (!is_valid_utf8(value)) {
        return invalid(command, name, "text is not valid UTF-8");
    }
    return value;
}

// The parameters of a statement record: an array, none when absent or null.
Result<Json> values_of(std::string_view command, std::string_view name, Json& record)
{
    const auto found = record.find("values");
    if (found == record.end() || found->is_null()) {
        return Json::array();
    }
    if (!found->is_array()) {
        return invalid(command, name, "expected an array");
    }
    // The array itself is one level.
    if (nested_deeper_than(*found, kMaxNesting + 1)) {
        return invalid(
            command, name, "arrays and objects nest deeper than " + std::to_string(kMaxNesting) + " levels");
    }
    // Must come after the depth check, which bounds the recursion of all_text_valid.
    if (!all_text_valid(*found)) {
        return invalid(command, name, "text is not valid UTF-8");
    }
    // Empties the member in the caller's record, which is why the record is taken by non-const
    // reference.
    return std::move(*found);
}

} // namespace

// Walks the value with its own stack instead of recursion, so deep input cannot exhaust the call
// stack. The depth of an entry is the number of arrays and objects around it.
bool nested_deeper_than(const Json& value, std::size_t limit)
{
    std::vector<std::pair<const Json*, std::size_t>> open{{&value, 0}};
    while (!open.empty()) {
        const auto [current, depth] = open.back();
        open.pop_back();
        // Iterating over a plain JSON value yields the value itself, so without this skip it would
        // be pushed again as its own child.
        if (!current->is_structured()) {
            continue;
        }
        // With [[1]] and a limit of 1, the outer array counts 1 and passes, and the inner one
        // counts 2 and returns true. With a limit of 2 the result is false.
        if (depth + 1 > limit) {
            return true;
        }
        for (const auto& item : *current) {
            open.emplace_back(&item, depth + 1);
        }
    }
    return false;
}

Result<std::string> load_args(const Json& args)
{
    if (auto checked = check_object("load", args); !checked) {
        return tl::unexpected(checked.error());
    }
    return text("load", args, "db");
}

// Takes the arguments by value because values_of moves the parameters out of them.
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
    // Parameters left out or null become an empty array, so the result holds an array in each
    // case.
    auto values = values_of(command, "values", args);
    if (!values) {
        return tl::unexpected(values.error());
    }
    return StatementArgs{std::move(*db), std::move(*query), std::move(*values)};
}

Result<BatchArgs> batch_args(Json args)
{
    constexpr std::string_view command = "batch";
    if (auto checked = check_object(command, args); !checked) {
        return tl::unexpected(checked.error());
    }
    auto db = text(command, args, "db");
    if (!db) {
        return tl::unexpected(db.error());
    }
    const auto found = args.find("statements");
    if (found == args.end()) {
        return invalid(command, "statements", "missing");
    }
    if (!found->is_array()) {
        return invalid(command, "statements", "expected an array");
    }
    BatchArgs batch{std::move(*db), {}};
    batch.statements.reserve(found->size());
    // One bad record fails the whole batch, and none of its statements are returned. The index is
    // needed for the names in the errors. An empty array gives a batch without statements.
    for (std::size_t i = 0; i < found->size(); ++i) {
        Json& entry = (*found)[i];
        const std::string key = "statements[" + std::to_string(i) + "]";
        if (!entry.is_object()) {
            return invalid(command, key, "expected an object");
        }
        auto query = text(command, entry, "query", key + ".query");
        if (!query) {
            return tl::unexpected(query.error());
        }
        auto values = values_of(command, key + ".values", entry);
        if (!values) {
            return tl::unexpected(values.error());
        }
        batch.statements.push_back(Statement{std::move(*query), std::move(*values)});
    }
    return batch;
}

// No value means that no database was named: the arguments are null, or "db" is absent or null.
// When "db" is there, it must be a string of valid UTF-8, and an empty string still counts as a
// name.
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
