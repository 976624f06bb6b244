/*
 * Reads single values out of a command's JSON arguments and checks their types before converting,
 * so that the JSON library's conversions do not throw on bad page input. Each reader looks the
 * name up through one helper, then separates an absent value from a wrongly typed one with its own
 * message. The list readers are all or nothing: one bad item rejects the whole argument.
 */
#include "services/args.h"

namespace pirm {
namespace {

// Returns a pointer into args, valid only while args lives unchanged. Arguments that are not an
// object count as having no entries, so callers report a missing argument.
const Json* find(const Json& args, std::string_view name)
{
    if (!args.is_object())
        return nullptr;
    auto entry = args.find(name);
    return entry == args.end() ? nullptr : &*entry;
}

tl::unexpected<Error> missing(std::string_view name)
{
    return fail("missing argument " + std::string(name));
}

tl::unexpected<Error> mistyped(std::string_view name, std::string_view expected)
{
    return fail("invalid argument " + std::string(name) + ": expected " + std::string(expected));
}

} // namespace

Result<std::string> string_arg(const Json& args, std::string_view name)
{
    const Json* value = find(args, name);
    // An explicit null is treated like an absent argument, here and in the other required readers.
    if (value == nullptr || value->is_null())
        return missing(name);
    if (!value->is_string())
        return mistyped(name, "a string");
    return value->get<std::string>();
}

Result<std::optional<std::string>> optional_string_arg(const Json& args, std::string_view name)
{
    const Json* value = find(args, name);
    if (value == nullptr || value->is_null())
        return std::optional<std::string>();
    if (!value->is_string())
        return mistyped(name, "a string");
    return value->get<std::string>();
}

Result<std::int64_t> integer_arg(const Json& args, std::string_view name)
{
    const Json* value = find(args, name);
    if (value == nullptr || value->is_null())
        return missing(name);
    // Goes by how the number is stored, not by its value: 3 passes, but 3.0 is held as floating
    // point and is refused.
    if (!value->is_number_integer())
        return mistyped(name, "an integer");
    return value->get<std::int64_t>();
}

Result<double> number_arg(const Json& args, std::string_view name)
{
    const Json* value = find(args, name);
    if (value == nullptr || value->is_null())
        return missing(name);
    // Integers are accepted too, so 3 reads as 3.0.
    if (!value->is_number())
        return mistyped(name, "a number");
    return value->get<double>();
}

Result<std::vector<std::string>> string_list_arg(const Json& args, std::string_view name)
{
    const Json* value = find(args, name);
    if (value == nullptr || value->is_null())
        return missing(name);
    // An empty list is valid and gives an empty result.
    if (!value->is_array())
        return mistyped(name, "a list of strings");
    std::vector<std::string> items;
    for (const Json& item : *value) {
        if (!item.is_string())
            return mistyped(name, "a list of strings");
        items.push_back(item.get<std::string>());
    }
    return items;
}

Result<std::vector<std::uint8_t>> bytes_arg(const Json& args, std::string_view name)
{
    const Json* value = find(args, name);
    if (value == nullptr || value->is_null())
        return missing(name);
    if (!value->is_array())
        return mistyped(name, "a list of bytes");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(value->size());
    for (const Json& item : *value) {
        // The range is checked before narrowing; otherwise 256 would silently become 0. An
        // unsigned value too large for int64 converts to a negative one, so it is refused as well.
        if (!item.is_number_integer() || item.get<std::int64_t>() < 0 || item.get<std::int64_t>() > 255)
            return mistyped(name, "a list of bytes");
        bytes.push_back(static_cast<std::uint8_t>(item.get<std::int64_t>()));
    }
    return bytes;
}

Json value_arg(const Json& args, std::string_view name)
{
    const Json* value = find(args, name);
    // Does no type check and never fails, so a caller that must tell absent from null cannot use
    // this.
    return value == nullptr ? Json() : *value;
}

} // namespace pirm
