// The built-in posterize and equalize lens layers: their tone tables, layers
// made from their kinds that follow the paint beneath them, the update-area
// answer, blocks that cannot render keeping the last pixels with one alert,
// the dialogs working on the stored big-endian blocks (undo included), and
// a document with one layer of each kind saved and opened byte for byte.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/native_content.h"
#include "fileio/native_records.h"
#include "fileio/riff_document.h"
#include "layers/layers_fixture.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/classic/memory.h"
#include "platform/core/registered.h"
#include "plugins/builtin/brightness_contrast_layer.h"
#include "plugins/builtin/equalize_kernels.h"
#include "plugins/builtin/equalize_layer.h"
#include "plugins/builtin/glass_layer.h"
#include "plugins/builtin/layer_plugin.h"
#include "plugins/builtin/posterize_layer.h"
#include "plugins/host/lens_dialog_suite.h"
#include "plugins/host/lens_host_suite.h"
#include "plugins/host/plugin_layer_save.h"
#include "plugins/host/plugin_layer_suite.h"
#include "plugins/host/plugin_layers.h"
#include "plugins/host/plugin_registry.h"
#include "plugins/host/plugin_startup.h"
#include "plugins/host/suite_table.h"
#include "support/alert_recorder.h"
#include "utility/queues.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace lens_layers_test {

using namespace Zantiq::Orvella;
namespace PH = Plugins::Host;
namespace Posterize = Plugins::Builtin::Posterize;
namespace Equalize = Plugins::Builtin::Equalize;
namespace BC = Plugins::Builtin::BrightnessContrast;
namespace Glass = Plugins::Builtin::GlassDistortion;
using Bytes = std::vector<uint8_t>;

const Bytes kNewPosterize{0x00, 0x08};
const Bytes kNewEqualize{0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x64, 0x00, 0x00};

uint32_t Mapped(const uint8_t* t, uint32_t p) {
    return uint32_t(t[(p >> 16) & 0xFF]) << 16 | uint32_t(t[(p >> 8) & 0xFF]) << 8 | t[p & 0xFF];
}

uint32_t Posterized(int levels, uint32_t p) {
    uint8_t t[256];
    EXPECT_TRUE(Posterize::posterize_table(levels, t));
    return Mapped(t, p);
}
uint32_t Equalized(const Bytes& block, uint32_t p) {
    uint8_t t[256];
    Equalize::settings_table(block.data(), t);
    return Mapped(t, p);
}

TEST(LensTables, PosterizeCutsEachChannelToItsLevelsAndRefusesOtherCounts) {
    uint8_t t[256];
    ASSERT_TRUE(Posterize::posterize_table(2, t));
    for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], i < 128 ? 0 : 255) << i;
    ASSERT_TRUE(Posterize::posterize_table(8, t));
    const int eight[] = {0, 36, 72, 109, 145, 182, 218, 255};
    for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], eight[i / 32]) << i;
    for (int n = 2; n <= 256; ++n) {
        ASSERT_TRUE(Posterize::posterize_table(n, t));
        EXPECT_EQ(t[0], 0);
        EXPECT_EQ(t[255], 255) << n;
    }
    for (int n : {-1, 0, 1, 257, 2048, 32767}) EXPECT_FALSE(Posterize::posterize_table(n, t)) << n;
}

