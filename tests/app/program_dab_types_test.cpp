// The dab and stroke types panel in the started program: its lists are
// registered by name and filled from their list files, a dab type chosen in
// the list goes into the variant and is recorded as a script line, the
// repairs follow, and a reset of the brush controls shows the variant. Beside
// them the panels' stroke preview and the variant preview pictures.
#include "brush/engine/be_stroke.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pen_set.h"
#include "brushlib/brush_files.h"
#include "brushlib/brush_library_state.h"
#include "brushlib/brush_methods.h"
#include "brushlib/brush_paths.h"
#include "brushlib/brush_pictures.h"
#include "brushlib/brush_variant_library.h"
#include "brushlib/current_variant.h"
#include "brushlib/variant_files.h"
#include "brushpanels/expression_panel.h"
#include "brushpanels/stroke_preview.h"
#include "brushpanels/variant_preview.h"
#include "brushparams/brush_parameters.h"
#include "color/current_color.h"
#include "content/content_paths.h"
#include "databinding/item_preview_event.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_conversions.h"
#include "script/recorded_stroke.h"
#include "script/stroke_driver.h"
#include "brushparams/brush_interface_reset.h"
#include "databinding/binding_services.h"
#include "databinding/list_data_source.h"
#include "support/session_text.h"
#include "program_run.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <filesystem>
#include <new>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace program_dab_types_test {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::BrushPanels;

DataBinding::IListDataSource* List(const char* name) {
    return dynamic_cast<DataBinding::IListDataSource*>(DataBinding::BindingServices()->findDataSource(name, false));
}

class ProgramDabTypes : public app_test::DocumentProgramTest {};

