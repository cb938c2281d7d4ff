// The underpainting controls, palette and photo-enhance presets: sliders
// write the settings and run the preview only on a change at their
// resolution, the edge amount follows whole percentages, a repeated colour
// scheme or edge type runs nothing, Apply and Reset put every control back,
// the palette's lists reach the controls (not the separator, not a "list"
// notice) and offer the Window menu's documents, and the "UPPS" records are
// written, listed, loaded, refused when unsound and deleted.
#include "../effects/effects_fixture.h"

#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "autopaint/ap_styles.h"
#include "autopaint/underpainting_behavior.h"
#include "autopaint/underpainting_controls.h"
#include "autopaint/underpainting_palette.h"
#include "autopaint/underpainting_presets.h"
#include "autopaint/underpainting_steps.h"
#include "commands/palette_dispatch.h"
#include "content/content_services.h"
#include "document/document_host.h"
#include "platform/classic/memory.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/preset_records.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace Resources = Zantiq::Orvella::Resources;
namespace DB = Zantiq::Orvella::DataBinding;
using Zantiq::Orvella::AutoPaint::UnderpaintingPalette;
using Fx::UnderpaintingSlider;

struct CountingMatch final : Fx::IUnderpaintingColorMatch {
    void matchToPreset(int scheme, Fx::IEffectArguments&, const Rect&, bool) override { runs.push_back(scheme); }
    std::vector<int> runs;
};

// Keeps preset records in memory, keyed by type and UTF-8 name together, so equal names under
// different types stay apart. The map is public so that tests can plant damaged records and
// compare stored bytes directly.
class PresetStore final : public Resources::IPresetRecordStore {
public:
    bool DoesPresetExist(unsigned int type, const TKvoStringUTF8& name) override {
        return records.count({type, name.GetUTF8()}) != 0;
    }
    // Hands out a newly allocated handle with a copy of the bytes, so nothing done to that handle
    // alters the stored record. A missing record gives null, while an existing empty one gives a
    // handle of size zero.
    char** GetByOstAndName(unsigned int type, const TKvoStringUTF8& name) override {
        auto it = records.find({type, name.GetUTF8()});
        if (it == records.end()) return nullptr;
        Handle h = NewHandle(Size(it->second.size()));
        if (!it->second.empty()) std::memcpy(*h, it->second.data(), it->second.size());
        return h;
    }
    // The record's length is taken from the handle's size. Assignment through the map's index
    // overwrites a record of the same type and name, which is how saving "d" twice still leaves
    // four records.
    bool AddUniquIdPreset(char** data, unsigned int type, const TKvoStringUTF8& name) override {
        records[{type, name.GetUTF8()}] = std::string(*data, size_t(GetHandleSize(data)));
        return true;
    }
    // Erasing a key that is not there does nothing, so deleting an absent name is harmless here.
    void DeletePreset(unsigned int type, const TKvoStringUTF8& name) override { records.erase({type, name.GetUTF8()}); }
    std::set<TKvoStringUTF8> GetAllOstNames(unsigned int type) override {
        std::set<TKvoStringUTF8> names;
        for (const auto& [key, bytes] : records)
            if (key.first == type) names.insert(TKvoStringUTF8(key.second.c_str()));
        return names;
    }
    std::map<std::pair<unsigned int, std::string>, std::string> records;
};

