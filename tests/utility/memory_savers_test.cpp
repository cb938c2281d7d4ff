// The low-memory hook asks the tile store, then the newest saver first; savers
// leave the list when destroyed; the length-prefixed string conversions and
// the Rect move of the text code.
#include "utility/memory_savers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utility/classic_strings.h"
#include "utility/tile_memory.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace memory_savers_cases {

using Zantiq::Orvella::Utility::IMemoryPreparer;
using Zantiq::Orvella::Utility::TileMemoryPreparer;

class Store final : public IMemoryPreparer {
public:
    explicit Store(bool room) : room_(room), previous_(TileMemoryPreparer::set(this)) {}
    ~Store() override { TileMemoryPreparer::set(previous_); }
    bool memory_prep(unsigned long long bytes) override {
        asked.push_back(bytes);
        return room_;
    }
    std::vector<unsigned long long> asked;

private:
    bool room_;
    IMemoryPreparer* previous_;
};

class Saver final : public Utility::CMemorySaver {
public:
    Saver(bool gives, std::vector<const Saver*>& log) : gives_(gives), log_(log) {}
    bool ReleaseMemory() override {
        log_.push_back(this);
        return gives_;
    }

private:
    bool gives_;
    std::vector<const Saver*>& log_;
};

TEST(MemorySavers, WithNoSaverTheHookAnswersWhatTheTileStoreDid) {
    ASSERT_EQ(Utility::MemorySavers().First(), nullptr) << "the list starts empty";
    for (bool room : {true, false}) {
        Store store(room);
        EXPECT_EQ(Utility::DSMFreeMemory(), room);
        ASSERT_EQ(store.asked.size(), 1u);
        EXPECT_EQ(store.asked[0], 10000u);
    }
}

TEST(MemorySavers, TheNewestSaverIsAskedFirstAndAGivingOneEndsTheRound) {
    Store full(false);
    std::vector<const Saver*> log;
    Saver older(true, log);
    {
        Saver newer(true, log);
        EXPECT_TRUE(Utility::DSMFreeMemory());
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0], &newer);
    }
    log.clear();
    Saver empty_handed(false, log);
    EXPECT_TRUE(Utility::MemorySavers().DisposeBlock());
    ASSERT_EQ(log.size(), 2u) << "a destroyed saver left the list";
    EXPECT_EQ(log[0], &empty_handed);
    EXPECT_EQ(log[1], &older);

    Utility::MemorySavers().Unregister(&older);
    Utility::MemorySavers().Unregister(&older); // not in the list: nothing changes
    log.clear();
    EXPECT_FALSE(Utility::DSMFreeMemory()) << "no room and no saver gave anything";
    EXPECT_EQ(log.size(), 1u);
    Utility::MemorySavers().Register(&older); // its destructor takes it out again
}

TEST(ClassicStrings, LengthPrefixedConversions) {
    unsigned char p[256];
    Utility::ConvertCToPascalString("", p);
    EXPECT_EQ(p[0], 0);
    Utility::ConvertCToPascalString("Orvella", p);
    EXPECT_EQ(p[0], 7);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), 7), "Orvella");
    const std::string longer(300, 'x');
    Utility::ConvertCToPascalString(longer.c_str(), p);
    EXPECT_EQ(p[0], 255) << "a longer text is cut to what the form holds";

    char c[256];
    const unsigned char none[] = {0};
    EXPECT_STREQ(Utility::ConvertPascalToCString(none, c), "");
    const unsigned char word[] = {3, 'i', 'n', 'k'};
    EXPECT_STREQ(Utility::ConvertPascalToCString(word, c), "ink");
}

TEST(ClassicStrings, TranslateRectMovesEveryEdge) {
    Rect r{10, 20, 30, 40};
    Utility::TranslateRect(r, Point{5, -5});
    EXPECT_EQ(r.top, 15);
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.bottom, 35);
    EXPECT_EQ(r.right, 35);
}

} // namespace memory_savers_cases