TEST(LensTables, BrightnessAndContrastBendTheCurveKeepTheEndsAndRefuseValuesOutsideTheRange) {
    const int at[] = {1, 16, 32, 64, 128, 192, 224, 254};
    const struct {
        float brightness, contrast;
        int out[8];
    } cases[] = {
        {50, 0, {19, 70, 97, 134, 185, 223, 240, 255}},   {-50, 0, {0, 1, 3, 13, 58, 139, 193, 253}},
        {0, 50, {0, 1, 7, 29, 129, 227, 249, 255}},       {0, -50, {13, 48, 67, 92, 128, 163, 189, 242}},
        {100, 100, {12, 175, 226, 249, 255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        uint8_t t[256];
        ASSERT_TRUE(BC::brightness_contrast_table(c.brightness, c.contrast, t));
        for (int k = 0; k < 8; ++k) EXPECT_EQ(t[at[k]], c.out[k]) << c.brightness << " " << c.contrast << " at " << at[k];
        EXPECT_EQ(t[0], 0);
        EXPECT_EQ(t[255], 255);
    }
    uint8_t t[256];
    ASSERT_TRUE(BC::brightness_contrast_table(0, 0, t));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(t[i], i) << "0 and 0: the picture unchanged";
    for (auto [b, c] : {std::pair{0.0f, 150.0f}, {-100.5f, 0.0f}, {std::nanf(""), 0.0f}, {0.0f, INFINITY}})
        EXPECT_FALSE(BC::brightness_contrast_table(b, c, t)) << b << " " << c;
    // The block: two big-endian floats.
    uint8_t block[8];
    BC::pack(BC::Settings{50.0f, -25.0f}, block);
    EXPECT_EQ(Bytes(block, block + 8), (Bytes{0x42, 0x48, 0x00, 0x00, 0xC1, 0xC8, 0x00, 0x00}));
    EXPECT_FLOAT_EQ(BC::unpack(block).contrast, -25.0f);
}

TEST(LensTables, TheEqualizeCurvePutsMidGreyAtItsGammaPointAndRefusesPointsOutsideTheBytes) {
    const struct {
        int16_t black, white;
        int32_t gamma;
        std::vector<std::pair<int, int>> at; // input, output
    } cases[] = {
        {0, 255, 0x8000, {{0, 0}, {64, 65}, {127, 128}, {192, 192}, {255, 255}}},
        {16, 240, 0x4000, {{16, 0}, {72, 128}, {128, 180}, {239, 254}, {240, 255}}},
        {100, 101, 0x8000, {{100, 0}, {101, 255}}},              // exponent 1, nothing between
        {100, 100, 0x8000, {{99, 0}, {100, 255}}},               // a hard threshold
        {200, 50, 0x8000, {{0, 0}, {49, 0}, {50, 255}, {200, 255}}}, // the white fill wins
        {0, 255, -70000, {{0, 0}, {1, 128}, {254, 255}}},        // gamma held to 0: mid-grey at b + 1
    };
    for (const auto& c : cases) {
        uint8_t t[256];
        ASSERT_TRUE(equalize_packed_table(c.black, c.white, c.gamma, t));
        for (const auto& [in, out] : c.at) EXPECT_EQ(t[in], out) << c.black << " " << c.white << " at " << in;
        // The general form with a scale of 256 is the stored form.
        uint8_t general[256];
        const int g = scale_float_to_byte(float(std::max(c.gamma, 0)) / 65536.0f);
        ASSERT_TRUE(equalize_integer_table(c.black, c.white, int16_t(g), 256, general));
        EXPECT_EQ(Bytes(t, t + 256), Bytes(general, general + 256)) << c.black << " " << c.white;
    }
    uint8_t t[256] = {};
    for (auto [b, w] : {std::pair{-1, 255}, {0, 256}, {300, 0}, {0, -32768}})
        EXPECT_FALSE(equalize_packed_table(int16_t(b), int16_t(w), 0x8000, t)) << b << " " << w;
    for (int16_t scale : {int16_t(1), int16_t(0), int16_t(-5)})
        EXPECT_FALSE(equalize_integer_table(0, 255, 1, scale, t)) << "scale " << scale;
    EXPECT_FALSE(equalize_integer_table(0, 999, 1, 256, t));
    // The dialog's fractions: black above white is held to white.
    equalize_float_table(0.6f, 0.4f, 0.5f, t);
    EXPECT_EQ(t[101], 0);
    EXPECT_EQ(t[102], 255);
    // Every written word has 0 in its top byte, whatever came in there.
    uint32_t row[3] = {0xFF102030u, 0x00102030u, 0x7FFFFFFFu};
    ASSERT_TRUE(Posterize::posterize_table(2, t));
    tone_map_row(t, row, 3);
    EXPECT_EQ(row[0], 0x00000000u);
    EXPECT_EQ(row[1], 0x00000000u);
    EXPECT_EQ(row[2], 0x00FFFFFFu);
}

// The posterize dialog as a window would run it: each opening is kept, and
// the first preview can be asked for.
struct PosterizeDialog final : PH::IPosterizeLayerDialog {
    void show(const XqzPosterizeDialogRequest& request) override {
        requests.push_back(request);
        if (preview_at_open > 0) request.calls->preview(request.layer, int16_t(preview_at_open));
    }
    std::vector<XqzPosterizeDialogRequest> requests;
    int preview_at_open = 0;
};

// The equalize dialog: what it was shown, an edit of the block, the answer.
struct EqualizeDialog final : PH::IEqualizeLayerDialog {
    int32_t show(void*, char** settings, bool is_new) override {
        shown.push_back(Bytes(settings[0], settings[0] + 16));
        news.push_back(is_new);
        if (edit) edit(reinterpret_cast<uint8_t*>(*settings));
        return answer;
    }
    std::vector<Bytes> shown;
    std::vector<bool> news;
    std::function<void(uint8_t*)> edit;
    int32_t answer = kXqzNoError;
};

class LensLayers : public LayersTest {
protected:
    void SetUp() override {
        LayersTest::SetUp();
        Resources::AlertPresenterSlot::set(&alerts);
        before_posterize = PH::PosterizeLayerDialog::set(&posterize);
        before_equalize = PH::EqualizeLayerDialog::set(&equalize);
        PH::before_install_plugins();
        PH::AI_Integrated_Plugin::AddInternalPlugins();
    }
    void TearDown() override {
        for (Picture::canvas* d : opened) FileIO::dispose_document(d);
        LayersTest::TearDown();
        PH::before_install_plugins();
        PH::EqualizeLayerDialog::set(before_equalize);
        PH::PosterizeLayerDialog::set(before_posterize);
        Resources::AlertPresenterSlot::set(nullptr);
    }
    Picture::cruiser_plugin* Make(const char* identifier, int32_t expected = kXqzNoError) {
        const int index = PH::getMenuIdByIdentifier(identifier);
        EXPECT_GE(index, 0) << identifier;
        const void* before = doc->selected_cruiser;
        EXPECT_EQ(PH::invoke_AIplugin_floater(index), expected);
        if (doc->selected_cruiser == before) return nullptr;
        return dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
    }
    static uint32_t Pixel(const Picture::layer* l, int v, int h) {
        uint32_t word = 0;
        EXPECT_TRUE(tile_store::get_row(l->pixel_db.get(), v, h, 1, &word));
        return word & 0x00FFFFFFu;
    }
    // Paint beneath, then the redraw the program makes after a change.
    void Paint(uint32_t colour) {
        std::vector<uint32_t> row(8, colour);
        for (int v = 10; v < 14; ++v) ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), v, 10, 8, row.data()));
        Rect painted{10, 10, 14, 18};
        Registered<Picture::IDocumentWindows>::get().inval_back(doc, nullptr, &painted);
    }
    static Bytes Block(const Picture::cruiser_plugin* p) {
        if (p->plugin_data == nullptr) return {};
        return Bytes(*p->plugin_data, *p->plugin_data + GetHandleSize(p->plugin_data));
    }
    static void SetBlock(Picture::cruiser_plugin* p, const Bytes& bytes) {
        if (p->plugin_data) DisposeHandle(p->plugin_data);
        p->plugin_data = nullptr;
        if (bytes.empty()) return;
        p->plugin_data = NewHandle(Size(bytes.size()));
        std::memcpy(*p->plugin_data, bytes.data(), bytes.size());
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    int Layers() { return countqueue(&doc->children); }

    orvella_test::RecordingAlertPresenter alerts;
    PosterizeDialog posterize;
    EqualizeDialog equalize;
    PH::IPosterizeLayerDialog* before_posterize = nullptr;
    PH::IEqualizeLayerDialog* before_equalize = nullptr;
    Picture::canvas* doc = Document(32, 32, 0x00C08040u);
    std::vector<Picture::canvas*> opened;
};

