// Tests of the shared small routines: rounding, colour records, swaps, bounds,
// the alert switch, the abort test, 16-bit fills and the PICH block.
#include "resources/common_routines.h"

#include "platform/services/app_services.h"
#include "platform/classic/memory.h"
#include "resources/event_clock.h"
#include "utility/random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include "support/test_support.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using Zantiq::Orvella::Framework::ICombinedServices;
using Zantiq::Orvella::Framework::AppServicesSlot;

TEST(CommonRoutinesNumbers, RoundingFollowsItsOwnRules) {
    // Halves move away from zero here, 2.5 to 3 and -2.5 to -3. The result is 16 bits wide and
    // wraps rather than clamps: 70000 - 65536 = 4464.
    struct Case {
        float in;
        short out;
    } iroundCases[] = {{2.5f, 3}, {-2.5f, -3}, {2.49f, 2}, {-0.4f, 0}, {0.0f, 0}, {70000.0f, 4464}};
    for (const Case& c : iroundCases)
        EXPECT_EQ(iround(c.in), c.out) << c.in;

    // These halves give 2 and -2 where iround gives 3 and -3, so the two routines cannot stand in
    // for each other.
    struct DCase {
        double in;
        int out;
    } drndCases[] = {{2.5, 2}, {-2.5, -2}, {2.6, 3}, {-2.6, -3}, {2.4, 2}, {0.0, 0}};
    for (const DCase& c : drndCases)
        EXPECT_EQ(drnd(c.in), c.out) << c.in;
}

TEST(CommonRoutinesNumbers, MakeRGBColorScalesEachByte) {
    RGBColor c;
    // An 8-bit channel is multiplied by 257 to fill 16 bits: 0xFF becomes 0xFFFF and 0x80 becomes
    // 0x8080.
    make_RGBColor(&c, 0x00FF8000);
    EXPECT_EQ(c.red, 0xFFFF);
    EXPECT_EQ(c.green, 0x8080);
    EXPECT_EQ(c.blue, 0);
    // The top byte 0xAB must not leak into red, which stays 0; the lowest byte 1 becomes 1 * 257.
    make_RGBColor(&c, 0xAB000001);
    EXPECT_EQ(c.red, 0);
    EXPECT_EQ(c.blue, 257);
}

TEST(CommonRoutinesNumbers, ConcFixRandIsTwiceTheMeanDistanceFromHalf) {
    Utility::random_going = true;
    // A fixed seed makes the sequence repeatable, so a failing round can be reproduced.
    Utility::seed = 12345;
    for (int round = 0; round < 50; ++round) {
        // The seed is copied before the call, so the same three steps can be worked out here
        // independently.
        int state = Utility::seed;
        unsigned sum = 0;
        for (int i = 0; i < 3; ++i) {
            state = Utility::random_step(state);
            // Bits 15 to 30 of the state form one draw from 0 to 65535.
            sum += (unsigned(state) >> 15) & 0xFFFF;
        }
        // The division truncates before the distance is taken. A sum of 100000 gives 33333, and 2
        // * (33333 - 32768) = 1130.
        const int mean = int(sum / 3);
        const int expected = 2 * (mean > 0x8000 ? mean - 0x8000 : 0x8000 - mean);
        const Fixed got = ConcFixRand();
        EXPECT_EQ(got, expected);
        EXPECT_GE(got, 0);
        // The upper limit is inclusive: a mean of 0 lies 0x8000 from the middle, and twice that is
        // 0x10000.
        EXPECT_LE(got, 0x10000);
        // One call must use up exactly three generator steps and store the last state back in the
        // shared seed.
        EXPECT_EQ(Utility::seed, state);
    }
}

TEST(CommonRoutinesNumbers, SystemVersionIsModern) {
    EXPECT_GE(GetMacOSVersion(), 0x1000);
    EXPECT_EQ(MacOsVersion, GetMacOSVersion());
    EXPECT_TRUE(systemX);
}

