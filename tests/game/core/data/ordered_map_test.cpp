/*
 * Pins down the contract of OrderedMap, mostly through a string-to-int alias: entries enumerate in
 * the order their keys first arrived, and key lookups stay right after erasing and sorting. An
 * absent key gives null, end() or an exception, never a new entry. Each test builds its own maps,
 * and keysOf turns the order into a vector that a single comparison can check.
 */
#include "game/core/data/ordered_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Map = OrderedMap<std::string, int>;

std::vector<std::string> keysOf(const Map& m) {
    return m.keys();
}

TEST(OrderedMapTest, EnumeratesInFirstInsertionOrderAndAssignKeepsPlace) {
    Map m;
    m.insert_or_assign("c", 1);
    m.insert_or_assign("a", 2);
    m.insert_or_assign("b", 3);
    auto [it, inserted] = m.insert_or_assign("a", 20);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(it->first, "a");
    EXPECT_EQ((std::vector<std::string>{"c", "a", "b"}), keysOf(m));
    EXPECT_EQ(20, m.at("a"));
}

TEST(OrderedMapTest, LookupsNeverInsert) {
    Map m{{"x", 1}};
    EXPECT_EQ(nullptr, m.get("missing"));
    EXPECT_EQ(m.end(), m.find("missing"));
    EXPECT_FALSE(m.contains("missing"));
    EXPECT_THROW(m.at("missing"), std::out_of_range);
    EXPECT_EQ(1u, m.size());
}

TEST(OrderedMapTest, EraseKeepsOrderAndLaterLookupsRight) {
    Map m;
    for (int i = 0; i < 6; ++i) m.insert_or_assign(std::to_string(i), i);
    EXPECT_EQ(1u, m.erase("2"));
    EXPECT_EQ(0u, m.erase("2"));
    // Taking out the front entry shifts the position of the rest, so a stale key-to-position index
    // would show up in the lookups below.
    m.erase(m.find("0"));
    EXPECT_EQ((std::vector<std::string>{"1", "3", "4", "5"}), keysOf(m));
    for (const char* k : {"1", "3", "4", "5"}) {
        ASSERT_NE(m.end(), m.find(k)) << k;
        EXPECT_EQ(k, m.find(k)->first);
        EXPECT_EQ(std::stoi(k), *m.get(k));
    }
    // An erased key that returns counts as new: after 1, 3, 4 and 5 it lands at position 4, not in
    // its old place.
    m.insert_or_assign("2", 22);
    EXPECT_EQ("2", m.entryAt(4).first);
}

TEST(OrderedMapTest, ValuesStayPutWhileOthersAreInserted) {
    Map m;
    m.insert_or_assign("first", 1);
    int* p = m.get("first");
    // A thousand inserts would force a plain growing array to move its elements, so p stays usable
    // only if values keep their address.
    for (int i = 0; i < 1000; ++i) m.insert_or_assign("k" + std::to_string(i), i);
    *p = 99;
    EXPECT_EQ(99, m.at("first"));
}

TEST(OrderedMapTest, StableSortKeepsEqualEntriesInOrderAndReindexes) {
    Map m{{"a", 3}, {"b", 5}, {"c", 4}, {"d", 5}, {"e", 3}};
    // Descending by value gives 5, 5, 4, 3, 3; the ties keep b before d and a before e.
    m.stableSort([](const auto& x, const auto& y) { return x.second > y.second; });
    EXPECT_EQ((std::vector<std::string>{"b", "d", "c", "a", "e"}), keysOf(m));
    EXPECT_EQ("c", m.find("c")->first);
    m.erase("b");
    EXPECT_EQ((std::vector<std::string>{"d", "c", "a", "e"}), keysOf(m));
    EXPECT_EQ(3, m.at("e"));
}

TEST(OrderedMapTest, CopiesAreIndependent) {
    Map a{{"x", 1}, {"y", 2}};
    Map b = a;
    b.insert_or_assign("x", 10);
    b.erase("y");
    EXPECT_EQ(1, a.at("x"));
    EXPECT_TRUE(a.contains("y"));
    a = b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(1u, a.size());
}

TEST(OrderedMapTest, TryEmplaceLeavesAnExistingEntry) {
    Map m{{"x", 1}};
    EXPECT_FALSE(m.try_emplace("x", 5).second);
    EXPECT_EQ(1, m.at("x"));
    EXPECT_TRUE(m.try_emplace("y", 5).second);
    EXPECT_EQ(5, m.at("y"));
}

TEST(OrderedMapTest, IntegerKeys) {
    OrderedMap<int, std::string> m;
    m.insert_or_assign(111, "boss");
    m.insert_or_assign(3, "grunt");
    EXPECT_EQ("grunt", m.at(3));
    EXPECT_EQ(111, m.begin()->first);
}

}  // namespace
