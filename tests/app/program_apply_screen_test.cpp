// Apply Screen and the image-effect script lines in the started program:
// the "apply_screen" line screens the document in one undo step, the same
// every run; Effects > Surface Control > Apply Screen opens its modal
// dialog, which previews each change, cancels, applies one step whose
// recorded line replays to the same pixels, keeps its thresholds and colours
// (putting back the ones the effect refuses), gives a colour the current
// colour, offers the channels after a separator and resets to 1.1, 0.8,
// white, green and black; a line of an effect the program lacks stops its
// script with the alert that names it and changes nothing.
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "effects/effects_manager.h"
#include "masks/channel_list.h"
#include "effects/esoterica/blobs_effect.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "answering_dialogs.h"
#include "program_fixture.h"
#include "support/session_text.h"
#include "tools/dropper_tool.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_apply_screen_test {

namespace DB = Zantiq::Orvella::DataBinding;
using Pixels = std::vector<uint32_t>;

class ProgramApplyScreen : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        host.install();
    }
    void TearDown() override {
        host.uninstall();
        DocumentProgramTest::TearDown();
    }
    void Ramp() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) {
                const uint32_t v = uint32_t((x * 255) / (doc->width - 1));
                row[size_t(x)] = v << 16 | v << 8 | v;
            }
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    // The colours a picture holds, its mask bytes dropped.
    static std::set<uint32_t> Colours(const Pixels& p) {
        std::set<uint32_t> out;
        for (uint32_t v : p) out.insert(v & 0xFFFFFFu);
        return out;
    }
    static auto* Threshold(int n) {
        return app_test::RegisteredSource<float>(n == 1 ? "apply-screen-threshold-1" : "apply-screen-threshold-2");
    }
    static auto* Colour(const char* which) {
        return app_test::RegisteredSource<unsigned int>(std::string("apply-screen-color-") + which);
    }
    static bool Shown(const char* name) {
        auto* flag = app_test::RegisteredSource<bool>(name);
        EXPECT_NE(flag, nullptr) << name;
        return flag != nullptr && flag->getValue();
    }
    static DB::ListDataSource<short>* Algorithms() {
        return dynamic_cast<DB::ListDataSource<short>*>(
            DB::DataSourceRegistry::instance()->find(std::string("apply-screen-algo"), false));
    }
    static void Fire(const char* event) {
        auto* handler = DB::EventResponderRegistry::instance()->find(event);
        ASSERT_NE(handler, nullptr) << event;
        handler->onEvent(nullptr, nullptr, nullptr);
    }
    // The pixels a played line gives, taken back afterwards.
    Pixels Played(const std::string& line) {
        EXPECT_EQ(Play(line), "") << line;
        const Pixels out = Read(doc);
        EXPECT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        return out;
    }
    // Opens the dialog, runs `work` while it shows and answers OK or
    // Cancel; the line recorded meanwhile.
    std::string Open(const std::function<void()>& work, bool ok) {
        orvella_test::RecordingChannel channel;
        host.work = [&] {
            if (Threshold(1) == nullptr || Threshold(2) == nullptr || Colour("hi") == nullptr ||
                Colour("mid") == nullptr || Colour("lo") == nullptr || Algorithms() == nullptr)
                ADD_FAILURE() << "the dialog's sources are registered while it shows";
            else
                work();
            return ok ? 1 : 0;
        };
        EXPECT_EQ(shell->handle({"command", "MenuSurfaceControl|Apply_Screen"}), "");
        host.work = [] { return 0; };
        EXPECT_EQ(Algorithms(), nullptr) << "the list goes with the dialog";
        return channel.text();
    }
    // The dialog's values of the line below.
    static void Settings() {
        Threshold(1)->setValue(1.2f, nullptr);
        Threshold(2)->setValue(0.6f, nullptr);
        Colour("hi")->setValue(0xFA0000u, nullptr);
        Colour("mid")->setValue(0x00FA00u, nullptr);
        Colour("lo")->setValue(0x0000FAu, nullptr);
    }
    static constexpr const char* kImageLine = "apply_screen using 2 threshold1 1.2 threshold2 0.6 red1 250 green1 0 "
                                              "blue1 0 red2 0 green2 250 blue2 0 red3 0 green3 0 blue3 250\n";

    app_test::AnsweringDialogHost host;
};

