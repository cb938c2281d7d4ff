// The general suites: blocks and when they ask the tile manager for room,
// fixed-point text both ways, the progress report, the once-a-run alerts,
// the modal state, and what a plug-in's file-format options register.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/services/app_services.h"
#include "plugins/host/basic_suites.h"
#include "plugins/host/plugin_registry.h"
#include "plugins/host/suite_table.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "utility/tile_memory.h"

namespace {

using namespace Zantiq::Orvella::Plugins::Host;
using Zantiq::Orvella::Utility::IMemoryPreparer;
using Zantiq::Orvella::Utility::TileMemoryPreparer;

// Records every request for room and answers as told.
struct RecordingPreparer : IMemoryPreparer {
    // The size is recorded before the answer is given, so a refused request shows up in `asked`
    // too.
    bool memory_prep(unsigned long long bytes) override {
        asked.push_back(bytes);
        return answer;
    }
    std::vector<unsigned long long> asked;
    bool answer = true;
};

// Puts a recording preparer in the process-wide slot for the length of each test. `set` hands back
// the preparer it replaces, and `TearDown` puts that one back, because the recorder is a member of
// the fixture and must not stay in the slot once the fixture is gone.
class BlockSuite : public ::testing::Test {
protected:
    void SetUp() override { before = TileMemoryPreparer::set(&preparer); }
    void TearDown() override { TileMemoryPreparer::set(before); }
    RecordingPreparer preparer;
    IMemoryPreparer* before = nullptr;
};

TEST_F(BlockSuite, LargeRequestsAskForRoomFirstAndBlocksKnowTheirSize) {
    struct Case {
        int64_t size;
        bool asks;
    };
    // The limit lies between 8192 and 8193 bytes: 8192 is allocated without a question, 8193 asks
    // exactly once and for exactly 8193. A size of 0 still yields a block that is not null and has
    // to be disposed.
    for (const Case c : {Case{0, false}, Case{8192, false}, Case{8193, true}, Case{100000, true}}) {
        preparer.asked.clear();
        void* block = nullptr;
        ASSERT_EQ(xqzAllocateBlock(c.size, &block), kXqzNoError) << c.size;
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(preparer.asked, c.asks ? std::vector<unsigned long long>{uint64_t(c.size)}
                                         : std::vector<unsigned long long>{}) << c.size;
        // Plug-ins may store any type in a block, so the address handed out must suit the
        // strictest standard alignment, whatever the host keeps beside it.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t), 0u);
        std::memset(block, 0x5A, size_t(c.size)); // the whole size is there
        int64_t size = -1;
        EXPECT_EQ(xqzSizeOfMemoryBlock(block, &size), kXqzNoError);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(xqzDisposeBlock(block), kXqzNoError);
    }
    EXPECT_EQ(xqzDisposeBlock(nullptr), kXqzNoError);

    // A refusal of room fails a large block, and a size the block's field
    // cannot hold is never allocated.
    preparer.answer = false;
    // The four sizes are one past the limit with room refused, a negative one, the first value
    // beyond 32 bits signed, and the most negative one. `block` starts out pointing at something
    // real, so the null check proves that a failed call clears the caller's pointer.
    for (int64_t refused : {int64_t(8193), int64_t(-1), int64_t(INT32_MAX) + 1, INT64_MIN}) {
        void* block = &preparer;
        EXPECT_EQ(xqzAllocateBlock(refused, &block), kXqzOutOfMemory) << refused;
        EXPECT_EQ(block, nullptr);
    }
}

TEST_F(BlockSuite, ReallocatingKeepsTheContentsAndAFailedGrowthKeepsTheBlock) {
    void* block = nullptr;
    ASSERT_EQ(xqzAllocateBlock(16, &block), kXqzNoError);
    // The text has 15 characters, so 16 bytes take its closing zero along and fill the block
    // exactly.
    std::memcpy(block, "sixteen bytes!!", 16);
    void* same = nullptr;
    preparer.asked.clear();
    // Asking for the size the block already has hands back the same pointer.
    EXPECT_EQ(xqzReallocateBlock(block, 16, &same), kXqzNoError);
    EXPECT_EQ(same, block);

    preparer.answer = false;
    void* grown = nullptr;
    // On failure the result is the old block, not null. A caller that overwrites its only pointer
    // with the result therefore still owns the block, with its size of 16 unchanged.
    EXPECT_EQ(xqzReallocateBlock(block, 20000, &grown), kXqzOutOfMemory);
    EXPECT_EQ(grown, block);
    int64_t size = 0;
    EXPECT_EQ(xqzSizeOfMemoryBlock(block, &size), kXqzNoError);
    EXPECT_EQ(size, 16);

    preparer.answer = true;
    // After a successful call only `grown` may be used, since the contents may have moved; `block`
    // must be neither read nor disposed from here on.
    ASSERT_EQ(xqzReallocateBlock(block, 20000, &grown), kXqzNoError);
    EXPECT_EQ(std::memcmp(grown, "sixteen bytes!!", 16), 0);
    EXPECT_EQ(xqzSizeOfMemoryBlock(grown, &size), kXqzNoError);
    EXPECT_EQ(size, 20000);
    // Writes the last of the 20000 bytes, so the new size has to be really there and not just
    // reported.
    static_cast<char*>(grown)[19999] = 1;
    EXPECT_EQ(xqzDisposeBlock(grown), kXqzNoError);

    // No block: a new one.
    void* fresh = nullptr;
    ASSERT_EQ(xqzReallocateBlock(nullptr, 8, &fresh), kXqzNoError);
    EXPECT_EQ(xqzSizeOfMemoryBlock(fresh, &size), kXqzNoError);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(xqzDisposeBlock(fresh), kXqzNoError);
}

// A large block disposed serves the next request it can hold, with that
// request's size, whole, without asking for room; reallocated and disposed
// as any block. A request below half its size or above it gets a block of
// its own.
TEST_F(BlockSuite, ALargeBlockDisposedServesTheNextRequestItHolds) {
    // 24 MiB, far above the 8192 bytes from which room is asked for.
    constexpr int64_t kLarge = int64_t(24) << 20;
    void* block = nullptr;
    ASSERT_EQ(xqzAllocateBlock(kLarge, &block), kXqzNoError);
    ASSERT_EQ(xqzDisposeBlock(block), kXqzNoError);
    preparer.asked.clear();
    preparer.answer = false; // no room: only the kept block can serve
    void* again = nullptr;
    // 1000 bytes less than the kept block holds and well above half of it, so the request falls in
    // the range that block may serve.
    ASSERT_EQ(xqzAllocateBlock(kLarge - 1000, &again), kXqzNoError);
    EXPECT_TRUE(preparer.asked.empty());
    int64_t size = 0;
    EXPECT_EQ(xqzSizeOfMemoryBlock(again, &size), kXqzNoError);
    // The size reported is the one asked for now, not the larger one the block was first made
    // with.
    EXPECT_EQ(size, kLarge - 1000);
    std::memset(again, 0x33, size_t(size));
    void* other = nullptr;
    EXPECT_EQ(xqzAllocateBlock(kLarge, &other), kXqzOutOfMemory) << "the kept block is handed out once";
    // Growing to `kLarge + 4096` goes beyond the 24 MiB the block was made with, so this step
    // needs room again.
    preparer.answer = true;
    void* grown = nullptr;
    ASSERT_EQ(xqzReallocateBlock(again, kLarge + 4096, &grown), kXqzNoError);
    // `again` was filled with 0x33 for `kLarge - 1000` bytes, so index `kLarge - 1001` is the last
    // filled one. Finding 0x33 there shows the copy reached the end of the old contents.
    EXPECT_EQ(static_cast<unsigned char*>(grown)[kLarge - 1001], 0x33);
    ASSERT_EQ(xqzDisposeBlock(grown), kXqzNoError);
    preparer.answer = false;
    // With room refused, success could only come from a kept block. 3 MiB is less than half of one
    // and 48 MiB is more than one holds, so both requests have to ask and both fail.
    for (int64_t refused : {kLarge / 8, 2 * kLarge}) {
        void* none = nullptr;
        EXPECT_EQ(xqzAllocateBlock(refused, &none), kXqzOutOfMemory) << refused;
    }
}

TEST_F(BlockSuite, MissingPlacesForResultsAreRefusedAndHandlesComeAndGo) {
    const auto* blocks = static_cast<const XqzBlockSuite*>(xqzBlockInit());
    ASSERT_NE(blocks, nullptr);
    int64_t size = 0, other = 0;
    EXPECT_EQ(blocks->AllocateBlock(8, nullptr), kXqzBadParameter);
    EXPECT_EQ(blocks->ReallocateBlock(nullptr, 8, nullptr), kXqzBadParameter);
    EXPECT_EQ(blocks->SizeOfMemoryBlock(nullptr, &size), kXqzBadParameter);
    EXPECT_EQ(blocks->TotalMemory(&size, nullptr), kXqzBadParameter);
    EXPECT_EQ(blocks->NewHandle(8, nullptr), kXqzBadParameter);
    EXPECT_EQ(blocks->DisposHandle(nullptr), kXqzBadParameter);
    // Both start at 7, so a result the call left unwritten would spoil the sum.
    size = other = 7;
    EXPECT_EQ(blocks->TotalMemory(&size, &other), kXqzNoError);
    EXPECT_EQ(size + other, 0);

    char** handle = nullptr;
    preparer.asked.clear();
    // Unlike `AllocateBlock`, `NewHandle` asks for room even for 64 bytes. The handle points to
    // the pointer to the memory, hence the `*handle` in the fill below.
    ASSERT_EQ(blocks->NewHandle(64, &handle), kXqzNoError);
    ASSERT_NE(handle, nullptr);
    std::memset(*handle, 1, 64);
    EXPECT_EQ(preparer.asked, std::vector<unsigned long long>{64});
    EXPECT_EQ(blocks->DisposHandle(handle), kXqzNoError);
    // The preparer still agrees here, so the failure comes from the negative size itself.
    EXPECT_EQ(blocks->NewHandle(-5, &handle), kXqzOutOfMemory);

    preparer.answer = false;
    // The preparer's yes or no comes back to the plug-in as an error code: false becomes
    // `kXqzOutOfMemory`, true `kXqzNoError`.
    EXPECT_EQ(blocks->MemoryPrep(10), kXqzOutOfMemory);
    preparer.answer = true;
    EXPECT_EQ(blocks->MemoryPrep(10), kXqzNoError);
}

// The first byte holds the length and the text follows without a closing zero, so the length has
// to be passed on explicitly.
std::string text_of(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }
// The length has to fit one byte, so `text` may have at most 255 characters. Returning the buffer
// lets a call be written straight into an argument list.
unsigned char* pstring(unsigned char* buffer, const std::string& text) {
    buffer[0] = static_cast<unsigned char>(text.size());
    std::memcpy(buffer + 1, text.data(), text.size());
    return buffer;
}

TEST(UserSuite, FixedValuesRoundHalfUpToWholeNumbersAndTextReadsItsLeadingInteger) {
    const auto* user = static_cast<const XqzUserSuite*>(xqzUserInit());
    ASSERT_NE(user, nullptr);
    struct ToText {
        XqzFixed value;
        const char* text;
    };
    // The low 16 bits are the fraction. 0x28000 is 2.5; adding a half gives 3.0, so "3". -2.5 plus
    // a half is -2.0, so "-2", not "-3". 0x27FFF is just under 2.5 and stays "2". 0x7FFF8000 is
    // 32767.5, whose rounding wraps past the top to "-32768". The second argument, 3 or 0, makes
    // no difference to the text.
    for (const ToText c : {ToText{0x28000, "3"}, ToText{-0x28000, "-2"}, ToText{0x27FFF, "2"}, ToText{0, "0"},
                           ToText{0x7FFF8000, "-32768"}, ToText{INT32_MIN, "-32768"}}) {
        XqzPString out = {};
        EXPECT_EQ(user->FixedToString(c.value, 3, out), kXqzNoError);
        EXPECT_EQ(text_of(out), c.text) << c.value;
        EXPECT_EQ(user->IUFixedToString(c.value, 0, out), kXqzNoError);
        EXPECT_EQ(text_of(out), c.text) << c.value;
    }
    XqzPString units = {};
    EXPECT_EQ(user->IUFixedToStringUnits(12 << 16, units), kXqzNoError);
    EXPECT_EQ(text_of(units), "12 pt");

    struct ToFixed {
        const char* text;
        XqzFixed value;
    };
    // One sign is accepted, then digits up to the first other character: "5-3" gives 5, and "+-5"
    // has no digit after its sign and gives 0. Text without a number is no error. 70000 keeps its
    // low 16 bits, 4464.
    for (const ToFixed c : {ToFixed{"12", 12 << 16}, ToFixed{"-7", -7 * 65536}, ToFixed{"+3x", 3 << 16},
                            ToFixed{"5-3", 5 << 16}, ToFixed{"abc", 0}, ToFixed{"", 0}, ToFixed{"+-5", 0},
                            ToFixed{"70000", (70000 & 0xFFFF) << 16}}) {
        XqzPString in;
        // Starts at 99 so that the rows expecting 0 prove the result was written.
        XqzFixed out = 99;
        EXPECT_EQ(user->StringToFixed(pstring(in, c.text), &out), kXqzNoError);
        EXPECT_EQ(out, c.value) << c.text;
    }
    // Only the low 16 bits of a long integer count; no overflow on the way.
    XqzPString in;
    XqzFixed out = 0;
    EXPECT_EQ(user->IUStringToFixed(pstring(in, "99999999999999999999"), &out), kXqzNoError);
    EXPECT_EQ(out, XqzFixed(uint32_t(0xFFFF) << 16)); // 99999999999999999999 mod 65536 = 65535
    EXPECT_EQ(user->IUStringUnitsToFixed(pstring(in, "12 pt"), &out), kXqzNoError);
    EXPECT_EQ(out, 12 << 16);
    // The length byte bounds the read: digits past it are not seen.
    pstring(in, "123");
    // The buffer still holds '3' after "12"; only the shortened length hides it.
    in[0] = 2;
    EXPECT_EQ(user->StringToFixed(in, &out), kXqzNoError);
    EXPECT_EQ(out, 12 << 16);
    // Missing text reads as 0, while a missing place for the result is an error.
    EXPECT_EQ(user->StringToFixed(nullptr, &out), kXqzNoError);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(user->StringToFixed(in, nullptr), kXqzBadParameter);
    EXPECT_EQ(user->FixedToString(0, 0, nullptr), kXqzBadParameter);
}

TEST(UserSuite, UnitsStringsAndUnknownUnitsLeaveTheTextAlone) {
    const auto* user = static_cast<const XqzUserSuite*>(xqzUserInit());
    const char* expected[] = {" pt", " point", " points"};
    for (int16_t units = 0; units < 3; ++units) {
        XqzPString out = {};
        EXPECT_EQ(user->GetUnitsString(units, out), kXqzNoError);
        EXPECT_EQ(text_of(out), expected[units]);
    }
    XqzPString kept;
    pstring(kept, "kept");
    // 3 is the first unit without a name: the call reports success and leaves the buffer as it
    // was. For -1 even a null buffer will do, since nothing is written.
    EXPECT_EQ(user->GetUnitsString(3, kept), kXqzNoError);
    EXPECT_EQ(text_of(kept), "kept");
    EXPECT_EQ(user->GetUnitsString(-1, nullptr), kXqzNoError);
}

TEST(UserSuite, ProgressOpensOnTheFirstReportShowsRealStepsAndCloses) {
    // Depths are compared with the one found at the start, so the test holds whatever progress is
    // already open.
    const SInt16 depth = pg_bar_stack;
    PluginProgress& progress = plugin_progress();
    EXPECT_EQ(xqzUpdateProgress(50, 100), kXqzNoError);
    EXPECT_TRUE(progress.active);
    EXPECT_EQ(pg_bar_stack, depth + 1);
    EXPECT_EQ(progress.last_shown, 0); // the first call only opens

    struct Step {
        int64_t current, maximum;
        uint16_t shown;
    };
    // 0 of 0 and a step of two 65535ths show nothing; a quarter does; so do
    // values past the maximum, kept to 16 bits.
    for (const Step s : {Step{0, 0, 0}, Step{2, 65535, 0}, Step{1, 4, 16383}, Step{16385, 65535, 16383},
                         Step{16386, 65535, 16386}, Step{INT64_MAX, 1, 16386}, Step{3, 2, 32766}}) {
        EXPECT_EQ(xqzUpdateProgress(s.current, s.maximum), kXqzNoError);
        EXPECT_EQ(progress.last_shown, s.shown) << s.current << "/" << s.maximum;
    }
    EXPECT_EQ(xqzCloseProgress(), kXqzNoError);
    EXPECT_FALSE(progress.active);
    EXPECT_EQ(pg_bar_stack, depth);
    EXPECT_EQ(xqzCloseProgress(), kXqzNoError); // nothing left to close
    EXPECT_EQ(pg_bar_stack, depth);
}

struct CountingPresenter : Zantiq::Orvella::Resources::IAlertPresenter {
    signed char showMessage(const std::wstring& text, int) override {
        shown.push_back(text);
        return 1;
    }
    std::vector<std::wstring> shown;
};

TEST(MacUserSuite, CallsThisHostLacksAlertOncePerRunEach) {
    CountingPresenter presenter;
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&presenter);
    const auto* mac = static_cast<const XqzMacUserSuite*>(xqzMacUserInit());
    int16_t item = 3;
    EXPECT_EQ(mac->ModalFilterProc(nullptr, nullptr, &item), 1);
    EXPECT_EQ(item, 3);
    // Four calls in two rounds, but two alerts: each of the two functions alerts the first time
    // only, though it returns `kXqzNotImplemented` every time. The count relies on neither having
    // alerted earlier in the same process.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(mac->PreviewColorSwatch(nullptr, nullptr, nullptr), kXqzNotImplemented);
        EXPECT_EQ(mac->SetOutputPreviewMode(1), kXqzNotImplemented);
    }
    // The presenter is a local, so the slot has to be emptied before the test returns.
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
    EXPECT_EQ(presenter.shown.size(), 2u);
}