TEST_F(ProgramDabTypes, ADabTypeChosenInThePanelReachesTheVariantAndTheScript) {
    DataBinding::IListDataSource* dabs = List("brush-dab-types");
    DataBinding::IListDataSource* methods = List("brush-methods");
    DataBinding::IListDataSource* subMethods = List("brush-submethods");
    ASSERT_NE(dabs, nullptr);
    ASSERT_NE(methods, nullptr);
    ASSERT_NE(subMethods, nullptr);
    ASSERT_EQ(dabs->count(), 53u);
    EXPECT_EQ(dabs->getValueAtIndex(13), L"Airbrush");
    // The script tables start afresh at the first playback: play once first.
    ASSERT_EQ(Play("dab_type 3\n"), "");
    ASSERT_EQ(active_brush().bdef.dab_type, 3);
    reset_interface();
    EXPECT_EQ(dabs->getSelectedIndex(), 3u);

    std::string text;
    {
        orvella_test::RecordingChannel channel;
        dabs->setSelectedIndex(13);
        text = channel.text();
    }
    EXPECT_EQ(active_brush().bdef.dab_type, 13);
    EXPECT_EQ(text, "dab_type 13\n");
    // An airbrush takes a single stroke only.
    EXPECT_FALSE(List("brush-stroke-types")->getIsEnabledAtIndex(1));

    // A watercolour dab type brings the wet category and its first method.
    {
        orvella_test::RecordingChannel channel;
        dabs->setSelectedIndex(26);
        text = channel.text();
    }
    EXPECT_EQ(active_brush().bdef.dab_type, 26);
    EXPECT_EQ(BrushLib::get_methods_category(), 5);
    EXPECT_EQ(active_brush().bdef.pen_type, 22);
    EXPECT_EQ(methods->getSelectedIndex(), 5u);
    EXPECT_EQ(subMethods->getSelectedIndex(), 0u);
    EXPECT_FALSE(subMethods->getIsEnabledAtIndex(2));
    EXPECT_EQ(text, "dab_type 26\nmethod 22\n");
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_dab_types_test

namespace program_dab_types_test {

namespace Brushes = Zantiq::Orvella::BrushLib;

// Whether every pixel is opaque, and how many differ from the first.
struct PictureFacts {
    bool opaque = true;
    int others = 0;
};
PictureFacts FactsOf(const Platform::ImageBuffer& image) {
    PictureFacts facts;
    for (unsigned long i = 0; i < image.width * image.height; ++i) {
        facts.opaque = facts.opaque && (image.pixels[i] >> 24) == 0xFF;
        if (image.pixels[i] != image.pixels[0]) ++facts.others;
    }
    return facts;
}

std::string FileBytes(const std::wstring& path) {
    std::string bytes;
    EXPECT_TRUE(Brushes::ReadBrushFile(path, bytes, kMostPreviewFileBytes)) << w_to_utf8(path);
    return bytes;
}

// A picture label bound to a picture source, as the panels bind theirs.
class PictureLabel : public DataBinding::IDataListener {
public:
    explicit PictureLabel(DataBinding::DataSource<Platform::ImageBuffer*>& source) : mSource(source) {
        mSource.registerForChangeNotifications(this, false);
    }
    ~PictureLabel() override { mSource.unregisterForChangeNotifications(this); }
    void onSourceChanged(const DataBinding::IDataSource*) override {}

private:
    DataBinding::DataSource<Platform::ImageBuffer*>& mSource;
};

// The live stroke preview the panels show paints the current brush on the
// background it needs, follows a change, is taken from the cache or left
// alone when nothing changed, and gives the brush back as it found it.
TEST_F(ProgramDabTypes, TheStrokePreviewPaintsTheCurrentBrushAndFollowsItsChanges) {
    BrushVariantPreview& preview = VariantPreview();
    ASSERT_EQ(&Brushes::PreviewWriter(), &preview);
    auto* source = dynamic_cast<DataBinding::DataSource<Platform::ImageBuffer*>*>(
        DataBinding::BindingServices()->findDataSource("current-variant-stroke-preview", false));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getValue(), &preview.image());
    // Nothing shows the picture: a change paints nothing.
    const int unseen = preview.strokesPainted();
    preview.updateCurrentPreview(true);
    EXPECT_EQ(preview.strokesPainted(), unseen);
    // The panel's picture label is bound to it, as the Dab Preview panel binds.
    PictureLabel label(*source);
    // Every background the rules name is shipped where the program finds it.
    for (int code = 1; code <= kStrokePreviewBackgrounds; ++code)
        EXPECT_FALSE(_AppServices()->getLocalizedFrameworkPath().empty() ||
                     !Zantiq::Orvella::Content::Paths::FileExists(_AppServices()->getLocalizedFrameworkPath() +
                                                                  L"/Images/StrokePreview/" +
                                                                  StrokePreview::FilenameForCode(code)))
            << code;
    // The recorded stroke the program ships is the sample stroke.
    EXPECT_EQ(StrokePreviewPointData::Instance().count(), 50);

    ASSERT_TRUE(Brushes::goto_brush_by_key(L"Blenders", L"Flat Blender"));
    const int painted = preview.strokesPainted();
    const int told = preview.announcements();
    preview.updateCurrentPreview(true);
    ASSERT_EQ(preview.strokesPainted(), painted + 1);
    EXPECT_EQ(preview.announcements(), told + 1);
    ASSERT_EQ(preview.image().width, 204u);
    ASSERT_EQ(preview.image().height, 44u);
    const PictureFacts facts = FactsOf(preview.image());
    EXPECT_TRUE(facts.opaque);
    EXPECT_GT(facts.others, 500); // the ground and the stroke across it
    const std::vector<unsigned int> first(preview.image().pixels, preview.image().pixels + 204 * 44);

    // Unchanged: nothing is painted; a change paints, and coming back to the
    // brush takes its picture from the cache, the same pixels.
    const BrushDef::BrushDefinition before = active_brush().bdef;
    const BrushDef::BrushDefinition builtBefore = active_brush().built_bdef;
    const uint32_t fore = active_brush().BSR.cur_color, back = active_brush().BSR.bkg_color;
    preview.updateCurrentPreview(false);
    EXPECT_EQ(preview.strokesPainted(), painted + 1);
    active_brush().bdef.radius = before.radius * 0.5f;
    Registered<IBrushControls>::get().update_variant_preview();
    EXPECT_EQ(preview.strokesPainted(), painted + 2);
    active_brush().bdef.radius = before.radius;
    Registered<IBrushControls>::get().update_variant_preview();
    EXPECT_EQ(preview.strokesPainted(), painted + 2);
    EXPECT_EQ(std::vector<unsigned int>(preview.image().pixels, preview.image().pixels + 204 * 44), first);
    // The brush, its colours and its dab are the user's again.
    EXPECT_FALSE(active_brush().bdef != before);
    EXPECT_FALSE(active_brush().built_bdef != builtBefore);
    EXPECT_EQ(active_brush().BSR.cur_color, fore);
    EXPECT_EQ(active_brush().BSR.bkg_color, back);
    EXPECT_NE(Brush::pen_set().pen_vector, nullptr);
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), doc);

    // While previews are suppressed (a script playing) nothing changes.
    StrokePreview::SuppressStrokePreview(true);
    preview.updateCurrentPreview(true);
    StrokePreview::SuppressStrokePreview(false);
    EXPECT_EQ(preview.strokesPainted(), painted + 2);

    // A dab that cannot be built tells nobody and leaves the brush to be
    // painted again: a plug-in method whose plug-in is missing.
    const int toldBefore = preview.announcements();
    active_brush().bdef.pen_type = 150;
    const BrushDef::BrushDefinition unbuildable = active_brush().bdef;
    preview.updateCurrentPreview(false);
    EXPECT_EQ(preview.announcements(), toldBefore);
    EXPECT_EQ(preview.strokesPainted(), painted + 2);
    // The preview stopped early gives the brush back as it found it, and
    // the next one paints.
    EXPECT_FALSE(active_brush().bdef != unbuildable);
    EXPECT_FALSE(active_brush().built_bdef != builtBefore);
    EXPECT_NE(Brush::pen_set().pen_vector, nullptr);
    active_brush().bdef = before;
    active_brush().bdef.radius = before.radius * 0.75f;
    preview.updateCurrentPreview(false);
    EXPECT_EQ(preview.strokesPainted(), painted + 3);
    active_brush().bdef = before;
    reporter.lines.clear();
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The live stroke preview paints in the current colours: a colour chosen
// (as the colour panel chooses it) paints the preview again in that colour,
// and choosing a colour again takes its picture from the cache.
TEST_F(ProgramDabTypes, TheStrokePreviewPaintsInTheCurrentColour) {
    auto* source = dynamic_cast<DataBinding::DataSource<Platform::ImageBuffer*>*>(
        DataBinding::BindingServices()->findDataSource("current-variant-stroke-preview", false));
    ASSERT_NE(source, nullptr);
    PictureLabel label(*source);
    ASSERT_TRUE(Brushes::goto_brush_by_key(L"Basic Round", L"Large Round"));
    BrushVariantPreview& preview = VariantPreview();
    Color::CurrentColor& colours = Color::CurrentColor::instance();
    const uint32_t mainBefore = colours.foreRGB;
    // The picture's words hold alpha, blue, green and red.
    const auto pixelsOf = [&](uint32_t rgb) {
        const uint32_t word = 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
        int n = 0;
        for (unsigned long i = 0; i < preview.image().width * preview.image().height; ++i)
            n += preview.image().pixels[i] == word;
        return n;
    };
    constexpr uint32_t kRed = 0xC83C28, kBlue = 0x1E3CAA, kGrey = 0x7E7E7E;
    // The main colour is the one the panel edits.
    colours.activateForeColor(false);
    colours.set_color_rgb(kRed, true);
    preview.updateCurrentPreview(false);
    const int painted = preview.strokesPainted();
    ASSERT_EQ(preview.image().width, 204u);
    EXPECT_GT(pixelsOf(kRed), 150) << "the stroke in the main colour";
    EXPECT_EQ(pixelsOf(kGrey), 0);
    const std::vector<unsigned int> red(preview.image().pixels, preview.image().pixels + 204 * 44);

    colours.set_color_rgb(kBlue, true);
    EXPECT_EQ(preview.strokesPainted(), painted + 1) << "a new colour paints the preview again";
    EXPECT_GT(pixelsOf(kBlue), 150);
    EXPECT_EQ(pixelsOf(kRed), 0);
    EXPECT_EQ(colours.foreRGB, kBlue) << "the colour stays the user's";
    EXPECT_EQ(active_brush().BSR.cur_color & 0xFFFFFFu, kBlue);

    colours.set_color_rgb(kRed, true);
    EXPECT_EQ(preview.strokesPainted(), painted + 1) << "from the cache";
    EXPECT_EQ(std::vector<unsigned int>(preview.image().pixels, preview.image().pixels + 204 * 44), red);
    colours.set_color_rgb(mainBefore, true);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// A media brush (the airbrush sprays with a tool of its own) paints in the
// colour chosen after it was chosen, not in black.
TEST_F(ProgramDabTypes, AMediaBrushPaintsInTheColourChosenWhileItIsTheBrush) {
    ASSERT_EQ(Play("variant \"Orvella Brushes\" \"Soft Airbrushes\" \"Fine Airbrush\"\n"), "");
    Color::CurrentColor& colours = Color::CurrentColor::instance();
    const uint32_t mainBefore = colours.foreRGB;
    colours.activateForeColor(false);
    colours.set_color_rgb(0xD01010, true);
    const std::vector<uint32_t> before = Read(doc);
    ASSERT_EQ(Play("start_random 3 3\nstroke_start\npnt x 40.0 y 60.0 time 100 prs 1.0\n"
                   "pnt x 200.0 y 60.0 time 101 prs 1.0\nstroke_end\n"),
              "");
    const std::vector<uint32_t> after = Read(doc);
    // Of the pixels the spray darkened clearly, those without a red tint.
    int reddish = 0, untinted = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] == before[i]) continue;
        const int r = int(after[i] >> 16 & 0xFF), g = int(after[i] >> 8 & 0xFF), b = int(after[i] & 0xFF);
        reddish += r > g + 20 && r > b + 20;
        untinted += r + g + b < 700 && r <= g + 4;
    }
    colours.set_color_rgb(mainBefore, true);
    EXPECT_GT(reddish, 100) << "the spray in the chosen red";
    EXPECT_EQ(untinted, 0) << "no black spray";
}

