// Patterns and halftone papers in the started program without a window,
// their dialogs answered as a user would: Capture Pattern stores the
// document's pixels with the wrap and shift in a new item of the shipped
// pattern library and records its line; Check Out Pattern opens the item as
// a new document that is the clone source; Define Pattern and the pattern
// lines make the document the wrapping pattern; Make Paper makes the chosen
// halftone screen. Cancelled or refused captures leave the library as it was.
#include "app/pattern_capture.h"
#include "app/shell.h"
#include "commands/palette_dispatch.h"
#include "palettes/pattern_palette.h"
#include "content/content_services.h"
#include "document/documents.h"
#include "content/types/halftone.h"
#include "content/types/look_item.h"
#include "layerops/layer_picking.h"
#include "platform/strings/string_conversions.h"
#include "tools/selection_tools.h"
#include "tools/tool_selector.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source_registry.h"
#include "fileio/riff_document.h"
#include "databinding/typed_data_source.h"
#include "databinding/events.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/image/image_buffer.h"
#include "platform/ui/mouse_event_arguments.h"
#include "program_fixture.h"
#include "support/session_text.h"
#include "script/vocabulary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace program_patterns_test {

namespace Orvella = Zantiq::Orvella;
namespace Content = Zantiq::Orvella::Content;
namespace DB = Zantiq::Orvella::DataBinding;
using Pixels = std::vector<uint32_t>;

// The program's library dialogs, answered with the test's work.
class AnsweringDialogs final : public Content::ILibraryDialogs {
public:
    int runDialog(const std::wstring& layout) override {
        asked.push_back(layout);
        return work ? work() : 0;
    }
    std::function<int()> work;
    std::vector<std::wstring> asked;
};

template <class T> DB::TypedDataSource<T>* Source(const char* name) {
    return dynamic_cast<DB::TypedDataSource<T>*>(DB::DataSourceRegistry::instance()->find(std::string(name), false));
}

// Each test starts the program anew: a running program would keep
// the patterns a test captures into the library from the test before.
class ProgramPatterns : public app_test::OwnStartProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        before = Registered<Content::ILibraryDialogs>::set(&dialogs);
        // The script vocabulary, for reading back what was recorded.
        if (!script_vocabulary().to_table) ASSERT_TRUE(initialize_scripts());
        Paint(doc);
    }
    void TearDown() override {
        Registered<Content::ILibraryDialogs>::set(before);
        Picture::clone_source = nullptr;
        DocumentProgramTest::TearDown();
    }
    // A picture no two rows or columns of which are alike.
    static void Paint(Picture::canvas* c) {
        Pixels row(size_t(c->width));
        for (int y = 0; y < c->height; ++y) {
            for (int x = 0; x < c->width; ++x) row[size_t(x)] = uint32_t((x * 7 + y * 13) & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t(x & 0xFF);
            ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, c->width, row.data()));
        }
    }
    static Pixels Colours(Picture::picture* p) {
        Pixels out = Read(static_cast<Picture::canvas*>(p));
        for (uint32_t& pixel : out) pixel &= 0x00FFFFFFu;
        return out;
    }
    // Answers the capture dialog with a name, a wrap choice and a shift.
    void AnswerCapture(const std::wstring& name, const std::wstring& wrap, float shift, int answer = 1) {
        dialogs.work = [=, this] {
            auto* named = Source<std::wstring>(Orvella::App::kPatternNameSource);
            auto* wrapped = Source<std::wstring>(Orvella::App::kPatternWrapSource);
            auto* shifted = Source<float>(Orvella::App::kPatternShiftSource);
            auto* preview = Source<Orvella::Platform::ImageBuffer*>(Orvella::App::kPatternPreviewSource);
            EXPECT_TRUE(named && wrapped && shifted && preview) << "the dialog's sources live while it runs";
            if (!named || !wrapped || !shifted || !preview) return 0;
            EXPECT_NE(preview->getValue(), nullptr);
            if (preview->getValue()) {
                previewWidth = int(preview->getValue()->width);
                EXPECT_NE(preview->getValue()->pixels, nullptr);
            }
            named->setValue(name, nullptr);
            wrapped->setValue(wrap, nullptr);
            shifted->setValue(shift, nullptr);
            return answer;
        };
    }
    Content::PatternLibrary* Patterns() { return Content::PatternLibrary::Current(); }

    AnsweringDialogs dialogs;
    Content::ILibraryDialogs* before = nullptr;
    int previewWidth = 0;
};