// Plays back queued answers, one for each question. An exhausted queue returns an empty name,
// which the tests use as the cancelled dialog.
struct PresetNames final : Resources::INameDialog {
    std::wstring askName(const std::string&, const std::string&, const std::wstring&) override {
        if (answers.empty()) return {};
        std::wstring a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<std::wstring> answers;
};

// Answers 1 to whatever is asked and counts the questions. In the saving test this answer lets the
// replacement of an existing preset go ahead.
struct AnsweringBox final : Resources::IAlertPresenter {
    signed char showMessage(const std::wstring&, int) override {
        ++asked;
        return 1;
    }
    int asked = 0;
};

// Collects reported messages so that tests can check both how many there were and which preset
// they name.
struct KeptReports final : Zantiq::Orvella::Content::IContentReporter {
    void report(const std::string& message) override { lines.push_back(message); }
    std::vector<std::string> lines;
};

// Turns on just the "AutoPaintingPresets" feature, which selects the clone form of the controls.
// It must be in the host slot before the UI instance is created anew.
struct CloneFeature final : Zantiq::Orvella::Document::IDocumentHost {
    bool featureEnabled(const char* name) override { return std::string(name) == "AutoPaintingPresets"; }
};

// The text the list shows for no preset.
std::wstring None() { return Zantiq::Orvella::Platform::String::Table::instance()->getString(L"UnderpaintingPresets", L"None"); }

// Builds the expected bytes with the same packing function the presets use. The length is passed
// explicitly because the doubles contain zero bytes, at which a plain C-string conversion would
// stop.
std::string PresetBytes(const Fx::PhotoEnhanceSettings& s) {
    uint8_t record[Fx::kPhotoEnhanceRecordBytes];
    Fx::pack_photo_enhance_record(s, record);
    return std::string(reinterpret_cast<const char*>(record), sizeof record);
}

class UnderpaintingControlsTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        SetNoAlerts(false);
        // Drops any behavior instance left by an earlier test, so that settings changed there do
        // not carry over into this one.
        Fx::UnderpaintingBehavior::finalize();
        Fx::AttachUnderpainting();
        Fx::AttachUnderpaintingControls();
        // Each set call returns the previous occupant of the slot, which is kept so that TearDown
        // can put it back.
        before.match = Fx::UnderpaintingColorMatch::set(&match);
        before.store = Resources::PresetRecordStoreSlot::set(&store);
        before.names = Resources::NameDialogSlot::set(&names);
        before.box = Resources::AlertPresenterSlot::set(&box);
        before.reports = Registered<Zantiq::Orvella::Content::IContentReporter>::set(&reports);
        // The lists as their files give them.
        UnderpaintingPalette* p = UnderpaintingPalette::Instance();
        // Cleared first because the palette is a shared instance and may still hold entries. Keys
        // 0 to 7 equal their positions, so selecting index 4 chooses scheme 4.
        p->colorSchemes.clear();
        for (short key = 0; key < 8; ++key) p->colorSchemes.addBack(key, L"scheme " + std::to_wstring(key), true);
        p->edgeTypes.clear();
        for (short key = 0; key < 4; ++key) p->edgeTypes.addBack(key, L"edge " + std::to_wstring(key), true);
        // Runs last, when the empty store and the filled lists are already in place.
        UI().InitUnderpaintingStyles();
    }
    void TearDown() override {
        Fx::ResetPendingUnderpainting();
        Fx::DetachUnderpaintingControls();
        Fx::DetachUnderpainting();
        Registered<Zantiq::Orvella::Content::IContentReporter>::set(before.reports);
        Resources::AlertPresenterSlot::set(before.box);
        Resources::NameDialogSlot::set(before.names);
        Resources::PresetRecordStoreSlot::set(before.store);
        Fx::UnderpaintingColorMatch::set(before.match);
        EffectsTest::TearDown();
    }
    static Fx::UnderpaintingBehavior& U() { return *Fx::UnderpaintingBehavior::instance(); }
    static Fx::UnderpaintingUI& UI() { return *Fx::UnderpaintingUI::instance(); }
    static UnderpaintingPalette& Palette() { return *UnderpaintingPalette::Instance(); }
    // The displayed texts of the preset list.
    static std::vector<std::wstring> Presets() {
        std::vector<std::wstring> texts;
        const DB::ListDataSource<short>& list = Palette().photoEnhancePresets;
        for (unsigned long i = 0; i < list.count(); ++i) {
            EXPECT_EQ(list.getKeyAtIndex(i), short(i)) << "keys are positions";
            texts.push_back(list.getValueAtIndex(i));
        }
        return texts;
    }
    // Writes straight into the map, past the saving code, so the preset list does not show the
    // record until it is built again.
    void Store(const char* name, const Fx::PhotoEnhanceSettings& s) {
        store.records[{Fx::kPhotoEnhancePresetType, name}] = PresetBytes(s);
    }

    CountingMatch match;
    PresetStore store;
    PresetNames names;
    AnsweringBox box;
    KeptReports reports;
    // Previous occupants of the service slots, restored by TearDown.
    struct {
        Fx::IUnderpaintingColorMatch* match = nullptr;
        Resources::IPresetRecordStore* store = nullptr;
        Resources::INameDialog* names = nullptr;
        Resources::IAlertPresenter* box = nullptr;
        Zantiq::Orvella::Content::IContentReporter* reports = nullptr;
    } before;
};