// The kinds' expectations: the identifier, the new block, the lens's pixel
// of a colour beneath.
struct Kind {
    const char* identifier;
    Bytes block;
    uint32_t (*shown)(uint32_t);
};
const Kind kKinds[] = {
    {Posterize::kIdentifier, kNewPosterize, [](uint32_t p) { return Posterized(8, p); }},
    {Equalize::kIdentifier, kNewEqualize, [](uint32_t p) { return Equalized(kNewEqualize, p); }},
    {BC::kIdentifier, Bytes(8, 0), [](uint32_t p) { return p & 0x00FFFFFFu; }},
};

// A glass distortion block: the new one with `change` made.
Bytes GlassBlock(void (*change)(Glass::Settings&) = nullptr) {
    Glass::Settings s;
    if (change != nullptr) change(s);
    Bytes b(Glass::kSettingsSize);
    Glass::pack(s, b.data());
    return b;
}

TEST_F(LensLayers, EachKindMakesALensThatShowsAndFollowsThePaintBeneathIt) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.identifier);
        doc = Document(32, 32, 0x00C08040u);
        const int steps = Steps();
        Picture::cruiser_plugin* lens = Make(kind.identifier);
        ASSERT_NE(lens, nullptr);
        EXPECT_EQ(lens->plugin_flags, uint32_t(kXqzFloaterLens));
        EXPECT_EQ(lens->height, 32);
        EXPECT_EQ(Block(lens), kind.block) << "stored big-endian";
        EXPECT_EQ(Steps(), steps + 1) << "the making is one step";
        EXPECT_EQ(Pixel(lens, 3, 3), kind.shown(0x00C08040u));
        Paint(0x00204080u);
        EXPECT_EQ(Pixel(lens, 11, 12), kind.shown(0x00204080u));
        EXPECT_EQ(Pixel(lens, 3, 3), kind.shown(0x00C08040u));
        EXPECT_EQ(Block(lens), kind.block) << "a render leaves the block's bytes";
        Paint(0x00C08040u);
        // Asked about an area, a lens answers the part of it the layer covers.
        const struct {
            XqzRect asked, answer;
        } areas[] = {{{40, 40, 50, 50}, {0, 0, 0, 0}}, {{-5, -5, 100, 100}, {0, 0, 32, 32}},
                     {{10, 12, 11, 20}, {10, 12, 11, 20}}, {{30, -4, 36, 2}, {30, 0, 32, 2}}};
        for (const auto& a : areas) {
            XqzRect answer{-1, -1, -1, -1};
            XqzFloaterUpdateMessage m{};
            m.header.basic = PH::basic_suite();
            m.layer = lens;
            m.changed = &a.asked;
            m.result = &answer;
            ASSERT_EQ(PH::kind_record_of(lens)->module->entry(kXqzFloaterUpdateRectSelector, &m), kXqzNoError);
            EXPECT_EQ(std::vector<int>({answer.top, answer.left, answer.bottom, answer.right}),
                      std::vector<int>({a.answer.top, a.answer.left, a.answer.bottom, a.answer.right}));
        }
        // An unpack request (a brush variant's) changes nothing.
        XqzFloaterMessage unpack{};
        unpack.header.basic = PH::basic_suite();
        unpack.layer = lens;
        EXPECT_EQ(PH::kind_record_of(lens)->module->entry("Plugin Floater Unpack", &unpack), kXqzNoError);
        EXPECT_EQ(Block(lens), kind.block);
    }
    EXPECT_TRUE(alerts.shown.empty());
}