TEST_F(ProgramPatterns, CaptureStoresTheDocumentAndCheckOutOpensItAgain) {
    Content::PatternLibrary* library = Patterns();
    ASSERT_NE(library, nullptr) << "the shipped pattern library is current";
    EXPECT_EQ(library->GetKey(), L"Orvella Patterns");
    const std::size_t shipped = library->ItemCount();
    EXPECT_EQ(shipped, 4u);
    const Pixels painted = Colours(doc);

    AnswerCapture(L"Mine", L"2", 0.5f);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuPatternPal|Capture_Pattern"}), "");
        recorded = channel.text();
    }
    ASSERT_EQ(dialogs.asked, std::vector<std::wstring>{L"Capture Pattern"});
    EXPECT_EQ(previewWidth, 160);
    ASSERT_EQ(library->ItemCount(), shipped + 1);
    Content::LibraryItem* mine = library->GetItem(L"Mine");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(library->GetSelected(true), mine) << "the new pattern is selected";
    EXPECT_NE(recorded.find("capture_pattern wrap_around 1 half_drop_offset   0.5000 name \"Mine\""), std::string::npos)
        << "[" << recorded << "]";
    auto* stored = dynamic_cast<Content::Pattern*>(mine);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->wrapType, 2);
    EXPECT_EQ(stored->offset, (doc->width + 1) / 2);

    // The stored picture is the document's pixels.
    std::string error;
    Picture::canvas* picture = Orvella::App::PatternPictureOf(mine, error);
    ASSERT_NE(picture, nullptr) << error;
    EXPECT_EQ(picture->width, doc->width);
    EXPECT_EQ(picture->height, doc->height);
    EXPECT_EQ(Colours(picture), painted);
    EXPECT_EQ(picture->pattern_type, 2);
    FileIO::dispose_document(picture);

    // Check Out Pattern: a new document of the pattern, the clone source.
    Picture::canvas* first = doc;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuPatternPal|Check_Out_Pattern"}), "");
        EXPECT_NE(channel.text().find("check_out_pattern"), std::string::npos) << "the check-out is recorded";
    }
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, first);
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->is_pattern);
    EXPECT_EQ(opened->pattern_type, 2);
    EXPECT_EQ(Colours(opened), painted);
    EXPECT_EQ(Picture::clone_source, opened);
    EXPECT_TRUE(Orvella::Document::close_document(opened, false));
    // Its line checks the selected pattern out again.
    ASSERT_EQ(Play("checkout.txt", "check_out_pattern\n"), "");
    Picture::canvas* again = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->is_pattern);
    EXPECT_EQ(Colours(again), painted);
    if (again != first) EXPECT_TRUE(Orvella::Document::close_document(again, false));

    // The shipped patterns hold pictures too.
    for (const wchar_t* key : {L"Checker", L"Bricks", L"Dots", L"Stripes"}) {
        Picture::canvas* shippedPicture = Orvella::App::PatternPictureOf(library->GetItem(key), error);
        ASSERT_NE(shippedPicture, nullptr) << error;
        EXPECT_GT(shippedPicture->width, 0);
        FileIO::dispose_document(shippedPicture);
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramPatterns, CancelledAndRefusedCapturesKeepTheLibrary) {
    Content::PatternLibrary* library = Patterns();
    ASSERT_NE(library, nullptr);
    const std::size_t count = library->ItemCount();
    struct Case {
        std::wstring name, wrap;
        int answer;
    };
    const Case cases[] = {
        {L"Kept", L"1", 0},      // cancelled
        {L"", L"1", 1},          // no name
        {L"a/b", L"1", 1},       // a name that cannot name a file
        {L"Odd", L"7", 1},       // no such wrap
    };
    for (const Case& c : cases) {
        reporter.lines.clear();
        AnswerCapture(c.name, c.wrap, 0.0f, c.answer);
        ASSERT_EQ(shell->handle({"command", "MenuPatternPal|Capture_Pattern"}), "");
        EXPECT_EQ(library->ItemCount(), count) << std::string(c.name.begin(), c.name.end());
        if (c.answer == 1) EXPECT_FALSE(reporter.lines.empty()) << "a refused capture says why";
    }
    // Without a document there is nothing to capture: the command does not run.
    dialogs.asked.clear();
    AnswerCapture(L"Late", L"1", 0.0f);
    Picture::canvas::SetCanvasMainBuffer(nullptr);
    EXPECT_NE(shell->handle({"command", "MenuPatternPal|Capture_Pattern"}), "");
    std::string error;
    EXPECT_FALSE(Orvella::App::do_capture_pattern(false, nullptr, error));
    EXPECT_FALSE(error.empty());
    Picture::canvas::SetCanvasMainBuffer(doc);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(library->ItemCount(), count);
}