TEST(XQZUserSuite, LeavingTheModalMenuStateEnablesTheMenusAgain) {
    const auto* xqz = static_cast<const XqzXQZUserSuite*>(xqzXQZUserInit());
    // The state is switched on directly, so the check after `EnterModalMenuState` shows that the
    // call leaves it on; only `ExitModalMenuState` ends it.
    _AppServices()->modal_menu_state(true);
    EXPECT_EQ(xqz->EnterModalMenuState(0), kXqzNoError);
    EXPECT_TRUE(_AppServices()->in_modal_menu_state());
    EXPECT_EQ(xqz->ExitModalMenuState(), kXqzNoError);
    EXPECT_FALSE(_AppServices()->in_modal_menu_state());
    int16_t item = 0;
    int64_t out = 5;
    EXPECT_EQ(xqz->ProcessModalEvent(nullptr, nullptr, &item, &out), 1);
    EXPECT_EQ(out, 5);
}

// Clears the registry before and after each test, so formats registered by one test are not
// counted in the next.
class FileFormatSuite : public ::testing::Test {
protected:
    void SetUp() override { before_install_plugins(); }
    void TearDown() override { before_install_plugins(); }
    // Registers one format with `options` from a starting module; whether
    // the module was kept.
    bool add(int64_t options, int32_t* result = nullptr) {
        // The entry lambda captures nothing, so the options and the place for the result reach it
        // through statics. They must be set before `start_module` runs the entry.
        options_ = options;
        result_ = result;
        auto module = std::make_unique<AI_code_module>();
        module->entry = [](const char* selector, void*) -> int32_t {
            // Only the startup call registers; other selectors return at once and so never write
            // through `result_`.
            if (std::string(selector) != kXqzStartupSelector) return kXqzNoError;
            static const int32_t name[] = {'S', 'a', 'm', 'p', 'l', 'e', 0};
            XqzAddFileFormatData data = {XQZ_CODE('S', 'M', 'P', 'L')};
            const auto* formats = static_cast<const XqzFileFormatSuite*>(xqzFileFormatInit());
            int32_t r = formats->AddFileFormat(&data, name, &data, options_, nullptr);
            if (result_) *result_ = r;
            // The outcome of the registration is also the module's answer to its startup call.
            return r;
        };
        return start_module(std::move(module));
    }
    static inline int64_t options_ = 0;
    static inline int32_t* result_ = nullptr;
};