// A stored block that cannot be rendered (a count or a point out of range,
// another size, none) leaves the layer's last pixels and gives one alert.
TEST_F(LensLayers, ABlockThatCannotRenderKeepsTheLastPixelsWithOneAlert) {
    Bytes black300 = kNewEqualize, white_below = kNewEqualize;
    black300[0] = 0x01, black300[1] = 0x2C;
    white_below[2] = 0xFF, white_below[3] = 0xFF;
    const struct {
        const char* identifier;
        Bytes block;
    } cases[] = {{Posterize::kIdentifier, {0x00, 0x01}},       {Posterize::kIdentifier, {0x01, 0x01}},
                 {Posterize::kIdentifier, {0x80, 0x00}},       {Posterize::kIdentifier, {0x08, 0x00}},
                 {Posterize::kIdentifier, {0x00, 0x08, 0x00}}, {Posterize::kIdentifier, {}},
                 {Equalize::kIdentifier, black300},            {Equalize::kIdentifier, white_below},
                 {Equalize::kIdentifier, Bytes(15, 0)},        {Equalize::kIdentifier, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.identifier) + " block of " + std::to_string(c.block.size()));
        doc = Document(32, 32, 0x00C08040u);
        Picture::cruiser_plugin* lens = Make(c.identifier);
        ASSERT_NE(lens, nullptr);
        const uint32_t shown = Pixel(lens, 11, 12);
        SetBlock(lens, c.block);
        const size_t told = alerts.shown.size();
        Paint(0x00204080u);
        EXPECT_EQ(Pixel(lens, 11, 12), shown) << "the last pixels stay";
        EXPECT_EQ(alerts.shown.size(), told + 1) << "one alert";
        EXPECT_EQ(Block(lens), c.block);
        Paint(0x00C08040u);
    }
}