TEST(UnderpaintingPercent, IsTheSixteenSixteenValueInWholePercentsTiesToEven) {
    // The ties show the rounding: 8192 is 12.5 % and goes down to the even 12, while 24576 is 37.5
    // % and goes up to the even 38. 16646 is about 25.4 % and gives 25.
    const struct {
        int32_t value;
        int percent;
    } cases[] = {{32768, 50}, {-32768, -50}, {8192, 12}, {24576, 38}, {0, 0}, {65536, 100}, {16384, 25}, {16646, 25}};
    for (const auto& k : cases) EXPECT_EQ(Fx::GetPercentValue(k.value), k.percent) << k.value;
}

TEST_F(UnderpaintingControlsTest, SlidersWriteAllSixSettingsAndRunOnlyOnAChangeAtTheirResolution) {
    Picture::canvas* c = Shown(16, 16);
    Write(c, Noise(16, 16, 2));
    // After start-up the brightness and contrast sliders were read back as 0.
    EXPECT_EQ(UI().sliderValue(UnderpaintingSlider::Brightness), 0);
    EXPECT_EQ(UI().sliderValue(UnderpaintingSlider::Contrast), 0);
    // Shows a preset first, so that the later loss of the selection can be seen.
    Palette().photoEnhancePresets.setSelectedIndex(0);

    // 262 / 65536 is about 0.004, which rounds to 0 hundredths, the same as before. The setting
    // still takes the exact value; only the preview and the preset selection are left alone.
    UI().SliderRespond(UnderpaintingSlider::Hue, 262);
    EXPECT_DOUBLE_EQ(U().m_Hue, 262 / 65536.0);
    EXPECT_FALSE(U().prepared()) << "0.4 hundredths is no change";
    EXPECT_EQ(Palette().photoEnhancePresets.getSelectedIndex(), 0u) << "the preset stays shown";

    UI().SliderRespond(UnderpaintingSlider::Hue, 32768);
    EXPECT_DOUBLE_EQ(U().m_Hue, 0.5);
    // Moving the hue also writes the other settings from their sliders. Brightness and contrast
    // map -65536..65536 onto 0..100, so a slider at 0 gives 50.
    EXPECT_DOUBLE_EQ(U().m_Brightness, 50);
    EXPECT_DOUBLE_EQ(U().m_Contrast, 50);
    EXPECT_TRUE(U().prepared()) << "a changed hue runs the preview";
    EXPECT_EQ(Palette().photoEnhancePresets.getSelectedIndex(), DB::NoSelection);

    // Hue, saturation, value and smart blur are the slider value divided by 65536, so -32768 gives
    // -0.5. Brightness and contrast use the 0..100 scale, so 65536 gives 100 and -65536 gives 0.
    const struct {
        UnderpaintingSlider slider;
        int32_t value;
        double Fx::Underpainting::*setting;
        double wanted;
    } cases[] = {
        {UnderpaintingSlider::Saturation, -32768, &Fx::Underpainting::m_Saturation, -0.5},
        {UnderpaintingSlider::Value, 16384, &Fx::Underpainting::m_Value, 0.25},
        {UnderpaintingSlider::SmartBlur, 65536, &Fx::Underpainting::m_SmartBlur, 1.0},
        {UnderpaintingSlider::Contrast, 65536, &Fx::Underpainting::m_Contrast, 100.0},
        {UnderpaintingSlider::Brightness, -65536, &Fx::Underpainting::m_Brightness, 0.0},
    };
    for (const auto& k : cases) {
        UI().SliderRespond(k.slider, k.value);
        EXPECT_DOUBLE_EQ(U().*k.setting, k.wanted);
    }
    // A smart blur of its own made the auto-painting style custom.
    Zantiq::Orvella::AutoPaint::AutoPaintingStyleState& styles = Zantiq::Orvella::AutoPaint::StyleState();
    EXPECT_TRUE(styles.isCustomStyle);
    EXPECT_EQ(styles.customStyle.smartBlur, 65536);
    // The fixture's TearDown does not touch the style state, so the custom style is removed here
    // to keep it out of later tests.
    Zantiq::Orvella::AutoPaint::RemoveCustomAPStyle();
}

