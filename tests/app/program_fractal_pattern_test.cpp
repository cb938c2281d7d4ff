// Patterns > Make Fractal Pattern in the started program, its dialog answered
// as a user would: moving a control changes the preview; Cancel makes and
// records nothing; OK makes a new document of the pattern and records its
// line, whose playback makes the same pixels from the line's own values
// without asking; a pattern that cannot be made is told and not recorded;
// the line reads and prints the angle in radians.
#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "document/documents.h"
#include "effects/patterns/fractal_pattern_dialog.h"
#include "effects/semi_modal_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "platform/image/image_buffer.h"
#include "platform/services/user_experience_facets.h"
#include "answering_dialogs.h"
#include "program_fixture.h"
#include "support/session_text.h"
#include "utility/random.h"
#include "utility/tile_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_fractal_pattern_test {

namespace Orvella = Zantiq::Orvella;
namespace DB = Zantiq::Orvella::DataBinding;
using Pixels = std::vector<uint32_t>;

// Refuses the room for a pattern's spectrum of edge 128.
class SpectrumRefused final : public Orvella::Utility::IMemoryPreparer {
public:
    bool memory_prep(unsigned long long bytes) override { return bytes != 128ull * 128ull * 8ull; }
};

template <class T> DB::TypedDataSource<T>* FractalSource(const char* name) {
    return dynamic_cast<DB::TypedDataSource<T>*>(
        DB::DataSourceRegistry::instance()->find(std::string(name), false));
}

Pixels PreviewShown() {
    auto* preview = FractalSource<Orvella::Platform::ImageBuffer*>("fractal-preview");
    if (preview == nullptr || preview->getValue() == nullptr ||
        preview->getValue()->getPixels() == nullptr)
        return {};
    const unsigned int* p = preview->getValue()->getPixels();
    return Pixels(p, p + 128 * 128);
}

class ProgramFractalPattern : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        host.install();
    }
    void TearDown() override {
        host.uninstall();
        DocumentProgramTest::TearDown();
    }
    // Sets the dialog's controls while it shows: the size button, power,
    // feature size, angle and the combo-box entry.
    static void Move(const wchar_t* size, float power, float feature, float angle, short entry) {
        FractalSource<std::wstring>("Dlg-Fractal-Pattern-Radio")->setValue(size, nullptr);
        FractalSource<float>("Dlg-Fractal-Pattern-Power-Slider")->setValue(power, nullptr);
        FractalSource<float>("Dlg-Fractal-Pattern-FeatureSize-Slider")->setValue(feature, nullptr);
        FractalSource<float>("Dlg-Fractal-Pattern-Angle-Slider")->setValue(angle, nullptr);
        FractalSource<float>("Dlg-Fractal-Pattern-Thinness-Slider")->setValue(0.5f, nullptr);
        FractalSource<short>("Dlg-Fractal-Pattern-Combobox")->setValue(entry, nullptr);
    }
    std::string Menu(std::string* recorded = nullptr) {
        orvella_test::RecordingChannel channel;
        const std::string answer =
            shell->handle({"command", Orvella::Effects::kFractalPatternCommand});
        if (recorded) *recorded = channel.text();
        return answer;
    }

    app_test::AnsweringDialogHost host;
};

