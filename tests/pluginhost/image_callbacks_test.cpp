// The procedures handed to image plug-ins: the progress fraction and its
// owner, the host procedure, colour services, and the buffer and handle
// suites with identifiers a plug-in made up.
#include <gtest/gtest.h>

#include <cstdint>

#include "plugins/host/image_callbacks.h"
#include "resources/common_routines.h"
#include "resources/progress.h"

namespace {

using namespace Zantiq::Orvella::Plugins::Host;

// Each row gives done, total and the expected 16-bit fraction of 65536. 5 of 10 is 5 x 65536 / 10
// = 0x8000, while 10 of 10 would be 65536, one more than 16 bits hold, so it is held at 0xFFFF, as
// is 11 of 10. In the row for 1000000 of 16000000, done x 65536 no longer fits in 32 bits, yet
// 4096 is expected. A total of 0 must not divide: 0 of 0 counts as finished, -1 of 0 as not begun.
TEST(ImageProgress, FractionOfDoneAndTotal) {
    struct Case {
        int32_t done, total;
        uint16_t fraction;
    } const cases[] = {
        {5, 10, 0x8000},          {10, 10, 0xFFFF},          {11, 10, 0xFFFF},
        {1000000, 16000000, 4096}, {0x4000, 0x10000, 0x4000}, {0, 0, 0xFFFF},
        {-1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(progress_fraction(c.done, c.total), c.fraction) << c.done << " of " << c.total;
}

// Ownership is one global pointer: the first NewProgressProc takes it, and a second run asking for
// a procedure leaves it alone. The report itself starts with the first progress call, not with
// taking ownership.
TEST(ImageProgress, FirstRunOwnsTheReportUntilReleased) {
    ImagePluginProgress first, second;
    // The owner outlives a single test, so a test that forgot to release it would make this one
    // fail here.
    ASSERT_EQ(gProgressMeterOwners_PluginInfo, nullptr);
    OrvProgressProc progress = NewProgressProc(&first);
    (void)NewProgressProc(&second);
    EXPECT_EQ(gProgressMeterOwners_PluginInfo, &first);

    // Only the change in depth is compared, so bars already on the stack do not matter.
    const SInt16 depth = pg_bar_stack;
    progress(1, 4);
    progress(2, 4); // reported on the owner's behalf, one report only
    EXPECT_TRUE(first.progressStarted);
    EXPECT_FALSE(second.progressStarted);
    EXPECT_EQ(pg_bar_stack, depth + 1);
    // Cleanup ends the report and takes its bar off the stack, but the run stays owner until it is
    // released, as the next checks show.
    ProgressMeterCleanup(&first);
    EXPECT_FALSE(first.progressStarted);
    EXPECT_EQ(pg_bar_stack, depth);

    ReleaseOwnershipOfProgressMeter(&second); // not the owner: nothing changes
    EXPECT_EQ(gProgressMeterOwners_PluginInfo, &first);
    ReleaseOwnershipOfProgressMeter(&first);
    EXPECT_EQ(gProgressMeterOwners_PluginInfo, nullptr);
    progress(3, 4); // no owner: nothing starts
    EXPECT_EQ(pg_bar_stack, depth);
}

// The abort test answers from the global aborted flag, and only a set flag marks the run. A first
// call with the flag clear shows that asking alone marks nothing.
TEST(ImageProgress, AbortMarksTheOwner) {
    ImagePluginProgress run;
    (void)NewProgressProc(&run);
    OrvTestAbortProc abort_test = NewAbortProc(&run);
    aborted = false;
    EXPECT_EQ(abort_test(), 0);
    EXPECT_FALSE(run.userAborted);
    aborted = true;
    EXPECT_EQ(abort_test(), 0xFF);
    EXPECT_TRUE(run.userAborted);
    // The flag is global and run is a local, so both the flag and the ownership are put back
    // before the test ends; otherwise the global owner would point at a dead object.
    aborted = false;
    ReleaseOwnershipOfProgressMeter(&run);
}

// A request with a null value does not raise the failure flag; one with a real value raises it and
// leaves that value as it was.
TEST(ImageHostProc, AnyRequestFailsAndLeavesTheValue) {
    gFailedHostProc = false;
    OrvHostProc host = NewHostProc(nullptr);
    host(3, nullptr);
    EXPECT_FALSE(gFailedHostProc);
    int32_t value = 1234;
    host(7, &value);
    EXPECT_EQ(value, 1234);
    EXPECT_TRUE(gFailedHostProc);
    gFailedHostProc = false;
}

TEST(ImageColorServices, AnswersBySelector) {
    struct Case {
        int16_t selector, special;
        int16_t expected[4];
    } const cases[] = {
        {kOrvColorServicesSamplePoint, 0, {255, 255, 255, 255}},
        {kOrvColorServicesGetSpecialColor, kOrvSpecialColorForeground, {255, 255, 255, 255}},
        {kOrvColorServicesGetSpecialColor, kOrvSpecialColorBackground, {0, 0, 0, 0}},
        {kOrvColorServicesGetSpecialColor, 7, {1, 2, 3, 4}},
        {kOrvColorServicesConvertColor, 0, {1, 2, 3, 4}},
        {42, 0, {1, 2, 3, 4}},
        // No picker headless: as cancelled, nothing changes.
        {kOrvColorServicesChooseColor, 0, {1, 2, 3, 4}},
    };
    // The components start as 1, 2, 3, 4 and resultSpace as 9, so a selector that gives no answer
    // shows up as untouched values. Each call returns 0, even for the unknown selector 42 and for
    // a null record.
    OrvColorServicesProc services = NewColorServicesProc(nullptr);
    for (const Case& c : cases) {
        OrvColorServicesInfo info{};
        info.selector = c.selector;
        info.specialColorID = c.special;
        info.resultSpace = 9;
        for (int i = 0; i < 4; ++i) info.colorComponents[i] = static_cast<int16_t>(i + 1);
        EXPECT_EQ(services(&info), 0);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(info.colorComponents[i], c.expected[i]) << c.selector << "/" << i;
        EXPECT_EQ(info.resultSpace, 9);
    }
    EXPECT_EQ(services(nullptr), 0);
}

TEST(ImageBufferSuite, LockCountsAndForeignIdentifiers) {
    BufferProcs procs{};
    Prep_bufferProcS(nullptr, procs);
    EXPECT_EQ(procs.bufferProcsVersion, 2);
    EXPECT_EQ(procs.numBufferProcs, 6);
    // Allocation is refused with -1 when there is nowhere to put the identifier; a size of 0,
    // below, is accepted.
    EXPECT_EQ(procs.allocateProc(16, nullptr), -1);
    EXPECT_EQ(procs.allocateProc(-1, nullptr), -1);

    OrvImageBuffer* a = nullptr;
    OrvImageBuffer* b = nullptr;
    ASSERT_EQ(procs.allocateProc(16, &a), 0);
    ASSERT_EQ(procs.allocateProc(0, &b), 0);
    uint8_t* bytes = procs.lockProc(a, 1);
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], 0);
    bytes[15] = 7; // the whole size is the plug-in's
    // A second lock gives the same address and raises the count to 2, so the single unlock after
    // it leaves 1.
    EXPECT_EQ(procs.lockProc(a, 0), bytes);
    procs.unlockProc(a);
    EXPECT_EQ(buffer_lock_count(a), 1);

    // Identifiers never handed out, below, between and above the real ones.
    OrvImageBuffer* made_up[] = {reinterpret_cast<OrvImageBuffer*>(uintptr_t{16}),
                                 reinterpret_cast<OrvImageBuffer*>(reinterpret_cast<uintptr_t>(a) + 8),
                                 reinterpret_cast<OrvImageBuffer*>(~uintptr_t{0} - 15), nullptr};
    // Identifiers are the plug-in's word only, so lock must answer null, and unlock and free must
    // return without following the pointer.
    for (OrvImageBuffer* id : made_up) {
        EXPECT_EQ(procs.lockProc(id, 0), nullptr);
        procs.unlockProc(id);
        procs.freeProc(id);
    }
    // One of the two locks on a was never undone, so this frees a buffer that is still locked.
    procs.freeProc(a);
    EXPECT_EQ(procs.lockProc(a, 0), nullptr); // freed: no longer accepted
    procs.freeProc(a);                         // nor freed twice
    procs.freeProc(b);
    EXPECT_GT(procs.spaceProc(), 0);
}

TEST(ImageHandleSuite, NullAndResizedHandles) {
    HandleProcs procs{};
    Prep_HandleProcS(nullptr, procs);
    EXPECT_EQ(procs.handleProcsVersion, 1);
    EXPECT_EQ(procs.numHandleProcs, 8);
    EXPECT_EQ(procs.setSizeProc(nullptr, 10), -1);
    EXPECT_EQ(procs.getSizeProc(nullptr), 0);
    EXPECT_EQ(procs.lockProc(nullptr, 0), nullptr);
    EXPECT_EQ(procs.newProc(-5), nullptr);
    procs.disposeProc(nullptr);

    // Growing from 8 to 100 may move the bytes, so the lock is compared with what h points to
    // after the resize, not with an address kept from before.
    OrvImageHandle h = procs.newProc(8);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(procs.getSizeProc(h), 8);
    EXPECT_EQ(procs.setSizeProc(h, 100), 0);
    EXPECT_EQ(procs.getSizeProc(h), 100);
    EXPECT_EQ(procs.lockProc(h, 0), *h);
    procs.disposeProc(h);

    // Disposing clears the version and the count in the caller's record.
    DisposeRoutineDescriptors_HandleProcS(nullptr, procs);
    EXPECT_EQ(procs.handleProcsVersion, 0);
    EXPECT_EQ(procs.numHandleProcs, 0);
}

} // namespace
