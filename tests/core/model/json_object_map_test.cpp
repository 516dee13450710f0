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
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid"})); // insertion order, one entry per key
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

// Past a few dozen members an object looks keys up through its index; it must agree with the
// members through every change.
TEST(JsonObjectMap, LargeObjectsKeepOrderAndFindEveryKeyThroughChanges) {
    constexpr int kMembers = 5000;
    std::string text = "{";
    for (int i = 0; i < kMembers; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    // A duplicate of an early member: the last value wins, the first place stays.
    text += ",\"k7\":\"again\"}";
    Json object = Json::parse(text);
    auto& members = object.get_ref<Json::object_t&>();
    EXPECT_TRUE(members.isIndexed());
    ASSERT_EQ(object.size(), std::size_t(kMembers));
    EXPECT_EQ(std::next(object.begin(), 7).key(), "k7");
    EXPECT_EQ(object.at("k7"), "again");
    EXPECT_EQ(std::prev(object.end()).key(), "k" + std::to_string(kMembers - 1));

    // Erasing moves later members down; each is still found where it now stands.
    EXPECT_EQ(object.erase("k10"), 1u);
    object.erase(object.begin());
    EXPECT_FALSE(object.contains("k0"));
    EXPECT_FALSE(object.contains("k10"));
    for (int i = 1; i < kMembers; ++i) {
        if (i == 10) continue;
        const std::string key = "k" + std::to_string(i);
        const auto found = members.find(key);
        ASSERT_NE(found, members.end()) << key;
        ASSERT_EQ(found->first, key);
    }
    object["added"] = true;
    EXPECT_EQ(std::prev(object.end()).key(), "added");

    // A copy has an index of its own; equal objects compare equal, another order does not.
    Json copy = object;
    copy["k1"] = "changed";
    EXPECT_EQ(object.at("k1"), 1);
    EXPECT_EQ(copy.at("k1"), "changed");
    EXPECT_EQ(Json::parse(object.dump()), object);
    EXPECT_NE(Json::parse(R"({"a":1,"b":2})"), Json::parse(R"({"b":2,"a":1})"));

    // Shrinking to a small object falls back to scanning.
    members.erase(members.begin() + 3, members.end());
    EXPECT_FALSE(members.isIndexed());
    EXPECT_EQ(object.dump(), R"({"k1":1,"k2":2,"k3":3})");
    EXPECT_EQ(object.at("k2"), 2);
    members.clear();
    EXPECT_TRUE(object.empty());
}
