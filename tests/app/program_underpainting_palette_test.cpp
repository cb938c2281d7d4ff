// The underpainting palette in the started program: its lists are found by
// name with their shipped items; a colour scheme, an edge and a photo-enhance
// slider chosen from it preview at once, Apply keeps one undo step that Undo
// takes back, and Reset leaves none; photo-enhance presets are saved in the
// workspace's presets file, listed, loaded and deleted, and a short stored
// record is refused.
#include "../commands/quiet_palette_object.h"
#include "autopaint/underpainting_behavior.h"
#include "autopaint/underpainting_controls.h"
#include "autopaint/underpainting_presets.h"
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "picture/canvas.h"
#include "picture/undo_names.h"
#include "platform/classic/memory.h"
#include "prefs/presets_store.h"
#include "program_fixture.h"
#include "resources/preset_records.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_underpainting_palette_test {

namespace Fx = Zantiq::Orvella::Effects;
namespace DB = Zantiq::Orvella::DataBinding;
using Pixels = std::vector<uint32_t>;

// A palette slider as the dispatcher reads it.
class Slider : public orvella_test::QuietPaletteObject<> {
public:
    // The value is fixed point with 65536 for 1.0: in the tests below -32768 arrives as a
    // saturation of -0.5, 6554 as a hue near 0.1, and the edge slider's 25 % reads as 16384.
    explicit Slider(int value) : fixed(value) {}
    bool HasFixed() override { return true; }
    int GetFixed() override { return fixed; }
    int fixed;
};

// Stands in for the name dialog. It ignores what it is asked and hands out the queued answers in
// order, one for each question. With the queue used up it returns an empty name, since front() on
// an empty deque is undefined.
struct AnsweredNames final : Zantiq::Orvella::Resources::INameDialog {
    std::wstring askName(const std::string&, const std::string&, const std::wstring&) override {
        if (answers.empty()) return {};
        std::wstring a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<std::wstring> answers;
};

// The update category of the edge-amount slider.
constexpr short kEdgeSlider = 424;

// A null from find and a source of another type both come out of the cast as null, so SetUp
// asserts each list before a test uses it.
DB::ListDataSource<short>* List(const char* name) {
    return dynamic_cast<DB::ListDataSource<short>*>(
        DB::DataSourceRegistry::instance()->find(std::string(name), false));
}

class ProgramUnderpaintingPalette : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            // Blocks 5 pixels wide and 7 high in two colours: the block at (0, 0) has sum 0 and is
            // dark, the one at x = 5 has sum 1 and is light. The picture must not be flat, or the
            // mean colour of scheme 1 would look the same as the untouched pixels.
            for (int x = 0; x < doc->width; ++x) row[size_t(x)] = ((x / 5 + y / 7) % 3) ? 0x00D8A060u : 0x00204070u;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
        // Read only after the pattern is written, because undo and Reset are later compared with
        // this copy.
        original = Read(doc);
        schemes = List("color-scheme");
        edges = List("edge-effect-type");
        presets = List("photo-enhance-presets");
        ASSERT_NE(schemes, nullptr);
        ASSERT_NE(edges, nullptr);
        ASSERT_NE(presets, nullptr);
    }
    void TearDown() override {
        // After the presets test the slot points at this fixture's own names member, so it is put
        // back before the fixture goes away.
        Zantiq::Orvella::Resources::NameDialogSlot::set(before);
        // The behaviour is a single instance that outlives the test, so a preview left by a failed
        // test is dropped while its document is still open.
        Fx::ResetPendingUnderpainting();
        DocumentProgramTest::TearDown();
    }
    bool Pending() { return Fx::UnderpaintingBehavior::instance()->prepared(); }
    int Steps(Picture::canvas* c) { return countqueue(&c->undo_queue); }
    // Gives the index of the first entry with this exact text, so a duplicate further down is not
    // seen. NoSelection means the text is absent, which the tests use to prove a deletion.
    static unsigned long EntryOf(const DB::ListDataSource<short>& list, const std::wstring& text) {
        for (unsigned long i = 0; i < list.count(); ++i)
            if (list.getValueAtIndex(i) == text) return i;
        return DB::NoSelection;
    }
    static std::wstring Texts(const DB::ListDataSource<short>& list) {
        std::wstring all;
        for (unsigned long i = 0; i < list.count(); ++i) all += list.getValueAtIndex(i) + L";";
        return all;
    }

    Pixels original;
    DB::ListDataSource<short>* schemes = nullptr;
    DB::ListDataSource<short>* edges = nullptr;
    DB::ListDataSource<short>* presets = nullptr;
    AnsweredNames names;
    Zantiq::Orvella::Resources::INameDialog* before = nullptr;
};