// The posterize dialog opens on the stored count, previews its own count
// (also while paint beneath changes), and OK stores the count big-endian;
// after OK on an existing layer, undo brings back the old block byte for
// byte and the pixels of its count.
TEST_F(LensLayers, ThePosterizeDialogPreviewsItsCountAndOkStoresItBigEndianWithUndo) {
    posterize.preview_at_open = 4;
    const int steps = Steps();
    Picture::cruiser_plugin* lens = Make(Posterize::kIdentifier);
    ASSERT_NE(lens, nullptr);
    ASSERT_EQ(posterize.requests.size(), 1u);
    const XqzPosterizeDialogRequest made = posterize.requests[0];
    EXPECT_EQ(made.layer, lens);
    EXPECT_EQ(made.levels, 8);
    EXPECT_EQ(made.is_new, 1);
    EXPECT_NE(made.checkpoint, nullptr);
    EXPECT_EQ(Pixel(lens, 3, 3), Posterized(4, 0x00C08040u)) << "the first preview";
    Paint(0x00204080u);
    EXPECT_EQ(Pixel(lens, 11, 12), Posterized(4, 0x00204080u)) << "the dialog's count while it is open";
    EXPECT_EQ(Block(lens), kNewPosterize) << "the stored block is not touched";
    // Counts the layer cannot keep are refused and change nothing.
    for (float bad : {1.9f, 257.0f, -3.0f}) EXPECT_EQ(made.calls->ok(lens, bad, 1), kXqzBadParameter) << bad;
    EXPECT_EQ(Block(lens), kNewPosterize);
    ASSERT_EQ(made.calls->ok(lens, 4.7f, 1), kXqzNoError);
    EXPECT_EQ(Block(lens), (Bytes{0x00, 0x04}));
    EXPECT_EQ(Steps(), steps + 1) << "the new layer's settings are part of its making";

    posterize.preview_at_open = 0;
    PH::pf_options(lens);
    ASSERT_EQ(posterize.requests.size(), 2u);
    const XqzPosterizeDialogRequest options = posterize.requests[1];
    EXPECT_EQ(options.levels, 4);
    EXPECT_EQ(options.is_new, 0);
    EXPECT_EQ(options.checkpoint, nullptr);
    options.calls->preview(lens, 16);
    ASSERT_EQ(options.calls->ok(lens, 16.0f, 0), kXqzNoError);
    EXPECT_EQ(Block(lens), (Bytes{0x00, 0x10}));
    EXPECT_EQ(Pixel(lens, 11, 12), Posterized(16, 0x00204080u));
    EXPECT_EQ(Steps(), steps + 2) << "a change of an existing layer is a step";
    Picture::undo(false);
    EXPECT_EQ(Block(lens), (Bytes{0x00, 0x04})) << "the old block, big-endian";
    EXPECT_EQ(Pixel(lens, 11, 12), Posterized(4, 0x00204080u));
    Paint(0x00102030u);
    EXPECT_EQ(Pixel(lens, 11, 12), Posterized(4, 0x00102030u)) << "renders read the old block's count";
    // Cancel ends the preview: renders show the stored count again.
    PH::pf_options(lens);
    posterize.requests.back().calls->preview(lens, 2);
    posterize.requests.back().calls->cancel(lens);
    Paint(0x00204080u);
    EXPECT_EQ(Pixel(lens, 11, 12), Posterized(4, 0x00204080u));
    EXPECT_EQ(Block(lens), (Bytes{0x00, 0x04}));
    EXPECT_TRUE(alerts.shown.empty());
}

// The equalize dialog works on a copy of the stored block: OK stores the
// copy (a step of its own for an existing layer, undone byte for byte),
// Cancel leaves the block and adds no step, and a cancelled new layer is
// taken away. A render while the dialog is open shows the dialog's copy.
TEST_F(LensLayers, TheEqualizeDialogWorksOnACopyOfTheBlock) {
    const int steps = Steps(), layers = Layers();
    Picture::cruiser_plugin* lens = nullptr;
    equalize.edit = [&](uint8_t* block) {
        lens = dynamic_cast<Picture::cruiser_plugin*>(doc->selected_cruiser);
        ASSERT_NE(lens, nullptr);
        Paint(0x00204080u);
        EXPECT_EQ(Pixel(lens, 11, 12), Equalized(kNewEqualize, 0x00204080u)) << "the copy, as the dialog shows it";
        EXPECT_EQ(Block(lens), kNewEqualize);
        const uint8_t chosen[8] = {0x00, 0x0A, 0x00, 0xC8, 0x00, 0x01, 0x00, 0x00};
        std::memcpy(block, chosen, 8);
    };
    ASSERT_EQ(Make(Equalize::kIdentifier), lens);
    ASSERT_NE(lens, nullptr);
    ASSERT_EQ(equalize.shown.size(), 1u);
    EXPECT_EQ(equalize.shown[0], kNewEqualize);
    EXPECT_TRUE(equalize.news[0]);
    const Bytes chosen{0x00, 0x0A, 0x00, 0xC8, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x64, 0x00, 0x00};
    EXPECT_EQ(Block(lens), chosen);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Pixel(lens, 11, 12), Equalized(chosen, 0x00204080u)) << "rendered with what was chosen";

    // Cancel in the options: the same block, no step.
    equalize.edit = [](uint8_t* block) { block[1] = 0x33; };
    equalize.answer = kXqzUserCancelled;
    PH::pf_options(lens);
    EXPECT_FALSE(equalize.news.back());
    EXPECT_EQ(equalize.shown.back(), chosen) << "the copy holds the stored values";
    EXPECT_EQ(Block(lens), chosen);
    EXPECT_EQ(Steps(), steps + 1);
    // OK in the options: a step, undone to the block before.
    equalize.answer = kXqzNoError;
    PH::pf_options(lens);
    Bytes changed = chosen;
    changed[1] = 0x33;
    EXPECT_EQ(Block(lens), changed);
    EXPECT_EQ(Steps(), steps + 2);
    Picture::undo(false);
    EXPECT_EQ(Block(lens), chosen);

    // A new layer whose dialog is cancelled is taken away.
    equalize.edit = nullptr;
    equalize.answer = kXqzUserCancelled;
    EXPECT_EQ(Make(Equalize::kIdentifier, kXqzUserCancelled), nullptr);
    EXPECT_EQ(Layers(), layers + 1);
    EXPECT_TRUE(alerts.shown.empty());
}