TEST_F(ProgramApplyScreen, TheLineScreensTheDocumentInOneStepTheSameEveryRun) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("ApplyScreen"), nullptr) << "registered by the started program";
    Ramp();
    const Pixels before = Read(doc);
    // The line with the image's own luminance as screen: the ramp's two ends
    // take the first and last colours.
    const int steps = Steps();
    ASSERT_EQ(Play("screen.txt", kImageLine), "");
    const Pixels first = Read(doc);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Colours(first), (std::set<uint32_t>{0xFA0000u, 0x00FA00u, 0x0000FAu}));
    EXPECT_EQ(first[0] & 0xFFFFFFu, 0x0000FAu);
    EXPECT_EQ(first[size_t(doc->width) - 1] & 0xFFFFFFu, 0xFA0000u);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("screen.txt", kImageLine), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramApplyScreen, TheDialogPreviewsCancelsAppliesWhatReplaysAndKeepsItsValues) {
    Ramp();
    const Pixels before = Read(doc);
    const Pixels image = Played(kImageLine);
    const Pixels paper = Played("apply_screen using 1 threshold1 1.2 threshold2 0.6 red1 250 green1 0 blue1 0 "
                                "red2 0 green2 250 blue2 0 red3 0 green3 0 blue3 250\n");
    ASSERT_NE(image, paper);
    const int steps = Steps();

    // The paper at first, its selector shown; Cancel puts the picture back.
    Pixels previewed;
    std::string recorded = Open(
        [&] {
            EXPECT_EQ(host.asked.back(), L"EffectsManager/FX Apply Screen");
            EXPECT_EQ(Algorithms()->getSelectedKey(), 1);
            EXPECT_TRUE(Shown("apply-screen-show-paper"));
            EXPECT_FALSE(Shown("apply-screen-show-pattern"));
            EXPECT_EQ(Algorithms()->count(), 3u) << "one channel entry: no separator, no channels";
            EXPECT_EQ(Algorithms()->getIsEnabledAtIndex(2), Picture::clone_source != nullptr);
            Settings();
            previewed = Read(doc);
            ASSERT_TRUE(Algorithms()->setSelectedKey(2));
            EXPECT_FALSE(Shown("apply-screen-show-paper"));
            EXPECT_EQ(Read(doc), image);
        },
        false);
    EXPECT_EQ(previewed, paper);
    EXPECT_EQ(Read(doc), before) << "Cancel puts the picture back";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(recorded, "");

    // The values come back, the source starts on the paper again; OK is one
    // step whose line replays to the same pixels.
    recorded = Open(
        [&] {
            EXPECT_EQ(Threshold(1)->getValue(), 1.2f);
            EXPECT_EQ(Threshold(2)->getValue(), 0.6f);
            EXPECT_EQ(Colour("mid")->getValue(), 0x00FA00u);
            EXPECT_EQ(Algorithms()->getSelectedKey(), 1);
            EXPECT_EQ(Read(doc), paper) << "the first preview";
            ASSERT_TRUE(Algorithms()->setSelectedKey(2));
        },
        true);
    EXPECT_EQ(Read(doc), image);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";
    EXPECT_EQ(Played(recorded), image) << recorded;

    // A threshold of 2 runs, one above it previews nothing and OK then
    // applies and records nothing.
    recorded = Open(
        [&] {
            Threshold(1)->setValue(2.0f, nullptr);
            EXPECT_NE(Read(doc), before);
            Threshold(1)->setValue(2.01f, nullptr);
            EXPECT_EQ(Read(doc), before);
        },
        true);
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(recorded, "");
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramApplyScreen, RefusedValuesAreNotKeptAColourTakesTheCurrentColourAndResetPutsBackTheDefaults) {
    Ramp();
    const Pixels before = Read(doc);
    const Pixels defaults = Played("apply_screen using 1 threshold1 1.1 threshold2 0.8 red1 255 green1 255 "
                                   "blue1 255 red2 0 green2 128 blue2 0 red3 0 green3 0 blue3 0\n");
    // Values the effect refuses, left behind by an opening, are not kept.
    (void)Open(
        [&] {
            Threshold(1)->setValue(5.0f, nullptr);
            Threshold(2)->setValue(-1.0f, nullptr);
            Colour("lo")->setValue(0x1000000u, nullptr);
            EXPECT_EQ(Read(doc), before);
        },
        false);
    (void)Open(
        [&] {
            EXPECT_EQ(Threshold(1)->getValue(), 1.1f);
            EXPECT_EQ(Threshold(2)->getValue(), 0.8f);
            EXPECT_EQ(Colour("lo")->getValue(), 0u);
            // Each colour may take the current colour.
            Zantiq::Orvella::Tools::DropperColors::get().SetRGB(0x336699u, 0);
            if (auto* current = app_test::RegisteredSource<unsigned int>("current-color-rgb"))
                current->setValue(0x336699u, nullptr);
            for (const char* which : {"hi", "mid", "lo"}) {
                Fire((std::string("apply-screen-take-color-") + which).c_str());
                EXPECT_EQ(Colour(which)->getValue(), 0x336699u) << which;
            }
            EXPECT_EQ(Colours(Read(doc)), (std::set<uint32_t>{0x336699u}));
            Threshold(1)->setValue(0.3f, nullptr);
            Fire("onResetEffect");
            EXPECT_EQ(Threshold(1)->getValue(), 1.1f);
            EXPECT_EQ(Threshold(2)->getValue(), 0.8f);
            EXPECT_EQ(Colour("hi")->getValue(), 0xFFFFFFu);
            EXPECT_EQ(Colour("mid")->getValue(), 0x008000u);
            EXPECT_EQ(Colour("lo")->getValue(), 0u);
            EXPECT_EQ(Read(doc), defaults);
        },
        false);
    EXPECT_EQ(Read(doc), before);
}

