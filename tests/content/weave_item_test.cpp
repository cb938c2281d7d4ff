// The weave item: its attributes, its data block into a weaving and back
// (fields without their NUL included), and installing a chosen weave: the
// current weaving, the controls, the fill source and the recorded choice.
#include "content/content_folders.h"
#include "content/content_library.h"
#include "content/content_services.h"
#include "content/types/typed_libraries.h"
#include "content/types/weave_item.h"
#include "content/types/weaving.h"
#include "platform/classic/fix_math.h"
#include "platform/prefvalues/qzv_pref.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace weave_item_test {
namespace {

using namespace Zantiq::Orvella::Content;
using orvella_test::ScopedSlot;
using orvella_test::ScratchFolder;

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Every control update, panel call and recorded choice, as text lines.
struct Seen : IWeaveControls, IWeaveRecorder {
    void updateShort(int16_t category, int16_t value) override { add("short", category, value); }
    void updateFixed(int16_t category, int32_t value) override { add("fixed", category, value); }
    void updateText(int16_t category, const std::wstring& value) override {
        lines.push_back("text " + std::to_string(category) + " " + std::string(value.begin(), value.end()));
    }
    // notify and the menu update carry no value, so the 0 passed to add shows up in the text, as
    // in "notify 344 0".
    void notify(int16_t category) override { add("notify", category, 0); }
    void updateMenuCategory(int16_t category) override { add("menu", category, 0); }
    void setFillWithWeave() override { lines.push_back("fill with weave"); }
    void previewChanged() override { lines.push_back("preview"); }
    void setDisplaySize(int32_t width, int32_t height) override { add("size", width, height); }
    void recordWeavingChange(const std::wstring& library, const std::wstring& weave) override {
        lines.push_back("record " + std::string(library.begin(), library.end()) + "/" +
                        std::string(weave.begin(), weave.end()));
    }
    void add(const char* what, long a, long b) {
        lines.push_back(std::string(what) + " " + std::to_string(a) + " " + std::to_string(b));
    }
    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::vector<std::string> lines;
};

// A weave of the given texts and numbers.
void MakeWeave(Weave& item, const char* threading, const char* warp, const char* treadling, const char* weft,
               int16_t renderType = 1, int16_t thickness = 2, int16_t spacing = 1, bool plainTieup = false) {
    // Builds the item through a temporary weaving. The arguments after the texts set warp and weft
    // alike, so the cells come out square: thickness 2 and spacing 1 give 3 x 3 pixels.
    weaving w;
    w.set_texts(threading, warp, treadling, weft);
    if (plainTieup) {
        // The default tie-up is cleared first so that just two ties remain: treadle 0 lifts shaft
        // 0 and treadle 1 lifts shaft 1, the smallest plain weave.
        std::memset(w.tieup, 0, sizeof w.tieup);
        w.tieup[0][0] = w.tieup[1][1] = 1;
        w.shaft_count = w.treadle_count = 2;
    }
    w.render_type = renderType;
    w.warp_thickness = w.weft_thickness = thickness;
    w.warp_spacing = w.weft_spacing = spacing;
    w.expand_texts();
    // A failed ASSERT returns from this helper only. The calling SetUp would carry on, with the
    // failure already reported.
    ASSERT_TRUE(item.FromWeaving(&w));
}

TEST(WeaveItem, NumbersAreAttributes) {
    Weave item(L"w");
    item.mRenderType = 2;
    item.mWarpSpacing = -3;
    LibraryItem::Attributes attributes;
    item.SaveAttributes(attributes);
    EXPECT_EQ(attributes["RenderType"], "2");
    EXPECT_EQ(attributes["WarpThickness"], "2");
    EXPECT_EQ(attributes["WarpSpacing"], "-3");
    Weave back;
    back.LoadAttributes(attributes);
    EXPECT_EQ(back.mRenderType, 2);
    EXPECT_EQ(back.mWarpSpacing, -3);

    attributes["WarpSpacing"] = "+5";
    back.LoadAttributes(attributes);
    EXPECT_EQ(back.mWarpSpacing, 5);
    // A trailing sign, an empty text, a number beyond the int16_t maximum of 32767 and a letter
    // must all throw. A leading plus, as tested above, is accepted.
    for (const char* bad : {"5-", "", "70000", "x"}) {
        attributes["WarpSpacing"] = bad;
        Weave partly;
        EXPECT_THROW(partly.LoadAttributes(attributes), QzvPref::Detail::BadConversion) << bad;
        EXPECT_EQ(partly.mWarpThickness, 2) << "read before the failing key";
    }
}

TEST(WeaveItem, DraftRoundTripsThroughTheBlock) {
    weaving w;
    w.set_texts("1<4>1", "K W R", "[1 2, 2 2]", "B->10");
    w.render_type = 2;
    w.warp_thickness = 5;
    w.weft_spacing = 3;
    w.background = 0x00112233;
    // The last tie-up cell and the last palette entry are set because a copy that stopped short of
    // either table's end would lose them.
    w.tieup[31][31] = 1;
    w.palette[255] = 0x123456;
    Weave item(L"w");
    ASSERT_TRUE(item.FromWeaving(&w));
    unsigned long size = 0;
    const unsigned char* data = item.GetData(size);
    ASSERT_EQ(size, WeaveBlock::kSize);
    // Building the string from a char pointer stops at the first NUL, so this also shows that the
    // field is terminated right after its text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data) + WeaveBlock::kTreadling), "[1 2, 2 2]");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data) + WeaveBlock::kColorLetters), ".KWROYLGCBPM");

    weaving back;
    ASSERT_TRUE(item.ToWeaving(&back));
    EXPECT_FALSE(back.changed);
    EXPECT_EQ(back.threading_text, "1<4>1");
    EXPECT_EQ(back.weft_color_text, "B->10");
    EXPECT_EQ(back.render_type, 2);
    EXPECT_EQ(back.warp_thickness, 5);
    EXPECT_EQ(back.weft_spacing, 3);
    EXPECT_EQ(back.background, 0x00112233u);
    EXPECT_EQ(back.tieup[31][31], 1);
    EXPECT_EQ(back.palette[255], 0x123456u);
    // The lengths are not set by hand, so ToWeaving must have expanded the texts. "1<4>1" runs 1 2
    // 3 4 3 2 1, which is 7 ends, and "B->10" repeats blue to 10 picks.
    EXPECT_EQ(back.threading_length, 7);
    EXPECT_EQ(back.treadling_length, 4);
    EXPECT_EQ(back.weft_color_count, 10);
    EXPECT_EQ(back.weft_colors[0], 0x0000FFu);
    // Compares the complete blocks, which also covers the fields that have no check of their own
    // above.
    EXPECT_EQ(Weave::BlockOf(back), Weave::BlockOf(w));

    // The same draft again keeps the stored block as it is.
    const unsigned char* before = item.GetData(size);
    ASSERT_TRUE(item.FromWeaving(&back));
    // Compares addresses, not contents: an equal draft must leave the stored buffer in place and
    // not write a new one.
    EXPECT_EQ(item.GetData(size), before);

    EXPECT_FALSE(item.FromWeaving(nullptr));
    EXPECT_FALSE(item.ToWeaving(nullptr));
    // An item without data cannot fill a weaving. The call must fail before it writes to the
    // target, which the last check relies on.
    Weave empty;
    EXPECT_FALSE(empty.ToWeaving(&back));
    EXPECT_EQ(back.threading_text, "1<4>1") << "unchanged";
}

// Stored text fields that fill their whole field (no NUL) are cut within it.
TEST(WeaveItem, FieldsWithoutTheirNulAreReadWithinTheirBounds) {
    std::string block(WeaveBlock::kSize, '\0');
    // The four text fields lie one after another, so a single fill removes the terminator from
    // each of them. A reader that looked for a NUL would run from the threading into the next
    // fields.
    std::memset(&block[WeaveBlock::kThreading], '1', 4 * WeaveBlock::kTextSize);
    std::memset(&block[WeaveBlock::kColorLetters], 'K', 256);
    std::memset(&block[WeaveBlock::kPalette], 0xFF, 1024);
    Weave item(L"w");
    item.SetData(reinterpret_cast<const unsigned char*>(block.data()), block.size());
    weaving w;
    ASSERT_TRUE(item.ToWeaving(&w));
    // One byte of the 1024 is given up for the terminator, leaving 1023 characters. The same rule
    // leaves 255 of the 256 colour letters.
    EXPECT_EQ(w.threading_text, std::string(1023, '1'));
    EXPECT_EQ(w.weft_color_text, std::string(1023, '1'));
    EXPECT_EQ(std::strlen(w.color_letters), 255u);

    // A block of another size is refused.
    Weave shortItem(L"s");
    // One byte too few is enough to be refused, so the size must match exactly before a field is
    // read.
    shortItem.SetData(reinterpret_cast<const unsigned char*>(block.data()), block.size() - 1);
    EXPECT_FALSE(shortItem.ToWeaving(&w));
}

// A program folder with one weave library of three weaves.
class WeaveLibraries : public ::testing::Test {
protected:
    // The shared weaving and settings are reset first, then the manager is set up, and the weaves
    // are written to disk before OpenAll reads the folder. Changing that order would leave the
    // library without its items.
    void SetUp() override {
        weaving::finalize_instance();
        WeaveGlobals::instance() = WeaveGlobals{};
        ASSERT_EQ(manager.Initialize({Wide(scratch.folder("app") + "/"), Wide(scratch.folder("app/Resources") + "/"),
                                      Wide(scratch.folder("data") + "/")},
                                     kResetNone),
                  0);
        const std::wstring folder = Wide(scratch.folder("app/Resources/Weaves/Shipped") + "/");
        Weave plain(L"plain"), twill(L"twill"), shaded(L"shaded");
        // Plain and twill have 40 ends and 40 picks in cells of 3 pixels. Shaded uses render type
        // 2 and cells of 3 + 1 = 4, so switching to it changes the scale and the type at once.
        MakeWeave(plain, "12->40", "K->40", "12->40", "W->40", 1, 2, 1, true);
        MakeWeave(twill, "1-4->40", "R->40", "1-4->40", "Y->40");
        MakeWeave(shaded, "1-8", "B", "1-8", "W", 2, 3, 1);
        for (Weave* w : {&plain, &twill, &shaded}) w->Save(folder, L"Default.weave");
        ASSERT_TRUE(WeaveLibrary::OpenAll(L"Shipped"));
    }
    void TearDown() override {
        // The library is closed before the weaving is dropped and while the manager is still on
        // loan.
        WeaveLibrary::Finalize();
        weaving::finalize_instance();
        WeaveGlobals::instance() = WeaveGlobals{};
    }
    // Gives null both for a key that is not in the library and for an item that is not a Weave, so
    // tests check the result before using it.
    Weave* Item(const wchar_t* key) { return dynamic_cast<Weave*>(WeaveLibrary::Current()->GetItem(key)); }

