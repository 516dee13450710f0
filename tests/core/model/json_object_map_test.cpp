#include <gtest/gtest.h>

#include <type_traits>

#include "coding/Coding.h"

using namespace kq;

// Growing an object must move its members, not deep-copy them with all their children.
static_assert(std::is_nothrow_move_constructible_v<Json::object_t::value_type>);

TEST(JsonObjectMap, BehavesAsAnOrderedObject) {
    Json object = Json::parse(R"({"zeta":1,"alpha":{"inner":[1,2]},"mid":"x","alpha":{"inner":[3]}})");
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid"}));  // insertion order, one entry per key
    EXPECT_EQ(object.at("alpha").at("inner"), Json::parse("[3]"));       // the last duplicate wins
    EXPECT_EQ(object.dump(), R"({"zeta":1,"alpha":{"inner":[3]},"mid":"x"})");

    EXPECT_EQ(object.erase("alpha"), 1u);
    EXPECT_EQ(object.erase("missing"), 0u);
    object.erase(object.begin());
    object["new"] = nullptr;
    EXPECT_EQ(object.dump(), R"({"mid":"x","new":null})");
    EXPECT_TRUE(object.contains("mid"));
    EXPECT_EQ(object.count("new"), 1u);
    EXPECT_THROW(object.at("zeta"), nlohmann::json::out_of_range);
    const Json& constant = object;
    EXPECT_EQ(constant["mid"], "x");

    Json built = Json::object();
    for (int i = 0; i < 100; ++i) built["k" + std::to_string(i)] = Json::array({i, Json::object({{"v", i}})});
    EXPECT_EQ(built.size(), 100u);
    EXPECT_EQ(built.begin().key(), "k0");
    EXPECT_EQ(built.at("k57")[1].at("v"), 57);
    EXPECT_EQ(Json::parse(built.dump()), built);
}