// A document with one layer of each kind saves each block big-endian and
// opens again with the same bytes, rendering as before.
TEST_F(LensLayers, ADocumentWithOneLayerOfEachKindSavesAndOpensItsBlocksByteForByte) {
    PH::register_plugin_layer_save();
    posterize.preview_at_open = 0;
    Picture::cruiser_plugin* p = Make(Posterize::kIdentifier);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(posterize.requests.back().calls->ok(p, 37.0f, 1), kXqzNoError);
    equalize.edit = [](uint8_t* block) { Equalize::pack(Equalize::Settings{12, 230, 0x3000, 0, 100, 100}, block); };
    Picture::cruiser_plugin* e = Make(Equalize::kIdentifier);
    ASSERT_NE(e, nullptr);
    // The brightness and contrast dialog answers OK with 50 and -25.
    struct ChosenValues final : PH::ILensLayerDialogs {
        int32_t show(const char*, void*, char** settings, bool) override {
            BC::pack(BC::Settings{50.0f, -25.0f}, reinterpret_cast<uint8_t*>(*settings));
            return kXqzNoError;
        }
    } chosen;
    PH::ILensLayerDialogs* before_dialogs = PH::LensLayerDialogs::set(&chosen);
    Picture::cruiser_plugin* b = Make(BC::kIdentifier);
    PH::LensLayerDialogs::set(before_dialogs);
    ASSERT_NE(b, nullptr);
    const Bytes bb = Block(b);
    EXPECT_EQ(bb, (Bytes{0x42, 0x48, 0x00, 0x00, 0xC1, 0xC8, 0x00, 0x00}));
    // A glass distortion lens over the canvas (none current), given chosen settings.
    Registered<Picture::ILayersModel>::get().set_floating_picture(doc, nullptr, true, false);
    Picture::cruiser_plugin* g = Make(Glass::kIdentifier);
    ASSERT_NE(g, nullptr);
    SetBlock(g, GlassBlock([](Glass::Settings& s) {
        s.from_layer = 0, s.amount = 3.0f, s.samples = 7, s.softness = 0x28000, s.using_source = 3, s.inverted = 1;
    }));
    const Bytes gb = Block(g);
    EXPECT_EQ(Bytes(gb.begin(), gb.begin() + 12), (Bytes{0, 0, 0, 0, 0x40, 0x40, 0, 0, 0, 7, 0, 0}));
    const Bytes pb = Block(p), eb = Block(e);
    EXPECT_EQ(pb, (Bytes{0x00, 0x25}));
    EXPECT_EQ(Bytes(eb.begin(), eb.begin() + 8), (Bytes{0x00, 0x0C, 0x00, 0xE6, 0x00, 0x00, 0x30, 0x00}));
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    std::string error;
    ASSERT_TRUE(FileIO::write_RIFF(out, doc, FileIO::RiffWriteOptions{}, error)) << error;
    const std::string bytes = out.str();
    EXPECT_NE(bytes.find(std::string(reinterpret_cast<const char*>(eb.data()), eb.size())), std::string::npos);
    std::stringstream in(bytes, std::ios::in | std::ios::binary);
    FileIO::RiffReadResult r = FileIO::open_RIFF(in, long(bytes.size()), TKvoStringUTF8(), {});
    opened.push_back(r.document);
    ASSERT_NE(r.document, nullptr) << r.error;
    EXPECT_TRUE(r.warnings.empty());
    std::vector<Picture::cruiser_plugin*> read;
    for (Utility::queue* q = r.document->children.next; q != &r.document->children; q = q->next)
        if (auto* l = dynamic_cast<Picture::cruiser_plugin*>(Picture::cruiser::FromLink(q))) read.push_back(l);
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(Block(read[0]), pb);
    EXPECT_EQ(Block(read[1]), eb);
    EXPECT_EQ(Block(read[2]), bb);
    EXPECT_EQ(Block(read[3]), gb);
    EXPECT_EQ(Pixel(read[2], 5, 5), Pixel(b, 5, 5));
    EXPECT_EQ(PH::kind_record_of(read[0]), PH::kind_record_of(p));
    EXPECT_EQ(PH::kind_record_of(read[1]), PH::kind_record_of(e));
    EXPECT_EQ(Pixel(read[1], 5, 5), Pixel(e, 5, 5));
    std::stringstream again(std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(FileIO::write_RIFF(again, r.document, FileIO::RiffWriteOptions{}, error)) << error;
    EXPECT_EQ(again.str(), bytes) << "saved again, the same bytes";
}

// The settings checks documents and scripts go through: each kind's new
// block is usable, and blocks of another size or out of range are not.
TEST(LensSettingsKinds, EachKindChecksSizeAndRangeBeforeAnyRender) {
    const struct {
        const char* identifier;
        Bytes block;
        bool usable;
    } cases[] = {{Posterize::kIdentifier, kNewPosterize, true},  {Posterize::kIdentifier, {0x01, 0x00}, true},
                 {Posterize::kIdentifier, {0x01, 0x01}, false},  {Posterize::kIdentifier, {0x00}, false},
                 {Equalize::kIdentifier, kNewEqualize, true},    {Equalize::kIdentifier, Bytes(16, 0), true},
                 {Equalize::kIdentifier, Bytes(16, 0xFF), false}, {Equalize::kIdentifier, Bytes(17, 0), false},
                 {BC::kIdentifier, Bytes(8, 0), true},
                 {BC::kIdentifier, {0x42, 0xC8, 0, 0, 0xC2, 0xC8, 0, 0}, true},   // 100 and -100
                 {BC::kIdentifier, {0x43, 0x16, 0, 0, 0, 0, 0, 0}, false},       // 150
                 {BC::kIdentifier, {0x7F, 0xC0, 0, 0, 0, 0, 0, 0}, false},       // not a number
                 {BC::kIdentifier, {0, 0, 0x48, 0x42, 0, 0, 0, 0}, true},        // machine order reads as tiny
                 {BC::kIdentifier, Bytes(7, 0), false},
                 {Glass::kIdentifier, GlassBlock(), true},
                 {Glass::kIdentifier, GlassBlock([](Glass::Settings& s) { s.amount = 99.0f; }), false},
                 {Glass::kIdentifier, GlassBlock([](Glass::Settings& s) { s.samples = 512; }), false},
                 {Glass::kIdentifier, GlassBlock([](Glass::Settings& s) { s.softness = -65536; }), false},
                 {Glass::kIdentifier, GlassBlock([](Glass::Settings& s) { s.using_source = 7; }), false},
                 {Glass::kIdentifier, Bytes(31, 0), false}};
    for (const auto& c : cases) {
        const Plugins::Builtin::LensSettingsKind* kind = nullptr;
        for (const auto& k : Plugins::Builtin::lens_settings_kinds())
            if (std::string(k.identifier) == c.identifier) kind = &k;
        ASSERT_NE(kind, nullptr) << c.identifier;
        EXPECT_EQ(Plugins::Builtin::lens_settings_usable(*kind, c.block.data(), c.block.size()), c.usable)
            << c.identifier << " " << c.block.size();
    }
}

// The lens's pixels over colour noise are the same bit for bit at any
// thread count.
TEST_F(LensLayers, ThePixelsAreTheSameAtAnyThreadCount) {
    doc = Document(64, 96);
    std::vector<uint32_t> row(96);
    uint32_t seed = 7;
    for (int v = 0; v < 64; ++v) {
        for (uint32_t& p : row) p = (seed = seed * 1664525u + 1013904223u) >> 8;
        ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), v, 0, 96, row.data()));
    }
    const int threads_before = omp_get_max_threads();
    const Kind glass{Glass::kIdentifier, {}, nullptr};
    for (const Kind* each : {&kKinds[0], &kKinds[1], &kKinds[2], &glass}) {
        const Kind& kind = *each;
        Picture::cruiser_plugin* lens = Make(kind.identifier);
        ASSERT_NE(lens, nullptr);
        // Glass bends the noise along its own luminance, smoothed.
        if (&kind == &glass)
            SetBlock(lens, GlassBlock([](Glass::Settings& s) { s.using_source = 3, s.softness = 2 * 65536; }));
        std::vector<uint32_t> first;
        for (int threads : {1, 3, 8}) {
            omp_set_num_threads(threads);
            Registered<Picture::IDocumentWindows>::get().inval_back(doc, nullptr, nullptr);
            std::vector<uint32_t> pixels(size_t(64) * 96);
            for (int v = 0; v < 64; ++v)
                ASSERT_TRUE(tile_store::get_row(lens->pixel_db.get(), v, 0, 96, pixels.data() + size_t(v) * 96));
            if (first.empty()) first = pixels;
            EXPECT_EQ(pixels, first) << kind.identifier << " at " << threads << " threads";
        }
        Registered<Picture::ILayersModel>::get().set_floating_picture(doc, nullptr, true, false);
    }
    omp_set_num_threads(threads_before);
}