// A colour expression chosen in the panel or by a script line grades the
// dabs at once, from the background colour toward the main colour: a light
// stroke paints near the background (blue), never the main colour's red.
TEST_F(ProgramDabTypes, AChosenColourExpressionGradesTheDabsAtOnce) {
    ASSERT_EQ(Play("variant \"Orvella Brushes\" \"Basic Round\" \"Round\"\n"), "");
    BrushExpressionUI* expressions = BrushExpressionUI::instance();
    ASSERT_NE(expressions, nullptr);
    int colourSelector = -1;
    for (int i = 0; i < BrushExpressionUI::kSelectorCount; ++i)
        if (std::string(BrushExpressionUI::selectorName(i)) == "brush-color-expression") colourSelector = i;
    ASSERT_GE(colourSelector, 0);
    Color::CurrentColor& colours = Color::CurrentColor::instance();
    const uint32_t mainBefore = colours.foreRGB, backBefore = colours.backRGB;
    const int16_t animatorBefore = active_brush().bdef.graduation_animator;
    colours.activateBackColor(false);
    colours.set_color_rgb(0x1030D0, true);
    colours.activateForeColor(false);
    colours.set_color_rgb(0xD01010, true);
    // The engine reads the colours through the words the program's colour
    // area binds at start-up (this start has no colour area): bound here the
    // same way for the stroke.
    Brush::EngineContext& context = Brush::ActiveBrushOwner::get().engine().context;
    const Brush::EngineContext contextBefore = context;
    context.current_hsv = &colours.foreHSV;
    context.current_rgb = &colours.foreRGB;
    context.current_background_rgb = &colours.backRGB;
    // Chosen in the panel, or by a played script line; each time from None.
    struct Choice {
        const char* line; // null: the panel's item
        const char* y;    // a row of the picture of its own
    };
    for (const Choice& choice : {Choice{nullptr, "60.0"}, Choice{"expression_palette_color 4\n", "140.0"}}) {
        SCOPED_TRACE(choice.line ? choice.line : "the panel");
        expressions->selector(colourSelector).setSelectedIndex(0);
        if (choice.line) EXPECT_EQ(Play(choice.line), "");
        else expressions->selector(colourSelector).setSelectedIndex(3);
        EXPECT_EQ(active_brush().bdef.graduation_animator, 4) << "pressure";
        const std::vector<uint32_t> before = Read(doc);
        const std::string y = choice.y;
        ASSERT_EQ(Play("stroke_start\npnt x 40.0 y " + y + " time 100 prs 0.2\npnt x 200.0 y " + y +
                       " time 101 prs 0.2\nstroke_end\n"),
                  "");
        const std::vector<uint32_t> after = Read(doc);
        int bluish = 0, reddish = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (after[i] == before[i]) continue;
            const int r = int(after[i] >> 16 & 0xFF), b = int(after[i] & 0xFF);
            bluish += b > r + 40;
            reddish += r > b + 40;
        }
        EXPECT_GT(bluish, 300) << "the light stroke near the background colour";
        EXPECT_EQ(reddish, 0) << "no dab in the main colour";
    }
    colours.activateBackColor(false);
    colours.set_color_rgb(backBefore, true);
    colours.activateForeColor(false);
    colours.set_color_rgb(mainBefore, true);
    expressions->selector(colourSelector).setSelectedIndex(animatorBefore - 1);
    context.current_hsv = contextBefore.current_hsv;
    context.current_rgb = contextBefore.current_rgb;
    context.current_background_rgb = contextBefore.current_background_rgb;
}