    ScratchFolder scratch{"orvella-weaves-"};
    ContentsManager manager;
    orvella_test::ScopedLoan<ContentPart<ContentsManager>> managerSlot{
        ContentOfProgram().folders, &manager};
    Seen seen;
    ScopedSlot<Registered<IWeaveControls>> controlsSlot{&seen};
    ScopedSlot<Registered<IWeaveRecorder>> recorderSlot{&seen};
};

TEST_F(WeaveLibraries, SelectingAWeaveInstallsIt) {
    Weave* twill = Item(L"twill");
    ASSERT_NE(twill, nullptr);
    ASSERT_EQ(WeaveLibrary::Current()->Select(twill, false), twill);
    weaving* w = weaving::instance();
    EXPECT_EQ(w->threading_text, "1-4->40");
    EXPECT_EQ(w->warp_colors[0], 0xFF0000u);
    EXPECT_EQ(std::string(w->name), "twill");
    EXPECT_TRUE(WeaveGlobals::instance().weave_installed);
    // The settings are worked back from the stored pixels: the scale is thickness plus spacing, 2
    // + 1 = 3, and the thickness is the thread's share of it, 2/3.
    EXPECT_EQ(WeaveGlobals::instance().h_scale, 3 << 16);
    EXPECT_EQ(WeaveGlobals::instance().h_thickness, FixRatio(2, 3));
    EXPECT_EQ(WeaveLibrary::Current()->InstalledItemId(), twill->GetUniqueId());
    // The first install finds no weaving built before: the fill source stays.
    EXPECT_FALSE(seen.has("fill with weave"));
    // Render type 1 is shown as 0 in the control. The next sizes are 40 threads x 3 pixels = 120.
    EXPECT_TRUE(seen.has("short 340 0"));
    EXPECT_TRUE(seen.has("short 338 120"));
    EXPECT_TRUE(seen.has("short 345 120"));
    EXPECT_TRUE(seen.has("size 120 120"));
    EXPECT_TRUE(seen.has("preview"));
    EXPECT_TRUE(seen.has("menu 96 0"));
    EXPECT_TRUE(seen.has("notify 344 0"));
    // The choice is recorded as the last step, after the weaving and the controls have been
    // updated.
    EXPECT_EQ(seen.lines.back(), "record Shipped/twill");

    // The same weave again: nothing changes, nothing is recorded.
    seen.lines.clear();
    twill->Select();
    EXPECT_TRUE(seen.lines.empty());
    // The same address shows that the current weaving was not discarded and rebuilt.
    EXPECT_EQ(weaving::instance(), w);

    // Another weave: the fill source becomes weave; render type 2 shows 1.
    Weave* shaded = Item(L"shaded");
    WeaveLibrary::Current()->Select(shaded, false);
    EXPECT_TRUE(seen.has("fill with weave"));
    EXPECT_TRUE(seen.has("notify 139 0"));
    EXPECT_TRUE(seen.has("short 340 1"));
    // The scale is 3 + 1 = 4, or 262144 in fixed point, and the thickness is 3/4, or 49152.
    EXPECT_TRUE(seen.has("fixed 341 262144"));
    EXPECT_TRUE(seen.has("fixed 342 49152"));
    EXPECT_TRUE(seen.has("record Shipped/shaded"));
    EXPECT_EQ(weaving::instance()->render_type, kWeaveShaded);
}

TEST_F(WeaveLibraries, CurrentWeavingFollowsTheSelectedWeave) {
    Weave* plain = Item(L"plain");
    WeaveLibrary::Current()->Select(plain, false);
    weaving::finalize_instance();
    // Rebuilt on demand from the library's selected weave.
    weaving* w = weaving::instance();
    EXPECT_EQ(w->threading_text, "12->40");
    EXPECT_TRUE(weaving::open_weaving(TKvoStringUTF8("twill")));
    EXPECT_EQ(weaving::instance()->threading_text, "1-4->40");
    // An unknown name must leave the current weaving in place, so the twill opened before is still
    // there.
    EXPECT_FALSE(weaving::open_weaving(TKvoStringUTF8("missing")));
    EXPECT_EQ(weaving::instance()->threading_text, "1-4->40");

    // The plain weave paints a checkerboard of 3 x 3 cells.
    std::vector<uint32_t> px(6 * 6);
    ASSERT_TRUE(weaving::open_weaving(TKvoStringUTF8("plain")));
    render_weaving_preview(px.data(), 6, 6);
    EXPECT_EQ(px[0], 0u) << "treadle 0 lifts end 0: black warp";
    EXPECT_EQ(px[3], 0xFFFFFFu);
    EXPECT_EQ(px[3 * 6], 0xFFFFFFu);
    EXPECT_EQ(px[3 * 6 + 3], 0u);
}

TEST_F(WeaveLibraries, TheCommandSelectsTheWeave) {
    Weave* shaded = Item(L"shaded");
    std::unique_ptr<IContentCommand> command = shaded->GetCommand();
    ASSERT_NE(command, nullptr);
    // The text joins the kind, the library and the key with bars, and running the command installs
    // that weave as selecting it would.
    EXPECT_EQ(command->Text(), L"weave|Shipped|shaded");
    EXPECT_TRUE(command->Run());
    EXPECT_EQ(weaving::instance()->render_type, kWeaveShaded);
    // Clone hands back a new object that the unique_ptr owns. The checks below cover its number
    // attributes and its data block, because a copy lacking the block could not fill a weaving.
    std::unique_ptr<LibraryItem> copy(shaded->Clone());
    auto* weave = dynamic_cast<Weave*>(copy.get());
    ASSERT_NE(weave, nullptr);
    EXPECT_EQ(weave->mRenderType, 2);
    EXPECT_EQ(weave->mWarpThickness, 3);
    weaving w;
    EXPECT_TRUE(weave->ToWeaving(&w));
    EXPECT_EQ(w.threading_text, "1-8");
}

} // namespace
} // namespace weave_item_test