TEST_F(UnderpaintingControlsTest, TheEdgeAmountFollowsWholePercentagesAndRunsOnlyWithAnEdge) {
    Picture::canvas* c = Shown(16, 16);
    Write(c, Noise(16, 16, 4));
    UI().EdgeAmountRespond(32768);
    EXPECT_DOUBLE_EQ(U().m_EdgeSize, 0.5) << "written without an edge";
    EXPECT_FALSE(U().prepared()) << "but nothing runs without an edge type";
    // Puts the size back to 0.25 while there is still no edge type, so the preview is first run by
    // choosing the type and records 0.25 as the last size.
    UI().EdgeAmountRespond(16384);
    UI().SetEdgeEffectType(1);
    ASSERT_TRUE(U().prepared());
    ASSERT_DOUBLE_EQ(U().m_LastEdgeSize, 0.25);
    // 0.254 is 25 % too: the size is not even written.
    UI().EdgeAmountRespond(16646);
    EXPECT_DOUBLE_EQ(U().m_EdgeSize, 0.25);
    // 19661 / 65536 is about 0.30, a new whole percentage after 25, so this size is both written
    // and run.
    UI().EdgeAmountRespond(19661);
    // The detour through float loses nothing, since a float holds 19661 exactly; the comparison is
    // with 19661 / 65536.
    EXPECT_DOUBLE_EQ(U().m_EdgeSize, double(float(19661)) / 65536.0);
    EXPECT_DOUBLE_EQ(U().m_LastEdgeSize, U().m_EdgeSize) << "the new size ran";
}

TEST_F(UnderpaintingControlsTest, ARepeatedSchemeRunsNothingAndTheCloneFormOnlyRecordsTheChoice) {
    Picture::canvas* c = Shown(16, 16);
    Write(c, Noise(16, 16, 6));
    UI().SelectColorScheme(2);
    UI().SelectColorScheme(2);
    EXPECT_EQ(match.runs, (std::vector<int>{2}));
    // Only an immediate repeat is skipped. Scheme 2 runs again after 3 because the comparison is
    // with the current choice, not with all earlier ones.
    UI().SelectColorScheme(3);
    UI().SelectColorScheme(2);
    EXPECT_EQ(match.runs, (std::vector<int>{2, 3, 2}));
    EXPECT_EQ(U().m_ColorScheme, 2);

    // Clears the preview left by the first half; otherwise the later check that nothing is
    // prepared would prove nothing about the clone form.
    Fx::ResetPendingUnderpainting();
    match.runs.clear();
    CloneFeature clone;
    Zantiq::Orvella::Document::IDocumentHost* host = Zantiq::Orvella::Document::DocumentHost::set(&clone);
    // The existing UI instance was made under the previous host. Dropping it makes the next UI()
    // call create one with the clone host in place.
    Fx::UnderpaintingUI::finalize();
    UI().SelectColorScheme(5);
    UI().SetEdgeEffectType(2);
    EXPECT_EQ(U().m_ColorScheme, 5);
    EXPECT_EQ(U().m_EdgeType, 2);
    EXPECT_TRUE(match.runs.empty());
    EXPECT_FALSE(U().prepared()) << "the clone form never runs the preview itself";
    // The clone-form instance must go before the test ends, or later tests would get it. The host
    // slot is restored as well, because the clone object is local to this test.
    Fx::UnderpaintingUI::finalize();
    Zantiq::Orvella::Document::DocumentHost::set(host);
}

