// Tests of the display-name-to-key table.
#include "resources/reverse_lookup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct P {
    unsigned char bytes[256];
    explicit P(const std::string& s) {
        bytes[0] = (unsigned char)s.size();
        std::memcpy(bytes + 1, s.data(), s.size());
    }
    std::string str() const {
        return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]);
    }
};

std::string keyOf(const CReverseLookup& table, const std::string& name) {
    P out("");
    table.getKey(P(name).bytes, out.bytes);
    return out.str();
}

TEST(ReverseLookup, LastAddWinsAndKeysMayRepeat) {
    CReverseLookup table;
    table.add(P("A").bytes, P("K1").bytes);
    table.add(P("A").bytes, P("K2").bytes);
    table.add(P("B").bytes, P("K2").bytes);
    table.add(P("").bytes, P("empty-key").bytes);
    EXPECT_EQ(keyOf(table, "A"), "K2");
    EXPECT_EQ(keyOf(table, "B"), "K2");
    EXPECT_EQ(keyOf(table, ""), "empty-key");
    EXPECT_EQ(keyOf(table, "a"), "a"); // case counts
    EXPECT_EQ(keyOf(table, "Unknown \x8E"), "Unknown \x8E");
}

TEST(ReverseLookup, InPlaceForms) {
    CReverseLookup table;
    P buffer("Shown");
    table.convertToKey(buffer.bytes);
    EXPECT_EQ(buffer.str(), "Shown");
    table.add(P("Shown").bytes, P("<tag:17000_3>").bytes);
    table.getKey(buffer.bytes, buffer.bytes);
    EXPECT_EQ(buffer.str(), "<tag:17000_3>");
    P again("Shown");
    table.convertToKey(again.bytes);
    EXPECT_EQ(again.str(), "<tag:17000_3>");
}

} // namespace
