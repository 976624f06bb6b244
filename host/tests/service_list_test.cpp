/*
 * Checks that a service list keeps one entry per name: adding a name again drops the earlier entry
 * and puts the new one at the end. The services do nothing; they only carry a name and a number.
 */
#include "src/service_list.h"

#include <gtest/gtest.h>

namespace {

class NamedService final : public pirm::Service {
public:
    NamedService(std::string name, int generation)
        : name_(std::move(name))
        , generation(generation)
    {
    }
    std::string_view name() const override { return name_; }
    bool has_command(std::string_view) const override { return false; }
    void invoke(pirm::Invocation) override {}

    std::string name_;
    // Tells apart two services of the same name, which the name alone could not.
    int generation;
};

std::vector<std::string> names(const pirm::ServiceList& list)
{
    std::vector<std::string> out;
    for (const auto& service : list)
        out.emplace_back(service->name());
    return out;
}

TEST(ServiceList, ARepeatedNameReplacesTheEarlierEntryAtTheEnd)
{
    pirm::ServiceList list;
    for (const char* name : {"fs", "sql", "opener"})
        list.add(std::make_unique<NamedService>(name, 1));
    list.add(std::make_unique<NamedService>("fs", 2));

    EXPECT_EQ(names(list), (std::vector<std::string>{"sql", "opener", "fs"}));
    // The cast holds because this test adds nothing but NamedService objects.
    EXPECT_EQ(static_cast<NamedService*>(list.find("fs"))->generation, 2);
    EXPECT_EQ(list.find("deep-link"), nullptr);

    // Replaces an entry that is already the last one; the size must stay at three.
    list.add(std::make_unique<NamedService>("fs", 3));
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(static_cast<NamedService*>(list.find("fs"))->generation, 3);
}

} // namespace
