#include "json/OrderedMap.h"

#include <gtest/gtest.h>

#include <string>

namespace json {
namespace {

// Sizes on both sides of the point where the map starts keeping a hash index.
class OrderedMapSizes : public testing::TestWithParam<int> {};

TEST_P(OrderedMapSizes, KeepsInsertionOrderThroughEveryChange) {
    const int count = GetParam();
    OrderedMap<std::string, int> map;
    std::vector<std::string> order;
    for (int i = 0; i < count; ++i) {
        const std::string key = std::to_string((i * 7919) % 1000);  // unsorted, no repeats below 1000
        EXPECT_TRUE(map.insert(key, i).second);
        order.push_back(key);
    }
    EXPECT_FALSE(map.insert(order[0], -1).second);  // an existing key keeps its entry
    map.insert_or_assign(order[1], -2);            // ... and its place when assigned
    map[order[2]] += 100;
    map["new"] = 5;
    order.push_back("new");
    EXPECT_TRUE(map.erase(order[3]));
    EXPECT_FALSE(map.erase("absent"));
    order.erase(order.begin() + 3);

    const OrderedMap<std::string, int> copy = map;
    for (const OrderedMap<std::string, int>* m : {&std::as_const(map), &copy}) {
        std::vector<std::string> keys;
        for (const auto& [key, value] : *m) keys.push_back(key);
        EXPECT_EQ(keys, order);
        for (std::size_t i = 0; i < order.size(); ++i) EXPECT_TRUE(m->contains(order[i])) << order[i];
        EXPECT_EQ(*m->FindValue(order[0]), 0);
        EXPECT_EQ(*m->FindValue(order[1]), -2);
        EXPECT_EQ(*m->FindValue(order[2]), 102);
        EXPECT_EQ(m->FindValue("absent"), nullptr);
    }
    EXPECT_EQ(map, copy);
}

INSTANTIATE_TEST_SUITE_P(Sizes, OrderedMapSizes, testing::Values(5, 17, 60),
                         [](const testing::TestParamInfo<int>& info) { return "Keys" + std::to_string(info.param); });

}  // namespace
}  // namespace json