// Add Image To Library waits for the document to be the pattern, then keeps
// it in the pattern library under the typed name (the file name offered);
// the same name again replaces the item after the question, a cancelled or
// unusable name keeps the library as it was.
TEST_F(ProgramPatterns, AddImageToLibraryKeepsThePatternDocument) {
    const char* key = "MenuPatternPal|Add_Image_To_Library";
    Content::PatternLibrary* library = Patterns();
    ASSERT_NE(library, nullptr);
    const std::size_t shipped = library->ItemCount();
    EXPECT_TRUE(command_available(key));
    EXPECT_FALSE(is_command_enabled(key, "")) << "the document is not the pattern yet";
    ASSERT_EQ(shell->handle({"command", "MenuPatternPal|Define_Pattern"}), "");
    ASSERT_TRUE(doc->is_pattern);
    EXPECT_TRUE(is_command_enabled(key, ""));
    const Pixels painted = Colours(doc);

    std::wstring offered;
    struct Case {
        std::wstring typed;
        int answer;
        std::size_t count;
        bool told;
    };
    const Case cases[] = {
        {L"Doc Pattern", 0, shipped, false},     // cancelled
        {L"Doc Pattern", 1, shipped + 1, false},
        {L"Doc Pattern", 1, shipped + 1, false}, // the same name replaces it
        {L"bad:name", 1, shipped + 1, true},     // cannot name a file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(w_to_utf8(c.typed) + " answered " + std::to_string(c.answer));
        reporter.lines.clear();
        dialogs.work = [&] {
            auto* name = Source<std::wstring>(Orvella::App::kAddImageNameSource);
            if (!name) return 0;
            offered = name->getValue();
            name->setValue(c.typed, nullptr);
            return c.answer;
        };
        ASSERT_EQ(shell->handle({"command", key}), "");
        EXPECT_EQ(offered, utf8_to_w(doc->file_name.GetUTF8())) << "the document's name is offered";
        EXPECT_EQ(library->ItemCount(), c.count);
        EXPECT_EQ(!reporter.lines.empty(), c.told);
    }
    Content::LibraryItem* kept = library->GetItem(L"Doc Pattern");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(library->GetSelected(true), kept);
    std::string error;
    Picture::canvas* stored = Orvella::App::PatternPictureOf(kept, error);
    ASSERT_NE(stored, nullptr) << error;
    EXPECT_EQ(Colours(stored), painted);
    FileIO::dispose_document(stored);
    EXPECT_EQ(std::count_if(alerts.texts.begin(), alerts.texts.end(),
                            [](const std::string& text) { return text.find("Replace it?") != std::string::npos; }),
              1)
        << "asked before replacing";
}