TEST_F(ProgramUnderpaintingPalette, ASchemeAnEdgeAndASliderPreviewAtOnceApplyKeepsOneStepAndUndoTakesItBack) {
    // The lists hold their shipped items; with a document open a separator
    // follows the presets (the documents of the Window menu come after it).
    ASSERT_GE(schemes->count(), 9u) << std::string(Texts(*schemes).begin(), Texts(*schemes).end());
    EXPECT_EQ(schemes->getKeyAtIndex(0), 0);
    EXPECT_EQ(schemes->getKeyAtIndex(7), 7);
    EXPECT_EQ(schemes->getValueAtIndex(8), L"-");
    EXPECT_EQ(edges->count(), 4u);
    // The edge-amount slider shows its 25 % from the start, disabled while
    // no edge is chosen.
    EXPECT_EQ(Zantiq::Orvella::Commands::DispatchCache::instance()->getFixedValue(kEdgeSlider), 16384);
    EXPECT_FALSE(Zantiq::Orvella::Commands::DispatchCache::instance()->getEnableValue(kEdgeSlider));
    EXPECT_EQ(presets->getValueAtIndex(0), L"None");
    const int steps = Steps(doc);

    schemes->setSelectedIndex(1);
    // No command was sent: the change of selection alone has to run the preview before
    // setSelectedIndex returns.
    ASSERT_TRUE(Pending()) << "choosing a scheme previews";
    const Pixels flat = Read(doc);
    // The mask drops the top byte, so only the three colour bytes have to agree with the first
    // pixel.
    for (uint32_t p : flat) ASSERT_EQ(p & 0x00FFFFFFu, flat.front() & 0x00FFFFFFu) << "scheme 1: the mean colour";

    // The edge is chosen while the scheme's preview is still pending, and the slider follows in
    // the same way, so all three changes belong to one pending preview.
    edges->setSelectedIndex(2);
    EXPECT_TRUE(Zantiq::Orvella::Commands::DispatchCache::instance()->getEnableValue(kEdgeSlider)) << "an edge makes its amount usable";
    Slider saturation(-32768);
    function_dispatcher("UP Set Saturation", &saturation, 0, 0);
    EXPECT_DOUBLE_EQ(Fx::UnderpaintingBehavior::instance()->m_Saturation, -0.5);
    // Taken after the last of the three changes, as this is the picture Apply has to keep.
    const Pixels previewed = Read(doc);
    EXPECT_NE(previewed[0] & 0x00FFFFFFu, flat.front() & 0x00FFFFFFu) << "the oval edge fades the corner";

    function_dispatcher("Apply Underpainting", nullptr, 0, 0);
    EXPECT_FALSE(Pending());
    EXPECT_EQ(Read(doc), previewed);
    // The count was taken before the first choice, so a scheme, an edge and a slider together add
    // one step and not three.
    EXPECT_EQ(Steps(doc), steps + 1);
    std::wstring caption;
    ASSERT_TRUE(undo_menu_text(doc, false, caption));
    EXPECT_NE(caption.find(L"Underpainting"), std::wstring::npos) << std::string(caption.begin(), caption.end());
    // The lists change their selection during Apply, yet Pending() was already false above, so
    // putting them back leaves no new preview behind.
    EXPECT_EQ(schemes->getSelectedKey(), 0) << "Apply puts the lists back";
    EXPECT_EQ(edges->getSelectedKey(), 0);
    EXPECT_DOUBLE_EQ(Fx::UnderpaintingBehavior::instance()->m_Saturation, 0);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), original);

    // Reset takes a preview back and leaves no step.
    schemes->setSelectedIndex(5);
    ASSERT_TRUE(Pending());
    // The undo above restored the pattern, so this preview started from it and Reset has to return
    // exactly those pixels.
    function_dispatcher("Reset Underpainting", nullptr, 0, 0);
    EXPECT_FALSE(Pending());
    EXPECT_EQ(Read(doc), original);
    // The message is evaluated only when the check fails, and then texts has a first entry to
    // show.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramUnderpaintingPalette, PresetsAreSavedInThePresetsFileListedLoadedAndDeleted) {
    // The former dialog is kept in before for TearDown to put back.
    before = Zantiq::Orvella::Resources::NameDialogSlot::set(&names);
    Fx::UnderpaintingBehavior* u = Fx::UnderpaintingBehavior::instance();
    // 32768 is 0.5 and lands halfway between the neutral 50 and 100, which gives the 75 checked
    // below.
    Slider brightness(32768), hue(6554);
    function_dispatcher("UP Set Brightness", &brightness, 0, 0);
    function_dispatcher("UP Set Hue", &hue, 0, 0);
    ASSERT_DOUBLE_EQ(u->m_Brightness, 75);
    // The answer must be queued before the command, because the name is asked for while the
    // command runs.
    names.answers = {L"Warm Light"};
    function_dispatcher("UP Add Preset", nullptr, 0, 0);
    ASSERT_NE(EntryOf(*presets, L"Warm Light"), DB::NoSelection) << std::string(Texts(*presets).begin(), Texts(*presets).end());
    EXPECT_EQ(presets->getSelectedValue(), L"Warm Light");
    // Asks the store itself, so an entry that was merely added to the list would not pass.
    EXPECT_TRUE(OstBasedPresets::instance()->DoesUserPresetExist(Fx::kPhotoEnhancePresetType, TKvoStringUTF8("Warm Light")));

    // Going to None first clears the sliders' values, so the 75 read after the next selection can
    // only come from the saved preset.
    presets->setSelectedIndex(0);
    EXPECT_DOUBLE_EQ(u->m_Brightness, 50) << "None is neutral";
    presets->setSelectedIndex(EntryOf(*presets, L"Warm Light"));
    EXPECT_DOUBLE_EQ(u->m_Brightness, 75);
    // 6554 / 65536 is 0.100006, not exactly 0.1, so the hue is compared with a tolerance.
    EXPECT_NEAR(u->m_Hue, 0.1, 1e-4);

    // A record cut short in the presets file is refused and reported.
    Handle h = NewHandle(40);
    ASSERT_NE(h, nullptr);
    // A Handle points to the pointer to its block, so *h is the first of the 40 bytes.
    std::fill(*h, *h + 40, char(0x11));
    ASSERT_TRUE(OstBasedPresets::instance()->AddUniquIdPreset(h, Fx::kPhotoEnhancePresetType, TKvoStringUTF8("Cut")));
    DisposeHandle(h);
    // The record went straight into the store and not through the add command, so the list is
    // rebuilt before EntryOf looks for it.
    Fx::UnderpaintingUI::instance()->BuildPhotoEnhancedPresetsList(TKvoStringUTF8());
    presets->setSelectedIndex(EntryOf(*presets, L"Cut"));
    // Brightness was 75 after the last load. The neutral 50 shows that neither that preset nor
    // bytes of the short record are in force.
    EXPECT_DOUBLE_EQ(u->m_Brightness, 50) << "the short record changes nothing";
    EXPECT_FALSE(reporter.lines.empty());

    presets->setSelectedIndex(EntryOf(*presets, L"Warm Light"));
    // The command is given no name and works on the selected entry, so the preset has to be
    // selected first. Afterwards the selection falls back to entry 0, None.
    function_dispatcher("UP Delete Preset", nullptr, 0, 0);
    EXPECT_EQ(EntryOf(*presets, L"Warm Light"), DB::NoSelection);
    EXPECT_EQ(presets->getSelectedIndex(), 0u);
    EXPECT_FALSE(OstBasedPresets::instance()->DoesPresetExist(Fx::kPhotoEnhancePresetType, TKvoStringUTF8("Warm Light")));
}

} // namespace program_underpainting_palette_test