// "--stroke-preview PICTURE" after a script that chooses a brush and its
// colour writes that brush's stroke picture, as the selector shows it, and
// ends; a picture that cannot be written fails the run with its message.
TEST_F(ProgramDabTypes, AStrokePreviewRunWritesTheBrushsStrokePicture) {
    app_test::Headless headless;
    const std::string choose = scratch.write(
        "choose.txt", "is_orvella_3\nscript_version_number version 1\ncolor red 200 green 30 blue 30\n"
                      "variant \"Orvella Brushes\" \"Basic Round\" \"Large Round\"\n");
    const std::string picture = scratch.path() + "/large round.stk";
    const app_test::ProgramRun run =
        app_test::RunProgramOutput("--play '" + choose + "' --stroke-preview '" + picture + "'", scratch.path());
    ASSERT_EQ(run.status, 0) << run.err;
    Platform::ImageBuffer image;
    std::string why;
    ASSERT_TRUE(read_variant_preview(utf8_to_w(picture), image, &why)) << why;
    ASSERT_EQ(image.width, 204u);
    ASSERT_EQ(image.height, 44u);
    int red = 0;
    for (unsigned long i = 0; i < image.width * image.height; ++i) {
        const uint32_t w = image.pixels[i]; // alpha, blue, green, red
        red += int(w & 0xFF) > 150 && int(w >> 8 & 0xFF) < 90 && int(w >> 16 & 0xFF) < 90;
    }
    EXPECT_GT(red, 300) << "the brush's stroke in the chosen red";

    const app_test::ProgramRun refused = app_test::RunProgramOutput(
        "--play '" + choose + "' --stroke-preview '" + scratch.path() + "/no such folder/x.stk'", scratch.path());
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find("could not write the stroke preview"), std::string::npos) << refused.err;
}

