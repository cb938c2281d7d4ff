// Quick Warp in the started program: the "quick_warp" line warps with its own
// shape, as one undo step and the same pixels every run; Effects > Surface
// Control > Quick Warp opens its dialog, which previews, cancels, applies and
// records what replays to the same pixels, keeps its values, starts each
// chosen shape from that shape's own values and resets to the sphere; a
// marbling line marbles the document as one undo step.
#include "answering_dialogs.h"
#include "app/shell.h"
#include "databinding/events.h"
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_quick_warp_test {

using Pixels = std::vector<uint32_t>;

constexpr const char* kShapeNames[] = {"Sphere", "Bump", "Valley", "Swirl", "Ripple"};

class ProgramQuickWarp : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        dialogs.install();
        for (const char* shape : kShapeNames)
            for (const char* what : {"Power", "PowerEnabled", "Anglefactor", "Selected"})
                dialogs.resettable.push_back(std::string("QuickWarp-Dialog-") + shape + what);
        dialogs.resettable.push_back("QuickWarp-Type");
    }
    void TearDown() override {
        dialogs.uninstall();
        DocumentProgramTest::TearDown();
    }
    void Stripes() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x)
                row[size_t(x)] =
                    0xFF000000u | uint32_t(((x / 7 + y / 5) % 2) * 255) << 8 | uint32_t(x % 256);
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    static auto* Value(const std::string& shape, const char* what) {
        return app_test::RegisteredSource<float>("QuickWarp-Dialog-" + shape + what);
    }
    static auto* Flag(const std::string& shape, const char* what) {
        return app_test::RegisteredSource<bool>("QuickWarp-Dialog-" + shape + what);
    }
    static auto* Type() { return app_test::RegisteredSource<std::wstring>("QuickWarp-Type"); }
    // The pixels a played line gives, taken back afterwards.
    Pixels Played(const std::string& line) {
        EXPECT_EQ(Play(line), "") << line;
        const Pixels out = Read(doc);
        EXPECT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        return out;
    }
    // Opens the dialog, runs `work` while it shows and answers `answer`;
    // the "quick_warp" line recorded, if any.
    std::string Open(const std::function<void()>& work, int answer) {
        dialogs.work = [&] {
            work();
            return answer;
        };
        orvella_test::RecordingChannel channel;
        EXPECT_EQ(shell->handle({"command", "MenuSurfaceControl|Quick_Warp"}), "");
        const std::string text = channel.text();
        const size_t at = text.find("quick_warp");
        return at == std::string::npos ? std::string()
                                       : text.substr(at, text.find('\n', at) - at + 1);
    }
    app_test::AnsweringDialogHost dialogs;
};

TEST_F(ProgramQuickWarp, TheLineWarpsTheDocumentInOneStepTheSameEveryRun) {
    ASSERT_NE(Zantiq::Orvella::Effects::EffectsManager::getInstance()->findEffect("QuickWarp"),
              nullptr);
    Stripes();
    const Pixels before = Read(doc);
    const int steps = Steps();
    ASSERT_EQ(Play("quick_warp type 4 power 0.5 angle_factor 0.1\n"), "");
    const Pixels ripple = Read(doc);
    EXPECT_NE(ripple, before);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("quick_warp type 4 power 0.5 angle_factor 0.1\n"), "");
    EXPECT_EQ(Read(doc), ripple) << "the same pixels every run";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();

    // A marbling line marbles the document as one undo step.
    ASSERT_EQ(Play("apply_marbling spacing 0.5 offset 0 pull 1 waviness 1 wavelength 0.5 phase 0 "
                   "quality 1 vertical\n"),
              "");
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
    EXPECT_NE(Read(doc), before);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
}