// Every pixel of a glass lens may show what lies anywhere beneath it: any
// change beneath, even one wholly outside, asks for the whole layer.
TEST_F(LensLayers, AGlassLensAsksForItsWholeLayerWhateverChangedBeneath) {
    Picture::cruiser_plugin* lens = Make(Glass::kIdentifier);
    ASSERT_NE(lens, nullptr);
    for (const XqzRect& asked : {XqzRect{40, 40, 50, 50}, XqzRect{3, 4, 5, 6}, XqzRect{-9, -9, -1, -1}}) {
        XqzRect answer{-1, -1, -1, -1};
        XqzFloaterUpdateMessage m{};
        m.header.basic = PH::basic_suite();
        m.layer = lens;
        m.changed = &asked;
        m.result = &answer;
        ASSERT_EQ(PH::kind_record_of(lens)->module->entry(kXqzFloaterUpdateRectSelector, &m), kXqzNoError);
        EXPECT_EQ(std::vector<int>({answer.top, answer.left, answer.bottom, answer.right}),
                  std::vector<int>({0, 0, 32, 32}));
    }
}

// Writes the seeds of the lens settings fuzz target: the save objects of a
// document written with one layer of each kind, and with blocks that cannot
// render. Run by hand with ORVELLA_LENS_SEEDS naming fuzz/corpus/lens_settings.
TEST_F(LensLayers, DISABLED_WriteFuzzSeeds) {
    const char* folder = std::getenv("ORVELLA_LENS_SEEDS");
    ASSERT_NE(folder, nullptr);
    PH::register_plugin_layer_save();
    Bytes black300 = kNewEqualize;
    black300[0] = 0x01, black300[1] = 0x2C;
    const struct {
        const char* name;
        const char* identifier;
        Bytes block;
    } seeds[] = {{"posterize_new", Posterize::kIdentifier, kNewPosterize},
                 {"posterize_one_level", Posterize::kIdentifier, {0x00, 0x01}},
                 {"posterize_machine_order", Posterize::kIdentifier, {0x08, 0x00}},
                 {"equalize_new", Equalize::kIdentifier, kNewEqualize},
                 {"equalize_black_300", Equalize::kIdentifier, black300},
                 {"equalize_short", Equalize::kIdentifier, Bytes(15, 0)},
                 {"brightness_contrast_chosen", BC::kIdentifier, {0x42, 0x48, 0, 0, 0xC1, 0xC8, 0, 0}},
                 {"brightness_contrast_150", BC::kIdentifier, {0x43, 0x16, 0, 0, 0, 0, 0, 0}},
                 {"brightness_contrast_short", BC::kIdentifier, Bytes(7, 0)},
                 {"glass_new", Glass::kIdentifier, GlassBlock()},
                 {"glass_softened_image", Glass::kIdentifier,
                  GlassBlock([](Glass::Settings& s) { s.using_source = 3, s.softness = 0x30000, s.samples = 5; })},
                 {"glass_amount_99", Glass::kIdentifier, GlassBlock([](Glass::Settings& s) { s.amount = 99.0f; })},
                 {"glass_short", Glass::kIdentifier, Bytes(31, 0)}};
    for (const auto& seed : seeds) {
        doc = Document(8, 8);
        Picture::cruiser_plugin* lens = Make(seed.identifier);
        ASSERT_NE(lens, nullptr);
        SetBlock(lens, seed.block);
        std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
        std::string error;
        ASSERT_TRUE(FileIO::write_RIFF(out, doc, FileIO::RiffWriteOptions{}, error)) << error;
        const std::string bytes = out.str();
        // The object starts two bytes before its kind; its pack size (file
        // order, big-endian) at 46 says how long it is.
        const std::string kind = std::string(1, char(std::strlen(seed.identifier))) + seed.identifier;
        const size_t at = bytes.find(kind);
        ASSERT_NE(at, std::string::npos);
        const auto* object = reinterpret_cast<const uint8_t*>(bytes.data()) + at - 2;
        const size_t length = FileIO::kPluginSaveBytes + size_t(Plugins::Builtin::be32(object + FileIO::kPluginPackSizeAt));
        std::ofstream(std::string(folder) + "/" + seed.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(object), std::streamsize(length));
    }
}

} // namespace lens_layers_test
