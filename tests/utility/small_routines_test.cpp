// The 16-bit rotate, the double-click interval, the transparency mix and the
// owner's kept objects.
#include "utility/owned_parts.h"
#include "utility/small_routines.h"

#include <gtest/gtest.h>

#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

TEST(SmallRoutines, RotateLeftBySixteenBitPlaces) {
    // The bit pushed out at the top comes back at the bottom: 0x8001 becomes 0x0002 with bit 0 set
    // again.
    EXPECT_EQ(Utility::rotate(0x8001, 1), 0x0003);
    EXPECT_EQ(Utility::rotate(0x1234, 16), 0x1234);
    EXPECT_EQ(Utility::rotate(0x1234, 0), 0x1234);
    EXPECT_EQ(Utility::rotate(0x1234, 4), 0x2341);
    // Only the low four bits of the count matter: 17 acts as 1, and 16 above acts as 0.
    EXPECT_EQ(Utility::rotate(0x1234, 17), 0x2468);
    EXPECT_EQ(Utility::rotate(0x8000, -1), 0x4000); // -1 & 15 = 15
}

TEST(SmallRoutines, DoubleClickIntervalIs32Ticks) {
    EXPECT_EQ(Utility::GetDoubleTime(), 32u);
}

TEST(TransMix, FullWeightGivesSourceColourOpaque) {
    // A top byte of 0 means opaque. Full weight discards the destination's mask as well as its
    // colour, and the source's own top byte is ignored, as 0x7F in the next check shows.
    EXPECT_EQ(Utility::TransMix(0x00123456, 0x40ABCDEF, 65536), 0x00123456u);
    EXPECT_EQ(Utility::TransMix(0x7F123456, 0x00ABCDEF, 65536), 0x00123456u);
}

TEST(TransMix, ZeroWeightKeepsOpaqueDestination) {
    EXPECT_EQ(Utility::TransMix(0x00123456, 0x00ABCDEF, 0), 0x00ABCDEFu);
}

TEST(TransMix, FullyAbsentDestinationTakesSourceColour) {
    // At weight 0 the mask stays 0xFF, yet the colour is the source's, because an absent
    // destination has no colour to contribute.
    EXPECT_EQ(Utility::TransMix(0x00123456, 0xFFABCDEF, 0), 0xFF123456u);
    // g = (32768 - 128) >> 8 = 127: mask 128.
    EXPECT_EQ(Utility::TransMix(0x00123456, 0xFFABCDEF, 32768), 0x80123456u);
}

TEST(TransMix, HalfMixThroughTransparency) {
    // Red into half-transparent blue: mask 64, colour re-spread over it.
    EXPECT_EQ(Utility::TransMix(0x00FF0000, 0x800000FF, 32768), 0x40AB0055u);
}

TEST(TransMix, EqualColoursKeepMaskTakeSourceColour) {
    EXPECT_EQ(Utility::TransMix(0x00102030, 0x80102030, 32768), 0x40102030u);
}

TEST(TransMix, WeightsOutsideRangeAreClamped) {
    EXPECT_EQ(Utility::TransMix(0x00123456, 0x40ABCDEF, 1 << 30),
              Utility::TransMix(0x00123456, 0x40ABCDEF, 65536));
    EXPECT_EQ(Utility::TransMix(0x00123456, 0x40ABCDEF, -5),
              Utility::TransMix(0x00123456, 0x40ABCDEF, 0));
    // The largest signed 32-bit value: the weight must be clamped before it is multiplied.
    EXPECT_EQ(Utility::TransMix(0x00123456, 0xC0ABCDEF, 0x7FFFFFFF), 0x00123456u);
}

// One object of each type, the same one every time; a constructor may ask
// for another; they go with their owner, the latest made first.
std::vector<int>* gLeavingOrder = nullptr;
// The destructor logs N, so the vector behind gLeavingOrder must outlive the owner of the parts.
template <int N> struct Part {
    int uses = 0;
    ~Part() {
        if (gLeavingOrder) gLeavingOrder->push_back(N);
    }
};
// The default argument reads sOwner at each construction, so sOwner must be set before
// held<AsksForAnother>() is called. The constructor then re-enters held() on the same owner while
// its own object is still being made.
struct AsksForAnother {
    explicit AsksForAnother(Zantiq::Orvella::Utility::OwnedParts* parts = sOwner) : other(&parts->held<Part<1>>()) {}
    Part<1>* other;
    static inline Zantiq::Orvella::Utility::OwnedParts* sOwner = nullptr;
};

TEST(OwnedParts, KeepOneOfEachTypeAndLetThemGoLatestFirst) {
    std::vector<int> order;
    gLeavingOrder = &order;
    {
        Zantiq::Orvella::Utility::OwnedParts parts;
        AsksForAnother::sOwner = &parts;
        parts.held<Part<0>>().uses = 5;
        EXPECT_EQ(parts.held<Part<0>>().uses, 5) << "the same object again";
        EXPECT_EQ(parts.held<AsksForAnother>().other, &parts.held<Part<1>>());
        parts.held<Part<2>>();
        // Part<0>, AsksForAnother, the Part<1> it asked for, and Part<2>. AsksForAnother logs
        // nothing when it goes, so the order below has three entries.
        EXPECT_EQ(parts.size(), 4u);
        AsksForAnother::sOwner = nullptr;
    }
    EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
    gLeavingOrder = nullptr;
}

} // namespace
