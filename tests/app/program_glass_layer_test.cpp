// The glass distortion item in the started program: a lens over the canvas
// showing the picture beneath unmoved where its source is flat and bent
// along its own luminance exactly as the
// displacement computes it, its semi-modal options dialog previewing on the
// layer while the block stays, OK storing the block, Cancel keeping it and
// showing it again, undo of an options change, a block that cannot render,
// the same pixels at any thread count, save and reopen, commit, Cancel at
// creation, a lens made from the current layer in that layer's shape and
// bending that layer's paint, and
// one made with no window to ask in keeping its defaults.
#include "app/brightness_contrast_dialog.h"
#include "document/edit_area.h"
#include "effects/focus/glass_distortion_dialog.h"
#include "effects/focus/glass_distortion_options_dialog.h"
#include "effects/semi_modal_dialog.h"
#include "effects/tonal/glass_distortion_choices.h"
#include "platform/classic/memory.h"
#include "plugins/builtin/glass_displace.h"
#include "plugins/builtin/glass_layer.h"
#include "plugins/host/picture_suite.h"
#include "plugins/host/plugin_layers.h"
#include "answering_dialogs.h"
#include "program_reference_layers_fixture.h"
#include "semi_modal_answers.h"
#include "support/data_source_lookup.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstring>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace program_reference_layers_test {
namespace {

namespace Fx = Zantiq::Orvella::Effects;
namespace Glass = Zantiq::Orvella::Plugins::Builtin::GlassDistortion;
namespace DB = Zantiq::Orvella::DataBinding;
namespace PluginHost = Zantiq::Orvella::Plugins::Host;
using Bytes = std::vector<uint8_t>;

Bytes BlockOf(const Picture::cruiser_plugin* p) {
    return p->plugin_data ? Bytes(*p->plugin_data, *p->plugin_data + GetHandleSize(p->plugin_data)) : Bytes{};
}

Bytes Packed(const Glass::Settings& s) {
    Bytes b(Glass::kSettingsSize);
    Glass::pack(s, b.data());
    return b;
}

std::vector<uint32_t> PixelsOf(Picture::picture* p) {
    std::vector<uint32_t> out(size_t(p->width) * p->height);
    for (int y = 0; y < p->height; ++y)
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, 0, p->width, out.data() + size_t(y) * p->width));
    return out;
}

// `width` pixels' luminance, the last repeated past them.
int LuminanceRow(void* width, int32_t, int32_t count, const uint32_t* row, int16_t* heights) {
    glass_luminance_heights(row, *static_cast<int*>(width), count, 0, heights);
    return 1;
}

// The lens over the canvas as the displacement makes it from the composite
// beneath (opaque) with the image's luminance as its heights.
std::vector<uint32_t> Distorted(Picture::cruiser_plugin* lens, const Glass::Settings& s) {
    const int w = lens->width, h = lens->height;
    std::vector<uint32_t> image(size_t(w) * h), line(w + 1);
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(PluginHost::picture_suite_functions().GetCompositeRow(lens, int16_t(y), 0, int16_t(w),
                                                                       image.data() + size_t(y) * w),
                  kXqzNoError);
        for (int x = 0; x < w; ++x) image[size_t(y) * w + x] &= 0x00FFFFFFu;
    }
    std::vector<int16_t> a(w + 1), b(w + 1);
    std::vector<int32_t> field(image.size()), blur(size_t(glass_blur_length(w, h, s.softness)) + 1);
    GlassWork work{image.data(), {a.data(), b.data()}, line.data(), field.data(), blur.data()};
    const GlassSettings g{s.amount, s.normalize, s.softness, s.samples, s.using_source, s.inverted};
    std::vector<uint32_t> out(image.size());
    struct Out {
        std::vector<uint32_t>* pixels;
        int w;
    } sink{&out, w};
    auto write = [](void* c, int32_t y, const uint32_t* pixels) -> int32_t {
        auto& o = *static_cast<Out*>(c);
        std::memcpy(o.pixels->data() + size_t(y) * o.w, pixels, sizeof(uint32_t) * size_t(o.w));
        return 0;
    };
    int32_t stopped = 0;
    int width = w;
    if (s.softness > 0)
        (void)glass_distort_soft(&g, w, h, &work, LuminanceRow, &width, write, &sink, &stopped);
    else
        (void)glass_distort_plain(&g, w, h, &work, LuminanceRow, &width, write, &sink, &stopped);
    return out;
}

DB::ListDataSource<Fx::GlassDistortionUsing>* UsingList() {
    return dynamic_cast<DB::ListDataSource<Fx::GlassDistortionUsing>*>(
        DB::DataSourceRegistry::instance()->find(Fx::kGlassOptionsUsingList, false));
}

DB::TypedDataSource<float>* Slider(const char* name) { return app_test::RegisteredSource<float>(name); }

} // namespace