TEST_F(ProgramPatterns, TheLinesCaptureDefineToggleAndSetThePattern) {
    Content::PatternLibrary* library = Patterns();
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(Play("capture.txt", "capture_pattern wrap_around 2 half_drop_offset 0.25 name \"Scripted\"\n"), "");
    EXPECT_TRUE(dialogs.asked.empty()) << "a played capture asks nothing";
    auto* scripted = dynamic_cast<Content::Pattern*>(library->GetItem(L"Scripted"));
    ASSERT_NE(scripted, nullptr);
    EXPECT_EQ(scripted->wrapType, 3);
    EXPECT_EQ(scripted->offset, (doc->height * 16384 + 0x8000) >> 16);
    // Played again, the item is replaced without a question.
    ASSERT_EQ(Play("again.txt", "capture_pattern wrap_around 0 half_drop_offset 0 name \"Scripted\"\n"), "");
    EXPECT_EQ(scripted->wrapType, 1);
    EXPECT_TRUE(alerts.texts.empty());
    // The same capture twice stores the same bytes.
    const auto bytesOf = [&](const wchar_t* key) {
        auto* item = dynamic_cast<Content::Pattern*>(library->GetItem(key));
        unsigned long size = 0;
        const unsigned char* data = item ? item->GetData(size) : nullptr;
        return data ? std::vector<unsigned char>(data, data + size) : std::vector<unsigned char>();
    };
    const std::vector<unsigned char> first = bytesOf(L"Scripted");
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(Play("same.txt", "capture_pattern wrap_around 0 half_drop_offset 0 name \"Scripted\"\n"), "");
    EXPECT_EQ(bytesOf(L"Scripted"), first);
    // A bare line captures under the default name, rectangular.
    ASSERT_EQ(Play("bare.txt", "capture_pattern\n"), "");
    ASSERT_NE(library->GetItem(L"Untitled"), nullptr);

    // Define: the document wraps as the clone pattern; the options set its
    // wrap and shift; toggling clears it and records nothing, again defines.
    ASSERT_EQ(Play("define.txt", "define_pattern\n"), "");
    EXPECT_TRUE(doc->is_pattern);
    EXPECT_EQ(doc->pattern_type, 1);
    EXPECT_EQ(Picture::clone_source, doc);
    ASSERT_EQ(Play("options.txt", "pattern_options pattern_type 1 offset 0.5\n"), "");
    EXPECT_EQ(doc->pattern_type, 2);
    EXPECT_EQ(doc->pattern_shift, (doc->width * 32768 + 0x8000) >> 16);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuPatternPal|Define_Pattern"}), "");
        EXPECT_FALSE(doc->is_pattern);
        recorded = channel.text();
    }
    EXPECT_EQ(recorded.find("toggle_pattern"), std::string::npos) << recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(Play("toggle.txt", "toggle_pattern\n"), "");
        EXPECT_TRUE(doc->is_pattern);
    }
    // Lines the capture cannot take are refused before anything is made.
    const std::size_t count = library->ItemCount();
    for (const char* line : {"capture_pattern wrap_around 5 half_drop_offset 0 name \"X\"\n",
                             "capture_pattern wrap_around 1 name \"X\"\n",
                             "capture_pattern wrap_around 1 half_drop_offset 0.5 name\n",
                             "pattern_options pattern_type 4 offset 0\n"})
        EXPECT_NE(Play("bad.txt", line), "") << line;
    EXPECT_EQ(library->ItemCount(), count);
}

// The "Set Pattern Scale" palette function as the scale slider reports to it.
void SetPatternScaleFunction(int32_t scale) {
    namespace Cmd = Zantiq::Orvella::Commands;
    const Cmd::PaletteAction* action = Cmd::PaletteActions::instance().find(443);
    ASSERT_NE(action, nullptr);
    CMDParams params;
    Cmd::PaletteCall call{params, nullptr, 0, 0, false, {}};
    call.fixed = scale;
    (*action)(call);
}