TEST_F(UnderpaintingControlsTest, ApplyAndResetPutEverySettingSliderAndListBack) {
    Picture::canvas* c = Shown(16, 16);
    const Image before = Noise(16, 16, 8);
    // The first pass applies and the second resets. Both must leave the controls in the same
    // neutral state and differ only in the picture and the step count.
    for (bool apply : {true, false}) {
        Write(c, before);
        // Selecting in the palette's lists, not calling the UI directly, proves that a list choice
        // reaches the settings.
        Palette().colorSchemes.setSelectedIndex(4);
        Palette().edgeTypes.setSelectedIndex(2);
        UI().EdgeAmountRespond(40000);
        UI().SliderRespond(UnderpaintingSlider::Saturation, 30000);
        ASSERT_TRUE(U().prepared());
        EXPECT_EQ(U().m_ColorScheme, 4);
        EXPECT_EQ(U().m_EdgeType, 2);
        ASSERT_NE(Read(c), before);
        const Image previewed = Read(c);
        // Counted while the preview is showing, so the one step that Apply adds is measured apart
        // from the preview itself.
        const int steps = Steps(c);
        EXPECT_TRUE(Palette().previewPending.getValue()) << "Apply and Reset are offered";

        if (apply) Fx::ApplyPendingUnderpainting();
        else Fx::ResetPendingUnderpainting();
        EXPECT_EQ(Read(c), apply ? previewed : before);
        EXPECT_EQ(Steps(c), apply ? steps + 1 : steps);
        EXPECT_FALSE(U().prepared());
        EXPECT_EQ(U().m_ColorScheme, 0);
        EXPECT_EQ(U().m_EdgeType, 0);
        // The neutral edge size is a quarter, not zero: 16384 / 65536 = 0.25, which is why the
        // edge slider reads 16384 below.
        EXPECT_DOUBLE_EQ(U().m_EdgeSize, 0.25);
        EXPECT_DOUBLE_EQ(U().m_Saturation, 0);
        EXPECT_EQ(UI().edgeAmount(), 16384);
        EXPECT_EQ(UI().sliderValue(UnderpaintingSlider::Saturation), 0);
        // A brightness slider at 0 stands for the neutral brightness of 50.
        EXPECT_EQ(UI().sliderValue(UnderpaintingSlider::Brightness), 0);
        EXPECT_EQ(Palette().colorSchemes.getSelectedKey(), 0);
        EXPECT_EQ(Palette().edgeTypes.getSelectedKey(), 0);
        EXPECT_EQ(Palette().photoEnhancePresets.getSelectedIndex(), 0u);
        EXPECT_FALSE(Palette().previewPending.getValue());
        // The same choice again is a change after the reset.
        match.runs.clear();
        // Scheme 4 was the choice before the reset. It runs again only if the remembered scheme
        // was put back to 0 too, not just the list's selection.
        Palette().colorSchemes.setSelectedIndex(4);
        EXPECT_EQ(match.runs, (std::vector<int>{4}));
        Fx::ResetPendingUnderpainting();
    }
}