TEST_F(ProgramReferenceLayers, TheGlassDistortionItemBendsWhatLiesBeneathAndItsDialogPreviewsStoresAndCancels) {
    // Bands of four greys on the canvas, a step every 3 columns and 5 rows.
    std::vector<uint32_t> row(doc->width);
    for (int y = 0; y < doc->height; ++y) {
        for (int x = 0; x < doc->width; ++x) row[x] = uint32_t((x / 3 + y / 5) % 4) * 0x303030u + 0x102030u;
        ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
    }
    ASSERT_EQ(doc->selected_cruiser, nullptr);
    app_test::SemiModalAnswers answers;
    auto* before = Fx::SemiModalHost::set(&answers);
    // The window the dialog opens beside.
    Zantiq::Orvella::Document::EditArea area(Zantiq::Orvella::Platform::Rect{0, 0, 200, 200}, *doc, nullptr);
    Zantiq::Orvella::Document::EditArea::SetCurrent(&area);
    const int layers = countqueue(&doc->children), steps = Steps();

    // Made over the whole canvas, rendered with the defaults, its dialog open
    // beside the document.
    ASSERT_EQ(Command("Plugins|Glass_Distortion"), "");
    ASSERT_EQ(answers.asked, std::vector<std::wstring>{Fx::kGlassDistortionOptionsLayout});
    auto* lens = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(std::string(lens->name.GetUTF8()).rfind("Glass Distortion", 0), 0u) << lens->name.GetUTF8();
    EXPECT_EQ(lens->width, doc->width);
    Glass::Settings fresh;
    fresh.from_layer = 0;
    EXPECT_EQ(BlockOf(lens), Packed(fresh));
    EXPECT_EQ(Steps(), steps + 1) << "the making is the step";
    ASSERT_NE(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);

    // Brush strokes give the lens nothing to read: a flat field, no pixel
    // moves. The canvas beneath is opaque everywhere, so its mask moves only
    // the last column, whose right-hand neighbour lies off the canvas.
    ASSERT_NE(UsingList(), nullptr);
    Glass::Settings still = fresh;
    still.amount = 0.0f;
    const std::vector<uint32_t> beneath = Distorted(lens, still);
    ASSERT_TRUE(UsingList()->setSelectedKey(Fx::GlassDistortionUsing::kBrushStrokes));
    EXPECT_EQ(PixelsOf(lens), beneath);
    ASSERT_TRUE(UsingList()->setSelectedKey(Fx::GlassDistortionUsing::kCurrentSelection));
    const std::vector<uint32_t> masked = PixelsOf(lens);
    int moved = 0;
    for (size_t i = 0; i < masked.size(); ++i)
        if (masked[i] != beneath[i]) {
            ++moved;
            EXPECT_EQ(int(i % size_t(lens->width)), lens->width - 1) << i;
        }
    EXPECT_GT(moved, 0);

    // The image's luminance drives it: the preview is the displacement of
    // the canvas; the block stays until OK.
    Glass::Settings image = fresh;
    image.using_source = 3;
    ASSERT_TRUE(UsingList()->setSelectedKey(Fx::GlassDistortionUsing::kImageLuminance));
    const std::vector<uint32_t> shown = PixelsOf(lens);
    EXPECT_EQ(shown, Distorted(lens, image));
    EXPECT_NE(shown, PixelsOf(doc)) << "pixels moved";
    EXPECT_EQ(BlockOf(lens), Packed(fresh));
    app_test::PressAnswer(answers.last->ok);
    EXPECT_EQ(BlockOf(lens), Packed(image));
    EXPECT_EQ(PixelsOf(lens), shown);
    EXPECT_EQ(Steps(), steps + 1);

    // Options: opens on the stored values; a softness previews the softened
    // form; Cancel keeps the block and shows it again.
    ASSERT_EQ(Command("MenuLayers|Options"), "");
    ASSERT_NE(Slider(Fx::kGlassVarianceName), nullptr);
    EXPECT_EQ(Slider(Fx::kGlassVarianceName)->getValue(), 2.0f);
    EXPECT_EQ(UsingList()->getSelectedKey(), Fx::GlassDistortionUsing::kImageLuminance);
    Slider(Fx::kGlassSoftnessName)->setValue(3.0f, nullptr);
    Glass::Settings soft = image;
    soft.softness = 3 * 65536;
    EXPECT_EQ(PixelsOf(lens), Distorted(lens, soft));
    EXPECT_NE(PixelsOf(lens), shown);
    app_test::PressAnswer(answers.last->cancel);
    EXPECT_EQ(BlockOf(lens), Packed(image));
    EXPECT_EQ(PixelsOf(lens), shown) << "the stored settings shown again";
    EXPECT_EQ(Steps(), steps + 1);

    // Options with OK: one step; undo brings the old block and pixels back.
    ASSERT_EQ(Command("MenuLayers|Options"), "");
    Slider(Fx::kGlassVarianceName)->setValue(1.0f, nullptr);
    Slider(Fx::kGlassAmountName)->setValue(1.0f, nullptr);
    Glass::Settings chosen = image;
    chosen.samples = 1;
    chosen.amount = 2.0f;
    app_test::PressAnswer(answers.last->ok);
    EXPECT_EQ(BlockOf(lens), Packed(chosen));
    EXPECT_EQ(PixelsOf(lens), Distorted(lens, chosen));
    EXPECT_EQ(Steps(), steps + 2);
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(BlockOf(lens), Packed(image));
    EXPECT_EQ(PixelsOf(lens), shown);

    // The same pixels at any thread count.
    const int threads = omp_get_max_threads();
    for (int n : {1, 8}) {
        omp_set_num_threads(n);
        Zantiq::Orvella::App::render_lens_now(lens);
        EXPECT_EQ(PixelsOf(lens), shown) << n << " threads";
    }
    omp_set_num_threads(threads);

    // A block that cannot render keeps the last pixels, with one alert.
    Glass::Settings wild = image;
    wild.amount = 99.0f;
    const Bytes wildBytes = Packed(wild);
    std::memcpy(*lens->plugin_data, wildBytes.data(), wildBytes.size());
    const size_t told = alerts.texts.size();
    Zantiq::Orvella::App::render_lens_now(lens);
    EXPECT_EQ(PixelsOf(lens), shown);
    EXPECT_EQ(alerts.texts.size(), told + 1);
    const Bytes imageBytes = Packed(image);
    std::memcpy(*lens->plugin_data, imageBytes.data(), imageBytes.size());

    // Saved and reopened, byte for byte.
    FileIO::RiffReadResult read = SavedAndReopened(doc);
    ASSERT_NE(read.document, nullptr);
    Picture::cruiser_plugin* reopened = nullptr;
    for (Utility::queue* q = read.document->children.next; q != &read.document->children;
         q = q->next)
        if (auto* p = dynamic_cast<Picture::cruiser_plugin*>(Picture::cruiser::FromLink(q))) reopened = p;
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(BlockOf(reopened), imageBytes);
    EXPECT_EQ(PixelsOf(reopened), shown);
    FileIO::dispose_document(read.document);

    // Committed: an image layer with the lens's pixels.
    ASSERT_EQ(Play("commit.txt", "commit_to_floater\n"), "");
    Picture::layer* plain = Current();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->kind, Picture::kCruiserImage);
    EXPECT_EQ(PixelsOf(plain), shown);
    ASSERT_EQ(Command("MenuEdit|Undo"), "");

    // Cancel at creation takes the new layer away.
    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    ASSERT_EQ(countqueue(&doc->children), layers);
    ASSERT_EQ(Command("Plugins|Glass_Distortion"), "");
    EXPECT_EQ(countqueue(&doc->children), layers + 1);
    app_test::PressAnswer(answers.last->cancel);
    EXPECT_EQ(countqueue(&doc->children), layers);

    // Made from the current layer: its name and its shape (mask bytes), the
    // block saying so.
    Picture::layer* painted = PaintedLayer();
    ASSERT_NE(painted, nullptr);
    const std::string name = painted->name.GetUTF8();
    // Its paint light over the dark canvas.
    for (int y = 20; y < 24; ++y)
        for (int x = 10; x < 18; ++x) {
            const unsigned int light = 0x00F0E0D0u;
            ASSERT_TRUE(tile_store::put_row(painted->pixel_db.get(), y - painted->v, x - painted->h, 1, &light));
        }
    ASSERT_LT(At(doc, 13, 21) & 0xFFu, 0x80u);
    ASSERT_EQ(Command("Plugins|Glass_Distortion"), "");
    auto* shaped = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
    ASSERT_NE(shaped, nullptr);
    EXPECT_EQ(shaped->name.GetUTF8(), name);
    EXPECT_EQ(BlockOf(shaped), Packed(Glass::Settings{}));
    EXPECT_EQ(At(shaped, 12, 21) >> 24, 0u) << "inside the painted block";
    EXPECT_EQ(At(shaped, 5, 5) >> 24, 0xFFu) << "outside it";
    // It bends the layer's own paint, not only what lies beneath the layer:
    // a lens made from a committed lens shows that lens's warp.
    for (int x = 12; x <= 15; ++x) {
        const uint32_t seen = At(shaped, x, 21) & 0x00FFFFFFu;
        EXPECT_GT(seen >> 16 & 0xFF, 0x80u) << x << ": " << std::hex << seen;
        EXPECT_GT(seen & 0xFF, 0x80u) << x << ": " << std::hex << seen;
    }
    app_test::PressAnswer(answers.last->cancel);
    EXPECT_EQ(doc->selected_cruiser, painted) << "Cancel gives the layer back";
    Zantiq::Orvella::Document::EditArea::SetCurrent(nullptr);
    Fx::SemiModalHost::set(before);

    // Without a window to ask in (script play, the socket) no dialog opens
    // and the new layer keeps its defaults.
    ASSERT_FALSE(Fx::SemiModalHost::isRegistered());
    ASSERT_EQ(Command("Plugins|Glass_Distortion"), "");
    auto* kept = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(BlockOf(kept), Packed(Glass::Settings{}));
    EXPECT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    EXPECT_EQ(alerts.texts.size(), told + 1) << "no alert beyond the refused block's";
}

} // namespace program_reference_layers_test