TEST(CommonRoutinesSwaps, ReverseTheirBytes) {
    unsigned short us = 0x1234;
    short_swap(&us);
    EXPECT_EQ(us, 0x3412);
    int i = 0x01020304;
    int_swap(&i);
    EXPECT_EQ(i, 0x04030201);
    // long_swap works on a 4-byte int here, so it undoes the int_swap above.
    long_swap(&i);
    EXPECT_EQ(i, 0x01020304);
    double d = 1.5;
    double_swap(&d);
    double_swap(&d);
    EXPECT_EQ(d, 1.5);
    float f = 1.0f;
    swap_float(&f);
    // The bytes are examined instead of the float, because the reversed pattern no longer stands
    // for 1.0.
    unsigned char fb[4];
    std::memcpy(fb, &f, 4);
    EXPECT_EQ(fb[0], 0x3F); // big-endian 1.0f is 3F 80 00 00
    EXPECT_EQ(fb[1], 0x80);

    char three[] = {'a', 'b', 'c'};
    // The count is in bytes, and an odd count leaves the middle byte where it is.
    Swap(3, three);
    EXPECT_EQ(std::string(three, 3), "cba");
    // The second byte lies beyond the count of 1 and shows that nothing past it is touched.
    char one[] = {'x', 'y'};
    Swap(1, one);
    EXPECT_EQ(std::string(one, 2), "xy");
    Swap(-4, one);
    EXPECT_EQ(std::string(one, 2), "xy");
}

TEST(CommonRoutinesBounds, EmptyBoundsAbsorbWhatIsAdded) {
    int b[4];
    null_bounds(b);
    // Empty bounds are inside out, with minima at the top of the int range and maxima at the
    // bottom. The first point or box added therefore replaces all four values without a special
    // case for empty.
    EXPECT_EQ(b[0], 0x7FFFFFFF);
    EXPECT_EQ(b[2], -0x7FFFFFFF);
    const int p[2] = {-5, 7};
    add_point_to_bounds(p, b);
    EXPECT_EQ((std::vector<int>{b, b + 4}), (std::vector<int>{-5, 7, -5, 7}));

    null_bounds(b);
    const int a[4] = {1, 2, 3, 4};
    add_bounds_to_bounds(a, b);
    EXPECT_EQ((std::vector<int>{b, b + 4}), (std::vector<int>{1, 2, 3, 4}));
    // Elements 0 and 1 are minima, 2 and 3 maxima. Joining with {1, 2, 3, 4} gives min(1, 0) = 0,
    // min(2, 3) = 2, max(3, 2) = 3 and max(4, 10) = 10.
    const int c[4] = {0, 3, 2, 10};
    add_bounds_to_bounds(c, b);
    EXPECT_EQ((std::vector<int>{b, b + 4}), (std::vector<int>{0, 2, 3, 10}));
    // The second argument receives the result: the larger minima and the smaller maxima.
    intersect_bounds(a, b);
    EXPECT_EQ((std::vector<int>{b, b + 4}), (std::vector<int>{1, 2, 3, 4}));
}

TEST(CommonRoutinesBounds, SharedEdgeTouches) {
    const int left[4] = {0, 0, 10, 10};
    const int right[4] = {10, 0, 20, 10};
    // This box starts at 11, one past the edge at 10, which is the smallest gap that counts as
    // outside.
    const int far[4] = {11, 0, 20, 10};
    EXPECT_FALSE(bounds_outside_bounds(left, right));
    EXPECT_FALSE(bounds_outside_bounds(right, left));
    EXPECT_TRUE(bounds_outside_bounds(left, far));
    EXPECT_TRUE(bounds_outside_bounds(far, left));
    for (int y = 0; y <= 10; ++y) {
        const int p[2] = {10, y};
        // Edges are inclusive, so a point with x = 10 belongs to both neighbours.
        EXPECT_TRUE(point_within_bounds(p, left));
        EXPECT_TRUE(point_within_bounds(p, right));
    }
    const int inner[4] = {1, 1, 10, 10};
    EXPECT_TRUE(bounds_within_bounds(inner, left));
    EXPECT_FALSE(bounds_within_bounds(left, inner));
}

// A services object whose only difference is the chromeless feature.
class ChromelessServices : public ICombinedServices {
public:
    ::Rect getMainMonitorRect(bool) override { return ::Rect{0, 0, 100, 100}; }
    void adjustRectForScrollBars(Zantiq::Orvella::Platform::Rect&) const override {}
    bool memoryPrepare(unsigned long) override { return true; }
    bool FeatureEnabled(const std::string& name) override { return name == "Chromeless-Mode"; }
};

TEST(CommonRoutinesAlerts, ChromelessModeSilencesAlerts) {
    SetNoAlerts(false);
    EXPECT_FALSE(NoAlerts());
    SetNoAlerts(true);
    EXPECT_TRUE(NoAlerts());
    // The switch goes off again so that silence further down can come only from the services
    // object.
    SetNoAlerts(false);
    // Declared before the slot guard, so it is destroyed after it and outlives its time in the
    // slot.
    ChromelessServices services;
    orvella_test::ScopedSlot<Zantiq::Orvella::Framework::AppServicesSlot> restoreAppServices(&services);
    EXPECT_TRUE(NoAlerts());
    // With the slot empty, the switch alone decides, and it is still off.
    AppServicesSlot::set(nullptr);
    EXPECT_FALSE(NoAlerts());
}