TEST_F(UnderpaintingControlsTest, TheSchemeListOffersTheDocumentsAfterASeparatorThatChoosesNothing) {
    Picture::canvas* c = Shown(16, 16);
    Write(c, Noise(16, 16, 10));
    UnderpaintingPalette& p = Palette();
    p.listDocuments(true, {L"one.png", L"two.png"});
    // Eight schemes, one separator and two documents make 11. The separator takes position 8, so
    // the documents get keys 9 and 10.
    ASSERT_EQ(p.colorSchemes.count(), 11u);
    EXPECT_EQ(p.colorSchemes.getValueAtIndex(8), L"-");
    EXPECT_EQ(p.colorSchemes.getKeyAtIndex(9), 9);
    EXPECT_EQ(p.colorSchemes.getValueAtIndex(10), L"two.png");
    EXPECT_EQ(p.colorSchemes.getKeyAtIndex(10), 10);

    p.colorSchemes.setSelectedIndex(8);
    EXPECT_EQ(U().m_ColorScheme, 0) << "the separator chooses nothing";
    EXPECT_FALSE(U().prepared());
    // Re-listing the documents sends "list", which never reaches the controls.
    p.listDocuments(true, {L"one.png"});
    EXPECT_EQ(p.colorSchemes.count(), 10u);
    EXPECT_FALSE(U().prepared());
    // With the documents switched off the separator goes too, which leaves the eight schemes.
    p.listDocuments(false, {});
    EXPECT_EQ(p.colorSchemes.count(), 8u) << "the presets always stay";

    UnderpaintingPalette::Finalize();
    // A second call with no palette left must be harmless. The reference p belongs to the
    // finalized palette and must not be used from here on.
    UnderpaintingPalette::Finalize();
    EXPECT_EQ(UnderpaintingPalette::Existing(), nullptr);
}

TEST(UnderpaintingPresetRecord, HoldsTheSixSettingsAsLittleEndianDoublesAndReadsThemBackExactly) {
    // The fields run brightness, contrast, hue, saturation, value, smart blur. 0.1, -0.2 and 0.3
    // have no exact binary form, so any rounding on the way through the record would change the
    // bytes.
    const Fx::PhotoEnhanceSettings s{50, 50, 0.1, -0.2, 0.3, 0.5};
    const std::string bytes = PresetBytes(s);
    ASSERT_EQ(bytes.size(), 48u);
    const double fields[6] = {50, 50, 0.1, -0.2, 0.3, 0.5};
    for (int i = 0; i < 6; ++i) {
        uint64_t bits = 0;
        std::memcpy(&bits, &fields[i], 8);
        // The shift takes the lowest byte first, whatever the byte order of the machine. For 50,
        // whose bits are 0x4049000000000000, the record holds six zero bytes, then 0x49, then
        // 0x40.
        for (int b = 0; b < 8; ++b) EXPECT_EQ(uint8_t(bytes[size_t(8 * i + b)]), uint8_t(bits >> (8 * b)));
    }
    Fx::PhotoEnhanceSettings out;
    std::string why;
    ASSERT_TRUE(Fx::unpack_photo_enhance_record(reinterpret_cast<const uint8_t*>(bytes.data()), 48, out, why));
    // Packing again compares all six fields bit for bit, which a comparison with a tolerance would
    // not do.
    EXPECT_EQ(PresetBytes(out), bytes);
}

TEST(UnderpaintingPresetRecord, AShortRecordOrAFieldOutOfRangeIsRefusedWithTheSettingsUntouched) {
    // Every ordered comparison with a NaN is false, so a range check that only looks for "too low"
    // or "too high" would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The limits themselves are accepted, and so is a record longer than 48 bytes, whose extra
    // bytes are ignored. One byte too few is enough for a refusal.
    const struct {
        const char* name;
        Fx::PhotoEnhanceSettings s;
        size_t length;
        bool read;
    } cases[] = {
        {"sound", {55, 45, 0.05, 0.2, 0.1, 0.5}, 48, true},
        {"ends of the ranges", {0, 100, -0.5, 1.39, -1.39, 1}, 48, true},
        {"longer record", {55, 45, 0.05, 0.2, 0.1, 0.5}, 52, true},
        {"47 bytes", {50, 50, 0, 0, 0, 0}, 47, false},
        {"empty", {50, 50, 0, 0, 0, 0}, 0, false},
        {"brightness above 100", {100.5, 50, 0, 0, 0, 0}, 48, false},
        {"contrast below 0", {50, -1, 0, 0, 0, 0}, 48, false},
        {"hue past a half turn", {50, 50, 0.51, 0, 0, 0}, 48, false},
        {"saturation not a number", {50, 50, 0, nan, 0, 0}, 48, false},
        {"value far out", {50, 50, 0, 0, -1e300, 0}, 48, false},
        {"smart blur above 1", {50, 50, 0, 0, 0, 1.01}, 48, false},
    };
    for (const auto& k : cases) {
        std::string bytes = PresetBytes(k.s);
        // Keeps at least one byte in the buffer even for the empty case; the length passed to the
        // reader is still 0. The 52-byte case is filled up with 0x7f.
        bytes.resize(std::max<size_t>(k.length, 1), '\x7f');
        Fx::PhotoEnhanceSettings out;
        // A marker that no refused case has as its hue, so a partial write before the refusal
        // would show.
        out.hue = 0.125;
        std::string why;
        const bool read =
            Fx::unpack_photo_enhance_record(reinterpret_cast<const uint8_t*>(bytes.data()), k.length, out, why);
        EXPECT_EQ(read, k.read) << k.name;
        if (!k.read) {
            EXPECT_FALSE(why.empty()) << k.name;
            EXPECT_EQ(out.hue, 0.125) << k.name << ": untouched";
        }
    }
}