TEST_F(FileFormatSuite, OptionsDecideWhichItemsAreKept) {
    struct Case {
        int64_t options;
        size_t exports, acquires;
    };
    // Bit 2 alone makes an export format. An acquire format needs 4 together with 1: options 1
    // registers nothing, 5 gives an acquire only, and 7 gives both, as two records from one call.
    for (const Case c : {Case{1, 0, 0}, Case{5, 0, 1}, Case{3, 1, 0}, Case{2, 1, 0}, Case{7, 1, 1}}) {
        // Without this reset the counts would add up from case to case.
        before_install_plugins();
        int32_t result = -1;
        add(c.options, &result);
        EXPECT_EQ(result, kXqzNoError);
        const PluginRegistry& r = registry();
        EXPECT_EQ(r.plugin_exports.size(), c.exports) << c.options;
        EXPECT_EQ(r.plugin_acquires.size(), c.acquires) << c.options;
        for (const auto& item : r.records) {
            EXPECT_EQ(item->file_type, uint32_t(XQZ_CODE('S', 'M', 'P', 'L')));
            EXPECT_EQ(item->name, U"Sample");
            // Each record carries the option bit of its own kind, 2 for export and 1 for acquire,
            // not the whole options value.
            EXPECT_EQ(item->registration_code, item->kind == kPluginExportFormat ? 2 : 1);
        }
    }
    // The registry still holds the last case, options 7, so there is exactly one export format to
    // look at.
    EXPECT_EQ(registry().nexports, 1);
    EXPECT_EQ(registry().plugin_exports[0]->in_export_menu, 1);
}

TEST_F(FileFormatSuite, MissingNameOrDataIsRefusedAndTheStubsWriteNothing) {
    const auto* formats = static_cast<const XqzFileFormatSuite*>(xqzFileFormatInit());
    const int32_t name[] = {'x', 0};
    XqzAddFileFormatData data = {1};
    EXPECT_EQ(formats->AddFileFormat(nullptr, nullptr, &data, 3, nullptr), kXqzBadParameter);
    EXPECT_EQ(formats->AddFileFormat(nullptr, name, nullptr, 3, nullptr), kXqzBadParameter);
    int64_t count = 9;
    void* nth = &count;
    // These calls report success without touching their results, so `count` keeps its 9 and `nth`
    // its old pointer. A caller has to set them beforehand.
    EXPECT_EQ(formats->CountFileFormats(&count), kXqzNoError);
    EXPECT_EQ(formats->GetNthFileFormat(0, &nth), kXqzNoError);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(nth, &count);
    const auto* mac = static_cast<const XqzMacFileFormatSuite*>(xqzMacFileFormatInit());
    uint32_t type = 4;
    EXPECT_EQ(mac->GetFileFormatType(nullptr, &type), kXqzNoError);
    EXPECT_EQ(type, 4u);
}

} // namespace