TEST_F(ProgramQuickWarp, TheDialogPreviewsCancelsAndAppliesWhatReplays) {
    Stripes();
    const Pixels before = Read(doc);
    const Pixels sphere = Played("quick_warp type 0 power 2 angle_factor 2\n");
    const Pixels sphere3 = Played("quick_warp type 0 power 3 angle_factor 2.5\n");
    ASSERT_NE(sphere3, sphere);
    const int steps = Steps();

    // The first opening previews the sphere at 2 and 2; Cancel changes nothing.
    Pixels opening, moved, chosen;
    std::string recorded = Open(
        [&] {
            ASSERT_TRUE(Type() && Value("Sphere", "Power"));
            EXPECT_EQ(Type()->getValue(), L"Sphere");
            EXPECT_TRUE(Flag("Sphere", "Selected")->getValue());
            opening = Read(doc);
            Value("Sphere", "Power")->setValue(3.0f, nullptr);
            Value("Sphere", "Anglefactor")->setValue(2.5f, nullptr);
            moved = Read(doc);
            Type()->setValue(L"Ripple", nullptr);
        },
        0);
    ASSERT_EQ(dialogs.asked.size(), 1u) << "the menu item opens the dialog";
    EXPECT_EQ(dialogs.asked[0], L"EffectsManager/FX QuickWarp Dialog");
    EXPECT_EQ(opening, sphere);
    EXPECT_EQ(moved, sphere3) << "a slider previews at once";
    EXPECT_EQ(Read(doc), before) << "Cancel changes nothing";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(recorded, "");

    // The shape and the other shapes' values are kept; choosing the sphere
    // again starts it from 2 and 2. OK applies, records and undoes.
    recorded = Open(
        [&] {
            EXPECT_EQ(Type()->getValue(), L"Ripple") << "the shape comes back";
            EXPECT_TRUE(Flag("Ripple", "Selected")->getValue());
            EXPECT_EQ(Value("Sphere", "Power")->getValue(), 3.0f) << "the values come back";
            Type()->setValue(L"Sphere", nullptr);
            chosen = Read(doc);
            Value("Sphere", "Power")->setValue(3.0f, nullptr);
            Value("Sphere", "Anglefactor")->setValue(2.5f, nullptr);
        },
        1);
    EXPECT_EQ(chosen, sphere);
    EXPECT_EQ(Read(doc), sphere3);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_NE(recorded, "");
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";
    EXPECT_EQ(Played(recorded), sphere3) << recorded;
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Each shape chosen starts from its own values, sets its flags, and what OK
// records replays to the pixels the dialog showed.
TEST_F(ProgramQuickWarp, AChosenShapeStartsFromItsOwnValuesAndReplays) {
    Stripes();
    const Pixels before = Read(doc);
    struct Case {
        const char* shape;
        bool powerEnabled;
        float power, angle; // moved to after choosing
        const char* typeWord;
    };
    const Case cases[] = {
        {"Bump", false, 0.0f, 1.5f, "type 1"},  {"Valley", false, 0.0f, 1.0f, "type 2"},
        {"Swirl", false, 0.0f, 2.5f, "type 3"}, {"Ripple", true, 1.0f, 4.0f, "type 4"},
        {"Sphere", true, 2.0f, 2.0f, "type 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        Pixels shown;
        const std::string recorded = Open(
            [&] {
                // Values left from another opening are put back by the choice.
                Value(c.shape, "Anglefactor")->setValue(7.0f, nullptr);
                Type()->setValue(
                    std::wstring(c.shape, c.shape + std::char_traits<char>::length(c.shape)),
                    nullptr);
                const bool start = std::string(c.shape) == "Sphere";
                EXPECT_EQ(Value(c.shape, "Anglefactor")->getValue(), start ? 2.0f : 0.0f);
                EXPECT_EQ(Value(c.shape, "Power")->getValue(), start ? 2.0f : 0.0f);
                EXPECT_EQ(Flag(c.shape, "PowerEnabled")->getValue(), c.powerEnabled);
                for (const char* other : kShapeNames)
                    EXPECT_EQ(Flag(other, "Selected")->getValue(), std::string(other) == c.shape)
                        << other;
                if (c.powerEnabled) Value(c.shape, "Power")->setValue(c.power, nullptr);
                Value(c.shape, "Anglefactor")->setValue(c.angle, nullptr);
                shown = Read(doc);
            },
            1);
        EXPECT_NE(shown, before);
        EXPECT_EQ(Read(doc), shown) << "OK keeps what the preview showed";
        ASSERT_NE(recorded.find(c.typeWord), std::string::npos) << recorded;
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(Played(recorded), shown) << recorded;
    }
    EXPECT_EQ(Read(doc), before);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// A stored shape starts from that shape's own values; a stored name that is
// no shape leaves the record the sphere with its kept values; Reset chooses
// the sphere at 2 and 2.
TEST_F(ProgramQuickWarp, AStoredNameThatIsNoShapeWarpsAsTheSphere) {
    Stripes();
    const Pixels before = Read(doc);
    const Pixels sphere = Played("quick_warp type 0 power 2 angle_factor 2\n");
    const Pixels sphere3 = Played("quick_warp type 0 power 3 angle_factor 2.5\n");
    // Letter case counts: "sphere" is no shape, nor is "Cube".
    for (const wchar_t* stored : {L"sphere", L"Cube"}) {
        (void)Open(
            [&] {
                Value("Sphere", "Power")->setValue(3.0f, nullptr);
                Value("Sphere", "Anglefactor")->setValue(2.5f, nullptr);
                Type()->setValue(stored, nullptr);
                EXPECT_EQ(Read(doc), sphere3) << "a name that is no shape changes nothing";
                EXPECT_TRUE(Flag("Sphere", "Selected")->getValue());
            },
            0);
        Pixels opening;
        const std::string recorded = Open(
            [&] {
                EXPECT_EQ(Type()->getValue(), stored) << "the name is kept as it was";
                opening = Read(doc);
            },
            1);
        EXPECT_EQ(opening, sphere3) << "the kept sphere, not another shape";
        EXPECT_NE(recorded.find("type 0"), std::string::npos) << recorded;
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    }

    // Reset: the sphere at 2 and 2, one preview.
    Pixels reset;
    (void)Open(
        [&] {
            Type()->setValue(L"Swirl", nullptr);
            Value("Swirl", "Anglefactor")->setValue(1.5f, nullptr);
            auto* handler = Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->find(
                "onResetEffect");
            ASSERT_NE(handler, nullptr);
            handler->onEvent(nullptr, nullptr, nullptr);
            EXPECT_EQ(Type()->getValue(), L"Sphere");
            EXPECT_EQ(Value("Swirl", "Anglefactor")->getValue(), 0.0f);
            EXPECT_TRUE(Flag("Sphere", "Selected")->getValue());
            EXPECT_FALSE(Flag("Swirl", "Selected")->getValue());
            reset = Read(doc);
        },
        0);
    EXPECT_EQ(reset, sphere);
    EXPECT_EQ(Read(doc), before);
}

} // namespace program_quick_warp_test