TEST_F(UnderpaintingControlsTest, StoredPresetsAreListedInNameOrderLoadedSavedAndDeleted) {
    // Stored out of order on purpose, so that the listing has to show the names sorted.
    Store("b", {60, 50, 0, 0, 0, 0});
    Store("a", {50, 40, 0, 0, 0, 0});
    Store("c", {50, 50, 0.1, -0.2, 0.3, 0.5});
    UI().BuildPhotoEnhancedPresetsList(TKvoStringUTF8());
    EXPECT_EQ(Presets(), (std::vector<std::wstring>{None(), L"a", L"b", L"c"}));
    EXPECT_EQ(Palette().photoEnhancePresets.getSelectedIndex(), 0u);

    // Choosing an entry loads it and moves the sliders.
    Palette().photoEnhancePresets.setSelectedIndex(3);
    EXPECT_DOUBLE_EQ(U().m_Hue, 0.1);
    EXPECT_DOUBLE_EQ(U().m_Saturation, -0.2);
    EXPECT_DOUBLE_EQ(U().m_SmartBlur, 0.5);
    // 0.1 * 65536 is 6553.6, which the slider shows rounded as 6554.
    EXPECT_EQ(UI().sliderValue(UnderpaintingSlider::Hue), 6554);
    Palette().photoEnhancePresets.setSelectedIndex(0);
    EXPECT_DOUBLE_EQ(U().m_Hue, 0);
    EXPECT_DOUBLE_EQ(U().m_Brightness, 50);

    // Saving under a new name keeps the six settings and selects it.
    U().m_Brightness = 70;
    // The settings are changed directly and the sliders are not moved, so the saved record has to
    // come from the settings.
    U().m_Value = -0.25;
    // One answer serves one save. The queue is empty again afterwards, which is what makes the
    // later unanswered save a cancelled one.
    names.answers = {L"d"};
    UI().AddUnderpaintingStyle();
    EXPECT_FALSE(U().busy());
    ASSERT_EQ(store.records.count({Fx::kPhotoEnhancePresetType, "d"}), 1u);
    EXPECT_EQ((store.records[{Fx::kPhotoEnhancePresetType, "d"}]), PresetBytes({70, 50, 0, 0, -0.25, 0}));
    EXPECT_EQ(Presets(), (std::vector<std::wstring>{None(), L"a", L"b", L"c", L"d"}));
    EXPECT_EQ(Palette().photoEnhancePresets.getSelectedValue(), L"d");
    EXPECT_DOUBLE_EQ(U().m_Brightness, 70) << "the saved values are the ones shown";
    // Saving under a shown name replaces that preset, after asking.
    U().m_Brightness = 20;
    names.answers = {L"d"};
    UI().AddUnderpaintingStyle();
    // The count covers both saves, so it also shows that saving under the new name asked nothing.
    EXPECT_EQ(box.asked, 1);
    EXPECT_EQ(store.records.size(), 4u);
    EXPECT_EQ((store.records[{Fx::kPhotoEnhancePresetType, "d"}]), PresetBytes({20, 50, 0, 0, -0.25, 0}));
    // A cancelled name keeps nothing.
    UI().AddUnderpaintingStyle();
    EXPECT_EQ(store.records.size(), 4u);

    // Deleting the shown preset leaves "None" shown and the settings neutral.
    UI().RemoveUnderpaintingStyle();
    EXPECT_EQ(store.records.count({Fx::kPhotoEnhancePresetType, "d"}), 0u);
    EXPECT_EQ(Presets(), (std::vector<std::wstring>{None(), L"a", L"b", L"c"}));
    EXPECT_EQ(Palette().photoEnhancePresets.getSelectedIndex(), 0u);
    EXPECT_DOUBLE_EQ(U().m_Brightness, 50);
    // With "None" shown nothing is deleted.
    UI().RemoveUnderpaintingStyle();
    EXPECT_EQ(store.records.size(), 3u);
    EXPECT_TRUE(reports.lines.empty());
}