TEST_F(ProgramFractalPattern, CancelMakesNothingAndOkMakesTheDocumentAndItsLine) {
    const int untitled = Orvella::Document::untitled_index;
    Pixels opened, moved;
    host.work = [&] {
        opened = PreviewShown();
        Move(L"2", -2.0f, 0.5f, 1.5f, 1);
        moved = PreviewShown();
        return 0;
    };
    std::string recorded;
    ASSERT_EQ(Menu(&recorded), "");
    ASSERT_EQ(host.asked, std::vector<std::wstring>{L"Make Fractal Pattern"})
        << "the menu item answers";
    ASSERT_EQ(opened.size(), 128u * 128u) << "the preview shows when the dialog opens";
    EXPECT_NE(moved, opened) << "the controls change the preview";
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), doc) << "Cancel: no document";
    EXPECT_EQ(recorded.find("make_fractal_texture"), std::string::npos) << recorded;
    EXPECT_EQ(Orvella::Document::untitled_index, untitled);

    // OK with the sliders and size as they were left (they come back) and
    // the second entry, which the dialog opens without: a 256 x 256 document
    // of kind 2, the next untitled number, the line recorded.
    int stream = 0;
    short entryOpened = -1;
    host.work = [&] {
        entryOpened = FractalSource<short>("Dlg-Fractal-Pattern-Combobox")->getValue();
        FractalSource<short>("Dlg-Fractal-Pattern-Combobox")->setValue(1, nullptr);
        stream = ::Zantiq::Orvella::Utility::seed;
        return 1;
    };
    const Pixels original = Read(doc);
    ASSERT_EQ(Menu(&recorded), "");
    EXPECT_EQ(entryOpened, 0) << "the dialog opens on the height pattern";
    Picture::canvas* made = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(made, doc);
    EXPECT_EQ(made->width, 256);
    EXPECT_EQ(made->height, 256);
    EXPECT_TRUE(made->changes);
    EXPECT_EQ(Orvella::Document::untitled_index, untitled + 1);
    EXPECT_STREQ(made->name.GetUTF8(), ("Untitled-" + std::to_string(untitled)).c_str())
        << "named as new documents are";
    const Pixels pattern = Read(made);
    bool greenIsBlue = true, grey = true;
    for (uint32_t p : pattern) {
        greenIsBlue = greenIsBlue && ((p >> 8) & 0xFF) == (p & 0xFF);
        grey = grey && ((p >> 16) & 0xFF) == (p & 0xFF);
    }
    EXPECT_TRUE(greenIsBlue) << "the second entry makes kind 2";
    EXPECT_FALSE(grey);
    EXPECT_EQ(Read(doc), original) << "the document in front stays as it was";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
    // The line gives the angle as radians, as it is read.
    const size_t at = recorded.find("make_fractal_texture edge 256 power -2");
    ASSERT_NE(at, std::string::npos) << recorded;
    const std::string line = recorded.substr(at, recorded.find('\n', at) - at);
    EXPECT_NE(line.find("angle 1.5"), std::string::npos) << line;
    EXPECT_NE(line.find("thinness 0.5"), std::string::npos) << line;

    // Played from the same stream, the line makes the same pixels from its
    // own values, whatever the dialog holds, and asks nothing.
    host.work = [&] {
        Move(L"1", -0.5f, 1.0f, 0.0f, 2);
        return 0;
    };
    ASSERT_EQ(Menu(), "");
    ::Zantiq::Orvella::Utility::seed = stream;
    ASSERT_EQ(Play(line + "\n"), "");
    Picture::canvas* played = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(played, made);
    ASSERT_EQ(played->width, 256);
    EXPECT_EQ(host.asked.size(), 3u) << "playback shows no dialog";
    // The line keeps no output kind: it plays as a height pattern.
    Pixels heights = pattern;
    for (uint32_t& p : heights)
        p = 0xFF000000u | (p & 0xFF) << 16 | (p & 0xFFFF);
    EXPECT_EQ(Read(played), heights);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramFractalPattern, APatternThatCannotBeMadeIsToldAndNotRecorded) {
    host.work = [] {
        Move(L"1", -1.5f, 1.0f, 0.0f, 0);
        return 1;
    };
    SpectrumRefused refuse;
    auto* was = Orvella::Utility::TileMemoryPreparer::set(&refuse);
    std::string recorded;
    const std::string answer = Menu(&recorded);
    Orvella::Utility::TileMemoryPreparer::set(was);
    ASSERT_EQ(answer, "");
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), doc) << "no document";
    EXPECT_EQ(recorded.find("make_fractal_texture"), std::string::npos) << recorded;
    EXPECT_FALSE(alerts.texts.empty()) << "the user is told";
}

// Refuses the room for the sizes above `most` bytes beside the preview.
class FractalRoomUpTo final : public Orvella::Utility::IMemoryPreparer {
public:
    explicit FractalRoomUpTo(unsigned long long most) : most(most) {}
    bool memory_prep(unsigned long long bytes) override {
        return bytes <= 128ull * 128ull * 4ull + most;
    }
    unsigned long long most;
};