// A wet stroke output that runs out of memory as the stroke starts, after
// the preview has put its own canvas and sample stroke in place.
struct FailingStrokeOutput : IWetStrokeOutput {
    short prepare_stroke() override { throw std::bad_alloc(); }
};

// A preview whose stroke fails part-way gives back all it borrowed (the
// brush, its dab and colours, the recorded stroke, the document) and the next
// preview paints.
TEST_F(ProgramDabTypes, AStrokePreviewThatFailsPartWayGivesEverythingBack) {
    auto* source = dynamic_cast<DataBinding::DataSource<Platform::ImageBuffer*>*>(
        DataBinding::BindingServices()->findDataSource("current-variant-stroke-preview", false));
    ASSERT_NE(source, nullptr);
    PictureLabel label(*source);
    ASSERT_TRUE(Brushes::goto_brush_by_key(L"Blenders", L"Flat Blender"));
    BrushVariantPreview& preview = VariantPreview();
    const BrushDef::BrushDefinition before = active_brush().bdef;
    const BrushDef::BrushDefinition builtBefore = active_brush().built_bdef;
    const uint32_t fore = active_brush().BSR.cur_color;
    recorded_stroke_state& recorded = recorded_stroke();
    const int16_t countBefore = recorded.nstroke;
    const int painted = preview.strokesPainted();
    {
        FailingStrokeOutput failing;
        IWetStrokeOutput* program = WetStrokeOutput::set(&failing);
        EXPECT_THROW(preview.updateCurrentPreview(true), std::bad_alloc);
        WetStrokeOutput::set(program);
    }
    EXPECT_FALSE(active_brush().bdef != before);
    EXPECT_FALSE(active_brush().built_bdef != builtBefore);
    EXPECT_EQ(active_brush().BSR.cur_color, fore);
    EXPECT_NE(Brush::pen_set().pen_vector, nullptr);
    EXPECT_EQ(recorded.nstroke, countBefore);
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), doc);
    EXPECT_FALSE(Brush::GetDoingStrokePreview(Brush::ActiveBrushOwner::get().engine()));
    preview.updateCurrentPreview(true);
    EXPECT_EQ(preview.strokesPainted(), painted + 1) << "the failed preview leaves the next one to paint";
    reporter.lines.clear();
}