TEST_F(UnderpaintingControlsTest, AShortOrUnsoundStoredPresetIsReportedAndChangesNothing) {
    Store("short", {80, 50, 0, 0, 0, 0});
    // 40 bytes hold five of the six doubles, so the smart blur is missing although the brightness
    // of 80 could still be read.
    store.records[{Fx::kPhotoEnhancePresetType, "short"}].resize(40);
    // Full length, but a smart blur of 7.5 lies beyond the limit of 1.
    Store("wild", {50, 50, 0, 0, 0, 7.5});
    UI().BuildPhotoEnhancedPresetsList(TKvoStringUTF8());
    U().m_Brightness = 65;
    for (unsigned long entry : {1ul, 2ul}) {
        Palette().photoEnhancePresets.setSelectedIndex(0);
        // Set after choosing "None", because that choice puts the brightness back to 50. The value
        // 65 differs from the neutral 50 and from both records' 80 and 50, so either kind of write
        // would be noticed.
        U().m_Brightness = 65;
        reports.lines.clear();
        Palette().photoEnhancePresets.setSelectedIndex(entry);
        ASSERT_EQ(reports.lines.size(), 1u) << "entry " << entry;
        // The list runs "None", "short", "wild", so entry 1 must be reported by the name "short"
        // and entry 2 by "wild".
        EXPECT_NE(reports.lines[0].find(entry == 1 ? "short" : "wild"), std::string::npos) << reports.lines[0];
        EXPECT_DOUBLE_EQ(U().m_Brightness, 65) << "entry " << entry;
        EXPECT_DOUBLE_EQ(U().m_SmartBlur, 0) << "entry " << entry;
    }
}

TEST_F(UnderpaintingControlsTest, TheCloneFormKeepsTheSmartBlurWhenAPresetIsRead) {
    Store("soft", {40, 60, 0, 0.5, 0, 0.75});
    CloneFeature clone;
    Zantiq::Orvella::Document::IDocumentHost* host = Zantiq::Orvella::Document::DocumentHost::set(&clone);
    Fx::UnderpaintingUI::finalize();
    // SetUp initialized the instance that has just been dropped, so the new one needs its own
    // call.
    UI().InitUnderpaintingStyles();
    // Differs from the record's 0.75 and from the neutral 0, so it shows whether either was
    // written over it.
    U().m_SmartBlur = 0.3;
    UI().SetUnderpaintingStyle(1, TKvoStringUTF8("soft"), true);
    EXPECT_DOUBLE_EQ(U().m_Brightness, 40);
    EXPECT_DOUBLE_EQ(U().m_Saturation, 0.5);
    EXPECT_DOUBLE_EQ(U().m_SmartBlur, 0.3);
    // Choosing "None" makes the other settings neutral, but in the clone form the smart blur stays
    // as it was here too.
    UI().SetUnderpaintingStyle(0, TKvoStringUTF8("None"), true);
    EXPECT_DOUBLE_EQ(U().m_Brightness, 50);
    EXPECT_DOUBLE_EQ(U().m_SmartBlur, 0.3);
    Fx::UnderpaintingUI::finalize();
    Zantiq::Orvella::Document::DocumentHost::set(host);
}

} // namespace
} // namespace effects_test