bool g_cancelPressed = false;
bool cancelProbe() {
    const bool pressed = g_cancelPressed;
    g_cancelPressed = false; // the key press is consumed
    return pressed;
}

TEST(CommonRoutinesAlerts, AbortIsSticky) {
    aborted = false;
    struct KeyPresses : IEventClock {
        bool user_cancelled() override { return cancelProbe(); }
    } key_presses;
    EventClock::set(&key_presses);
    EXPECT_FALSE(test_abort());
    g_cancelPressed = true;
    EXPECT_TRUE(test_abort());
    EXPECT_TRUE(aborted);
    // The probe cleared the key press on the previous call, so this answer can come only from the
    // aborted flag.
    EXPECT_TRUE(test_abort());
    aborted = false;
    EXPECT_FALSE(test_abort());
    // The slot must be emptied before key_presses goes out of scope. Without a clock, the queue
    // check reports no cancel.
    EventClock::set(nullptr);
    EXPECT_FALSE(CheckEventQueueForUserCancel());
}

TEST(CommonRoutinesFill, WritesExactlyTheCellsAtEveryAlignment) {
    // Odd and even start addresses, short and long runs, guard bytes around.
    for (int offset = 0; offset < 4; ++offset) {
        for (int count : {0, 1, 7, 8, 9, 15, 16, 17, 33, 100}) {
            // The worst case writes 200 bytes from position 5, so two guard bytes remain in front
            // and eleven behind.
            std::vector<unsigned char> buffer(2 * 100 + 16, 0xEE);
            unsigned char* start = buffer.data() + 2 + offset;
            longfillshort(start, count, short(0x1234));
            for (size_t i = 0; i < buffer.size(); ++i) {
                const ptrdiff_t rel = buffer.data() + i - start;
                const bool inside = rel >= 0 && rel < 2 * count;
                unsigned char expected = 0xEE;
                if (inside) {
                    short v = 0x1234;
                    // The expected byte is taken from the value as it lies in memory, and its half
                    // is chosen by distance from start, not by address. An odd start must still
                    // begin with the first byte of the value.
                    expected = reinterpret_cast<unsigned char*>(&v)[rel % 2];
                }
                ASSERT_EQ(buffer[i], expected) << "offset " << offset << " count " << count;
            }
            std::vector<unsigned char> other(buffer.size(), 0xEE);
            fillshort(other.data() + 2 + offset, (unsigned short)count, short(0x1234));
            EXPECT_EQ(other, buffer);
        }
    }
    short cells[2] = {5, 5};
    // A negative count must write nothing rather than turn into a huge unsigned one.
    longfillshort(cells, -3, 9);
    EXPECT_EQ(cells[0], 5);
}

TEST(CommonRoutinesMemory, PichBlockHasRectAndPixels) {
    const UInt32 pixels[6] = {1, 2, 3, 4, 5, 6};
    Handle h = pack_buffer_to_pich_rsrc(pixels, 2, 3);
    ASSERT_NE(h, nullptr);
    // Two rows of three 4-byte pixels make 24 bytes, and the leading Rect adds 8. The height comes
    // before the width in the call.
    EXPECT_EQ(GetHandleSize(h), 2 * 3 * 4 + 8);
    Rect r;
    std::memcpy(&r, *h, 8);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, 2);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(std::memcmp(*h + 8, pixels, sizeof pixels), 0);
    DisposeHandle(h);
    // A negative height yields no handle, so there is nothing to dispose of.
    EXPECT_EQ(pack_buffer_to_pich_rsrc(pixels, -1, 3), nullptr);
}

TEST(CommonRoutinesMisc, StandardFileGlobalsAndStandIns) {
    // The starting zeros have to be read before the setters below change these globals.
    EXPECT_EQ(LMGetSFSaveDisk(), 0);
    EXPECT_EQ(LMGetCurDirStore(), 0);
    LMSetSFSaveDisk(-3);
    LMSetCurDirStore(77);
    EXPECT_EQ(LMGetSFSaveDisk(), -3);
    EXPECT_EQ(LMGetCurDirStore(), 77);
    EXPECT_EQ(GetCarbonDialog(1, nullptr, nullptr), nullptr);
    EXPECT_FALSE(GetModalEvent(0xFFFF, nullptr, 0));
    unsigned char text[] = {2, 'a', 'b'};
    EXPECT_TRUE(limit_length(text, 1));
    EXPECT_EQ(text[0], 2);
}

} // namespace