// Wet brushes paint their sample stroke too, on the empty grounds they get:
// a digital wash, a lattice wash in its watercolour layer, ink in its layer.
TEST_F(ProgramDabTypes, WetBrushesShowTheirStrokeInThePreview) {
    auto* source = dynamic_cast<DataBinding::DataSource<Platform::ImageBuffer*>*>(
        DataBinding::BindingServices()->findDataSource("current-variant-stroke-preview", false));
    ASSERT_NE(source, nullptr);
    PictureLabel label(*source);
    struct Wet {
        const wchar_t* category;
        const wchar_t* variant;
        int ground;
    };
    for (const Wet& wet : {Wet{L"Digital Watercolor", L"Soft Wash", 1}, Wet{L"Watercolor", L"Grainy Wash", 6},
                           Wet{L"Liquid Ink", L"Smooth Ink", 5}}) {
        SCOPED_TRACE(w_to_utf8(wet.variant));
        ASSERT_TRUE(Brushes::goto_brush_by_key(wet.category, wet.variant));
        EXPECT_EQ(StrokePreview::RequirementsFor(active_brush().bdef, 0), wet.ground);
        const BrushDef::BrushDefinition before = active_brush().bdef;
        const recorded_stroke_state recordedBefore = recorded_stroke();
        VariantPreview().updateCurrentPreview(true);
        EXPECT_GT(FactsOf(VariantPreview().image()).others, 1000) << "the empty ground shows a stroke";
        // The preview's stroke diffuses at once and borrows the recorded
        // stroke; the brush and the recorded stroke are the user's again.
        EXPECT_FALSE(active_brush().bdef != before);
        EXPECT_EQ(recorded_stroke().nstroke, recordedBefore.nstroke);
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Saving a variant writes its nib and stroke pictures beside it in the
// user's tree; they read back at their sizes, the same variant gives the same
// bytes, the selector shows them under the pointer, and a file that cannot be
// written is told.
TEST_F(ProgramDabTypes, ASavedVariantGetsItsPreviewPicturesShownOnHover) {
    ASSERT_TRUE(Brushes::goto_brush_by_key(L"Basic Round", L"Large Round"));
    ASSERT_TRUE(Brushes::save_variant(L"Basic Round", L"Preview Round", false, false, false));
    const std::wstring library = Brushes::GetCurrentBrushLibraryName();
    std::wstring nib, stroke;
    ASSERT_TRUE(Brushes::compute_library_variant_nib_path(library, L"Basic Round", L"Preview Round", nib,
                                                          Brushes::kUserDomain));
    ASSERT_TRUE(Brushes::compute_library_variant_stroke_path(library, L"Basic Round", L"Preview Round", stroke,
                                                             Brushes::kUserDomain));
    Platform::ImageBuffer image;
    std::string why;
    ASSERT_TRUE(read_variant_preview(nib, image, &why)) << why;
    EXPECT_EQ(image.width, 50u);
    EXPECT_EQ(image.height, 50u);
    ASSERT_TRUE(read_variant_preview(stroke, image, &why)) << why;
    EXPECT_EQ(image.width, 204u);
    EXPECT_EQ(image.height, 44u);
    EXPECT_GT(FactsOf(image).others, 100);
    const std::string nibBytes = FileBytes(nib), strokeBytes = FileBytes(stroke);
    ASSERT_TRUE(Brushes::SaveBrushStrokeAndNibPreviews(library, L"Basic Round", L"Preview Round"));
    EXPECT_EQ(FileBytes(nib), nibBytes);
    EXPECT_EQ(FileBytes(stroke), strokeBytes);

    // The pointer resting on a variant in the selector shows both of its
    // pictures, the user's before the program's.
    ASSERT_TRUE(Brushes::SaveBrushStrokeAndNibPreviews(library, L"Basic Round", L"Large Round"));
    auto* variants = dynamic_cast<Brushes::BrushVariantLibrary*>(Brushes::BrushVariantLibrary::Current(Brushes::State()));
    ASSERT_NE(variants, nullptr);
    Content::LibraryItem* item = variants->GetItem(L"Large Round");
    ASSERT_NE(item, nullptr);
    DataBinding::IEventResponder* responder = _AppServices()->findEvent("onBrushPreviewVariant");
    ASSERT_NE(responder, nullptr);
    const DataBinding::LibraryItemPreviewEventArgs hovered(item->GetUniqueId());
    responder->onEvent(nullptr, nullptr, &hovered);
    EXPECT_EQ(VariantPreview().hoverStroke().width, 204u);
    EXPECT_EQ(VariantPreview().hoverNib().width, 50u);

    // A stroke picture that cannot be written is told, and the save answers so.
    std::filesystem::remove(w_to_utf8(stroke));
    std::filesystem::create_directory(w_to_utf8(stroke));
    reporter.lines.clear();
    EXPECT_FALSE(Brushes::SaveBrushStrokeAndNibPreviews(library, L"Basic Round", L"Preview Round"));
    ASSERT_FALSE(reporter.lines.empty());
    EXPECT_NE(reporter.lines.back().find("could not be created"), std::string::npos) << reporter.lines.back();
    std::filesystem::remove(w_to_utf8(stroke));
    reporter.lines.clear();
}

} // namespace program_dab_types_test