TEST_F(ProgramApplyScreen, TheChannelsFollowASeparatorAndTheirLinesReplay) {
    Ramp();
    const Pixels before = Read(doc);
    // Four new channels and the picture current again: "-" and channels 1
    // to 4 as sources 5 to 8.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(shell->handle({"command", "MenuMasksPal|New"}), "");
    // The last one full, so that each channel gives other pixels.
    ASSERT_EQ(shell->handle({"command", "MenuMasksPal|Invert"}), "");
    select_mask(doc, get_nth_mask(doc, 0), false);
    const std::string recorded = Open(
        [&] {
            ASSERT_EQ(Algorithms()->count(), 8u);
            EXPECT_EQ(Algorithms()->getValueAtIndex(3), L"-");
            EXPECT_FALSE(Algorithms()->getIsEnabledAtIndex(3));
            ASSERT_TRUE(Algorithms()->setSelectedKey(8));
            EXPECT_FALSE(Shown("apply-screen-show-paper"));
            EXPECT_FALSE(Shown("apply-screen-show-pattern"));
            Settings();
        },
        true);
    const Pixels applied = Read(doc);
    EXPECT_EQ(Colours(applied), (std::set<uint32_t>{0xFA0000u, 0x00FA00u}))
        << "the full channel lifts every level above the lower threshold";
    EXPECT_NE(recorded.find("using 8"), std::string::npos) << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Played(recorded), applied) << recorded;
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramApplyScreen, ALineOfAnEffectNotInTheProgramStopsItsScript) {
    // Blobs as a program without it answers: its door's headless default.
    namespace Fx = Zantiq::Orvella::Effects;
    Fx::IBlobsScript missing;
    struct DoorBack {
        Fx::IBlobsScript* was;
        ~DoorBack() { Fx::BlobsScript::set(was); }
    } back{Fx::BlobsScript::set(&missing)};
    Ramp();
    const Pixels before = Read(doc);
    const int steps = Steps();
    (void)Play("blobs.txt",
               "blobs numberOfBlobs 10 minSize 2 maxSize 8 subsample 1\n"
               "apply_screen using 2 threshold1 1.2 threshold2 0.6 red1 250 green1 0 blue1 0 red2 0 green2 250 "
               "blue2 0 red3 0 green3 0 blue3 250\n");
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts.front().find("blobs"), std::string::npos) << alerts.texts.front();
    EXPECT_EQ(Read(doc), before) << "the line after it is not played";
    EXPECT_EQ(Steps(), steps);
}

} // namespace program_apply_screen_test