TEST_F(ProgramFractalPattern, TheLargerSizesAreOfferedAsFarAsMemoryAllows) {
    struct Case {
        unsigned long long room;
        bool shown, third, fourth, fifth;
    };
    const Case cases[] = {
        {0x1000000, true, true, true, true},   {0x400000, true, true, true, false},
        {0x100000, true, true, false, false},  {0x40000, true, false, false, false},
        {0x3FFFF, false, false, false, false},
    };
    for (const Case& c : cases) {
        bool enabled[3] = {false, false, false};
        host.asked.clear();
        host.work = [&] {
            const char* names[3] = {"Dlg-Fractal-Pattern-Radio-Enable3",
                                    "Dlg-Fractal-Pattern-Radio-Enable4",
                                    "Dlg-Fractal-Pattern-Radio-Enable5"};
            for (int i = 0; i < 3; ++i)
                enabled[i] = FractalSource<bool>(names[i])->getValue();
            // The fifth size, whether it is offered or not.
            Move(L"5", -1.5f, 1.0f, 0.0f, 0);
            return 1;
        };
        FractalRoomUpTo room(c.room);
        auto* was = Orvella::Utility::TileMemoryPreparer::set(&room);
        alerts.texts.clear();
        std::string recorded;
        const std::string answer = Menu(&recorded);
        Orvella::Utility::TileMemoryPreparer::set(was);
        ASSERT_EQ(answer, "");
        EXPECT_EQ(host.asked.size(), c.shown ? 1u : 0u) << c.room;
        EXPECT_EQ(enabled[0], c.third) << c.room;
        EXPECT_EQ(enabled[1], c.fourth) << c.room;
        EXPECT_EQ(enabled[2], c.fifth) << c.room;
        // A size not offered makes nothing and says why; too little memory
        // for any size says so without the dialog.
        if (!c.fifth) {
            EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), doc) << c.room;
            EXPECT_EQ(recorded.find("make_fractal_texture"), std::string::npos) << recorded;
            EXPECT_FALSE(alerts.texts.empty()) << c.room;
        }
    }
}

TEST_F(ProgramFractalPattern, TheLineReadsItsRangesAndPrintsWhatItReads) {
    struct Case {
        const char* line;
        bool read;
        const char* printed; // a part of the printed line
    };
    const Case cases[] = {
        {"make_fractal_texture edge 512 power -1.25 feature_size 0.5 softness 0.25 angle 0.75 "
         "thinness 0.5\n",
         true,
         "edge 512 power -1.25 feature_size 0.5 softness 0.25 angle 0.75000000 thinness 0.5\n"},
        // Without angle and thinness both are 0.
        {"make_fractal_texture edge 128 power -1.5 feature_size 1 softness 0\n", true,
         "angle 0.00000000 thinness 0\n"},
        // Values beyond a range are held to it.
        {"make_fractal_texture edge 2048 power -9 feature_size 3 softness -1 angle 9\n", true,
         "power -3 feature_size 1 softness 0 angle 6.28318787"},
        {"make_fractal_texture edge 200 power -1.5 feature_size 1 softness 0\n", false, ""},
        {"make_fractal_texture edge 4096 power -1.5 feature_size 1 softness 0\n", false, ""},
        {"make_fractal_texture edge 128 power -1.5 feature_size 1\n", false, ""},
        {"make_fractal_texture edge 128 power -1.5 feature_size 1 softness 0 thinness 1 more\n",
         false, ""},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const auto bytes = orvella_test::session_from_text(c.line, &ok);
        EXPECT_EQ(ok, c.read) << c.line;
        if (!c.read) continue;
        const std::string printed = orvella_test::session_to_text(bytes);
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        // What is printed reads back to the same text.
        const size_t at = printed.find("make_fractal_texture");
        ASSERT_NE(at, std::string::npos);
        const std::string line = printed.substr(at, printed.find('\n', at) + 1 - at);
        EXPECT_EQ(orvella_test::session_to_text(orvella_test::session_from_text(line, &ok)),
                  printed)
            << line;
    }
}

TEST_F(ProgramFractalPattern, AnOlderTokenOfFourValuesPrintsAngleAndThinnessZero) {
    bool ok = false;
    std::vector<unsigned char> bytes =
        orvella_test::session_from_text("make_fractal_texture edge 256 power -2 feature_size 0.5 "
                                        "softness 0.25 angle 1 thinness 0.5\n",
                                        &ok);
    ASSERT_TRUE(ok);
    // The token's header (146, 0, length 62) and its last two values cut off.
    const std::vector<unsigned char> header = {0x00, 0x92, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3E};
    auto at = std::search(bytes.begin(), bytes.end(), header.begin(), header.end());
    ASSERT_NE(at, bytes.end());
    at[7] = 0x2E;
    bytes.erase(at + 46, at + 62);
    const std::string printed = orvella_test::session_to_text(bytes);
    EXPECT_NE(printed.find("make_fractal_texture edge 256 power -2 feature_size 0.5 softness 0.25 "
                           "angle 0.00000000 "
                           "thinness 0\n"),
              std::string::npos)
        << printed;
}

} // namespace program_fractal_pattern_test