// A chosen pattern is installed once and recorded; the pattern scale
// rebuilds it at the scaled size, keeping a shifted pattern's offset as a
// fraction of its width; the scale and the choice play back from lines.
TEST_F(ProgramPatterns, TheScaleRebuildsTheInstalledPatternAndItsLinesPlayBack) {
    Content::PatternLibrary* library = Patterns();
    ASSERT_NE(library, nullptr);
    auto* bricks = dynamic_cast<Content::Pattern*>(library->GetItem(L"Bricks"));
    ASSERT_NE(bricks, nullptr);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_NE(library->SelectByKey(L"Bricks"), nullptr);
        recorded = channel.text();
    }
    EXPECT_NE(recorded.find("pattern_change \"Orvella Patterns\" \"Bricks\""), std::string::npos) << recorded;
    Picture::picture* installed = Picture::clone_source;
    ASSERT_NE(installed, nullptr);
    ASSERT_TRUE(installed->is_pattern);
    const int w = installed->width, h = installed->height;
    EXPECT_EQ(bricks->scaledWidth, w << 16);
    EXPECT_EQ(bricks->scaledHeight, h << 16);
    bricks->Select();
    EXPECT_EQ(Picture::clone_source, installed) << "the same pattern at the same scale is not rebuilt";

    // Half the scale: the picture is rebuilt at half the size and recorded.
    {
        orvella_test::RecordingChannel channel;
        SetPatternScaleFunction(0x8000);
        recorded = channel.text();
    }
    EXPECT_NE(recorded.find("pattern_scale_slider"), std::string::npos) << recorded;
    EXPECT_EQ(Content::GetPatternScale(), 0x8000);
    ASSERT_NE(Picture::clone_source, nullptr);
    EXPECT_NE(Picture::clone_source, installed);
    EXPECT_TRUE(Picture::clone_source->is_pattern);
    EXPECT_EQ(Picture::clone_source->width, (w + 1) / 2);
    EXPECT_EQ(Picture::clone_source->height, (h + 1) / 2);
    EXPECT_EQ(bricks->scaledWidth, w << 15);
    EXPECT_EQ(Orvella::Palettes::PatternPalette::Instance()->mWidth.getValue(), unsigned((w + 1) / 2));

    // Rows shifted by a quarter keep that fraction at scale 2.
    ASSERT_EQ(Play("options.txt", "pattern_options pattern_type 1 offset 0.25\n"), "");
    ASSERT_EQ(Play("scale.txt", "pattern_scale_slider 2.0\n"), "");
    EXPECT_EQ(Content::GetPatternScale(), 0x20000);
    ASSERT_NE(Picture::clone_source, nullptr);
    EXPECT_EQ(Picture::clone_source->width, std::min(2 * w, 8191));
    EXPECT_EQ(Picture::clone_source->pattern_type, 2);
    EXPECT_NEAR(Picture::clone_source->pattern_shift, Picture::clone_source->width / 4, 1);
    // Checked out at that scale, the document is the scaled pattern.
    Picture::canvas* first = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_EQ(shell->handle({"command", "MenuPatternPal|Check_Out_Pattern"}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, first);
    EXPECT_EQ(opened->width, std::min(2 * w, 8191));
    EXPECT_EQ(opened->height, std::min(2 * h, 8191));
    EXPECT_TRUE(opened->is_pattern);
    EXPECT_TRUE(Orvella::Document::close_document(opened, false));
    Picture::canvas::SetCanvasMainBuffer(first);
    for (const char* line : {"pattern_scale_slider 9\n", "pattern_scale_slider 0.1\n"})
        EXPECT_NE(Play("bad.txt", line), "") << line;
    EXPECT_EQ(Content::GetPatternScale(), 0x20000);
    alerts.texts.clear();

    // A played choice (naming the earlier default library) installs the
    // pattern at scale 1.
    ASSERT_EQ(Play("change.txt", "pattern_change \"Patterns\" \"Dots\"\n"), "");
    EXPECT_EQ(Content::GetPatternScale(), 0x10000);
    auto* dots = dynamic_cast<Content::Pattern*>(library->GetItem(L"Dots"));
    ASSERT_NE(dots, nullptr);
    EXPECT_EQ(library->GetSelected(true), dots);
    ASSERT_NE(Picture::clone_source, nullptr);
    EXPECT_EQ(dots->scaledWidth, Picture::clone_source->width << 16);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// A look captured in the program keeps the chosen pattern, the current tool
// and the layer painting options, and installing it puts them back; a
// pattern body line plays past its data.
TEST_F(ProgramPatterns, ALookKeepsThePatternTheToolAndTheLayerOptions) {
    Content::PatternLibrary* library = Patterns();
    ASSERT_NE(library, nullptr);
    ASSERT_NE(library->SelectByKey(L"Bricks"), nullptr);
    ASSERT_TRUE(Orvella::Tools::set_tool(Orvella::Tools::kRectSelectionToolNumber));
    Orvella::LayerOps::PickingOptions& picking = Orvella::LayerOps::Picking();
    picking.set_preserve_transparency(true, false);
    picking.set_pick_up_underlying(true, false);

    Content::Look look(L"Set-up");
    std::string error;
    ASSERT_TRUE(look.Capture(error)) << error;
    const std::string path = scratch.path() + "/look.txt";
    ASSERT_TRUE(look.ExportToTextFile(utf8_to_w(path), error)) << error;
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string line : {"\"Bricks\"\n", "new_tool 4\n", "preserve_transparency", "pick_up_underlying_color"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_LT(text.find("pattern_change"), text.find("pattern_options")) << "the pattern, then its options";

    ASSERT_NE(library->SelectByKey(L"Dots"), nullptr);
    ASSERT_TRUE(Orvella::Tools::set_tool(Orvella::Tools::kBrushToolNumber));
    picking.set_pick_up_underlying(false, false);
    picking.set_preserve_transparency(false, false);
    ASSERT_TRUE(look.Install());
    ASSERT_NE(library->GetSelected(true), nullptr);
    EXPECT_EQ(library->GetSelected(true)->GetKey(), L"Bricks");
    EXPECT_EQ(Orvella::Tools::g_Tool().number(), Orvella::Tools::kRectSelectionToolNumber);
    EXPECT_TRUE(picking.preserve_transparency());
    EXPECT_TRUE(picking.pick_up_underlying());
    picking.set_pick_up_underlying(false, false);
    picking.set_preserve_transparency(false, false);
    ASSERT_TRUE(Orvella::Tools::set_tool(Orvella::Tools::kBrushToolNumber));

    EXPECT_EQ(Play("body.txt", "pattern_body \"Patterns\" \"Dots\" size 2\n  hex_data  0102\n"
                               "pattern_body \"Nowhere\" \"none\" size 0\n"),
              "");
}

TEST_F(ProgramPatterns, MakePaperMakesTheChosenHalftoneScreen) {
    Content::PaperLibrary* papers = Content::PaperLibrary::Current();
    ASSERT_NE(papers, nullptr);
    bool previewed = false;
    dialogs.work = [&] {
        auto* spacing = Source<float>("make-paper-spacing");
        auto* angle = Source<float>("make-paper-angle");
        auto* pattern = Source<short>("make-paper-patterns");
        auto* name = Source<std::wstring>("make-paper-name");
        auto* rendered = Source<Orvella::Platform::ImageBuffer*>("make-paper-rendered");
        EXPECT_TRUE(spacing && angle && pattern && name && rendered);
        if (!spacing || !angle || !pattern || !name || !rendered) return 0;
        EXPECT_EQ(spacing->getValue(), 5.0f) << "the first opening";
        previewed = rendered->getValue() != nullptr && rendered->getValue()->width == 256;
        spacing->setValue(4.0f, nullptr);
        angle->setValue(0.0f, nullptr);
        pattern->setValue(3, nullptr);
        name->setValue(L"Lines", nullptr);
        return 1;
    };
    ASSERT_EQ(shell->handle({"command", "MenuPapersPal|Make_Paper"}), "");
    EXPECT_TRUE(previewed);
    auto* made = dynamic_cast<Content::Paper*>(papers->GetItem(L"Lines"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(papers->GetSelected(true), made);
    Content::HalftoneTile expected;
    ASSERT_EQ(Content::ComputeHalftone(4, 0, 3, expected), Content::HalftoneResult::Made);
    ASSERT_EQ(made->Width(), 4);
    unsigned long size = 0;
    const unsigned char* grain = made->GetData(size);
    ASSERT_EQ(size, 16u);
    EXPECT_EQ(std::vector<unsigned char>(grain, grain + size), expected.levels);
    // Cancelled: no paper.
    const std::size_t count = papers->ItemCount();
    dialogs.work = [] { return 0; };
    ASSERT_EQ(shell->handle({"command", "MenuPapersPal|Make_Paper"}), "");
    EXPECT_EQ(papers->ItemCount(), count);
}

} // namespace program_patterns_test

namespace program_patterns_test {

// The tile and shift figures, and the preview's tiling: plain tiles repeat
// every tile width from the left edge; shifted rows move each band of tile
// rows by the shift against the band above.
TEST(PatternPreview, TilesShiftsAndBands) {
    using Orvella::App::PatternShiftPixels;
    using Orvella::App::PatternTileSize;
    EXPECT_EQ(PatternTileSize(400, 100).columns, 40);
    EXPECT_EQ(PatternTileSize(400, 100).rows, 10);
    EXPECT_EQ(PatternTileSize(100, 300).columns, 13);
    EXPECT_EQ(PatternTileSize(100, 300).rows, 40);
    EXPECT_EQ(PatternShiftPixels(2, 0.5, 401, 10), 201);
    EXPECT_EQ(PatternShiftPixels(1, 0.5, 401, 10), 0);
    EXPECT_EQ(PatternShiftPixels(3, 0.25, 10, 100), 25);

    const int side = 160, size = 40;
    Pixels tile(size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) tile[size_t(y) * size + size_t(x)] = uint32_t(y << 8 | x);
    Pixels plain, shifted;
    Orvella::App::RenderPatternPreview(tile, size, size, 0.5f, 1, 0, 0, side, plain);
    Orvella::App::RenderPatternPreview(tile, size, size, 0.5f, 2, 0, 0, side, shifted);
    for (int y = 0; y < side; y += 7)
        for (int x = 0; x < side; x += 3) {
            EXPECT_EQ(plain[size_t(y) * side + size_t(x)], uint32_t((y % size) << 8 | (x % size))) << x << "," << y;
            const int band = y / size;
            const int column = (x + (band % 2 ? size / 2 : 0)) % size;
            EXPECT_EQ(shifted[size_t(y) * side + size_t(x)], uint32_t((y % size) << 8 | column)) << x << "," << y;
        }
}

// Dragging the preview pans the tiling; a pan that would land on a whole
// tile moves one pixel further the same way.
TEST_F(ProgramPatterns, DraggingThePreviewPansItPastWholeTiles) {
    Orvella::App::CapturePatternDialog dialog;
    Pixels before, after;
    dialogs.work = [&] {
        before = dialog.previewPixels();
        const int rows = dialog.tileRows();
        auto fire = [](const char* name, int x, int y) {
            DB::Event event;
            const Orvella::Framework::MouseEventArguments at(x, y);
            if (DB::EventResponderRegistry::instance()->bind(name, &event)) event.fireEvent(nullptr, &at);
        };
        fire("capture-pattern-preview-onMouseDown", 10, 10);
        fire("capture-pattern-preview-onDrag", 13, 10 + rows);
        EXPECT_EQ(dialog.panY(), rows + 1) << "past the whole tile";
        EXPECT_EQ(dialog.panX(), -3);
        fire("capture-pattern-preview-onMouseUp", 13, 10 + rows);
        after = dialog.previewPixels();
        return 0;
    };
    std::string error;
    EXPECT_TRUE(dialog.execute(false, nullptr, error)) << error;
    EXPECT_EQ(before.size(), 160u * 160u);
    EXPECT_NE(before, after) << "the preview follows the pan";
}

} // namespace program_patterns_test
