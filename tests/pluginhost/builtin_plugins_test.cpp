// The built-in plug-ins: the shell's selector dispatch and its globals
// record across unload and reload, their start through the registry with the
// interface version they declare, the C views of the engine's span and
// brush-state records, and the hue, glow and overlay brushes' colour rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "brush/engine/aa_pen.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_state.h"
#include "brush/engine/brush_suite.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brush/engine/store_procs.h"
#include "plugins/builtin/brightness_contrast_layer.h"
#include "plugins/builtin/edge_layer.h"
#include "plugins/builtin/edge_settings.h"
#include "plugins/builtin/equalize_layer.h"
#include "plugins/builtin/glass_layer.h"
#include "plugins/builtin/glow_brush.h"
#include "plugins/builtin/glow_kernels.h"
#include "plugins/builtin/glow_print.h"
#include "plugins/builtin/hue_brush.h"
#include "plugins/builtin/hue_kernels.h"
#include "plugins/builtin/kaleidoscope_layer.h"
#include "plugins/builtin/liquid_brush.h"
#include "plugins/builtin/liquid_lens_layer.h"
#include "plugins/builtin/metaball_layer.h"
#include "plugins/builtin/plugin_shell.h"
#include "plugins/builtin/posterize_layer.h"
#include "plugins/builtin/relief_brush.h"
#include "plugins/builtin/relief_filters.h"
#include "plugins/builtin/relief_kernels.h"
#include "plugins/builtin/relief_store.h"
#include "plugins/builtin/suite_calls.h"
#include "plugins/builtin/transp_brush.h"
#include "plugins/builtin/transp_kernels.h"
#include "plugins/host/brush_suite_host.h"
#include "plugins/host/orvella_plugin_art.h"
#include "plugins/host/orvella_plugin_edges.h"
#include "plugins/host/orvella_plugin_layers.h"
#include "plugins/host/orvella_plugin_metaball.h"
#include "plugins/host/plugin_registry.h"
#include "plugins/host/suite_table.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;

namespace builtin_plugins_test {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::Plugins::Builtin;

// A host of fake suites: which suites were acquired and released, the
// brushes registered, the procedure installed, and what to refuse.
struct FakeHost {
    std::vector<std::string> acquired;
    int released = 0;
    std::string refuse;
    int32_t release_result = kXqzNoError;
    std::vector<std::pair<uintptr_t, std::string>> brushes;
    std::vector<uint32_t> flags;
    XqzVectorProc installed = nullptr;
    int32_t installed_kind = 0;
    alignas(16) unsigned char block[sizeof(BrushGlobals)] = {};
    bool block_given = false;
};
FakeHost* host = nullptr;

int32_t allocate(int64_t size, void** out) {
    if (size != int64_t(sizeof(BrushGlobals)) || host->block_given) return kXqzOutOfMemory;
    host->block_given = true;
    *out = host->block;
    return kXqzNoError;
}
int32_t add_brush(void* ref, const XqzAddBrushData* data) {
    host->brushes.emplace_back(reinterpret_cast<uintptr_t>(ref),
                               std::string(reinterpret_cast<const char*>(data->identifier + 1), data->identifier[0]));
    host->flags.push_back(data->flags);
    return kXqzNoError;
}
int32_t set_vector(XqzVectorProc proc, int32_t kind) {
    host->installed = proc;
    host->installed_kind = kind;
    return kXqzNoError;
}
XqzBlockSuite block_suite() {
    XqzBlockSuite s{};
    s.AllocateBlock = allocate;
    return s;
}
XqzBrushSuite brush_suite() {
    XqzBrushSuite s{};
    s.add_brush = add_brush;
    s.engine_procs1[1] = reinterpret_cast<XqzUntypedProc>(&set_vector);
    return s;
}
const XqzBlockSuite kBlock = block_suite();
const XqzBrushSuite kBrush = brush_suite();

int32_t acquire(const char* name, int32_t, const void** table) {
    host->acquired.push_back(name);
    if (host->refuse == name) return kXqzNoSuchSuite;
    *table = std::string(name) == kXqzBlockSuite ? static_cast<const void*>(&kBlock) : &kBrush;
    return kXqzNoError;
}
int32_t release(const void*) {
    ++host->released;
    return host->release_result;
}
XqzBasicSuite basic{acquire, release};

class BuiltinShell : public ::testing::Test {
protected:
    void SetUp() override { host = &fake; }
    int32_t send(const char* selector, void* ref = nullptr) {
        message.plugin_ref = ref;
        message.basic = &basic;
        return HueBrush::entry_function()(selector, &message);
    }
    FakeHost fake;
    XqzPluginMessage message{};
};

// Start-up acquires the imports in order, keeps them in the globals record
// and registers the six brushes; the record survives unload and reload, and
// a lock restores the suites from it and installs the brush's procedure.
TEST_F(BuiltinShell, StartsRegistersAndKeepsItsStateAcrossReload) {
    ASSERT_EQ(send(kXqzStartupSelector), kXqzNoError);
    EXPECT_EQ(fake.acquired, (std::vector<std::string>{kXqzBlockSuite, kXqzBrushSuite}));
    ASSERT_EQ(message.globals, static_cast<void*>(fake.block));
    const auto* g = reinterpret_cast<const BrushGlobals*>(fake.block);
    EXPECT_EQ(g->suites[0], &kBlock);
    EXPECT_EQ(g->suites[1], &kBrush);
    ASSERT_EQ(fake.brushes.size(), size_t(HueBrush::kBrushCount));
    for (int i = 0; i < HueBrush::kBrushCount; ++i) {
        EXPECT_EQ(fake.brushes[size_t(i)].first, uintptr_t(i + 1));
        EXPECT_EQ(fake.brushes[size_t(i)].second, HueBrush::kBrushes[i].identifier);
        EXPECT_EQ(fake.flags[size_t(i)], uint32_t(kXqzMethodBrush));
    }
    void* kept = message.globals;
    message.globals = nullptr;
    ASSERT_EQ(send(kXqzUnloadSelector), kXqzNoError);
    EXPECT_EQ(message.globals, kept) << "unload hands the record back";
    ASSERT_EQ(send(kXqzReloadSelector), kXqzNoError);
    // Locks: the number with its top bit set is the same brush; an unknown
    // number installs nothing and answers 0.
    const struct {
        uintptr_t ref;
        XqzVectorProc expected;
    } locks[] = {{3, hue_sat_vector}, {0x80000005u, val_add_vector}, {7, nullptr}, {0, nullptr}};
    for (const auto& lock : locks) {
        fake.installed = nullptr;
        message.globals = kept;
        EXPECT_EQ(send(kXqzLockSelector, reinterpret_cast<void*>(lock.ref)), kXqzNoError);
        EXPECT_EQ(fake.installed, lock.expected) << lock.ref;
        if (lock.expected) EXPECT_EQ(fake.installed_kind, kXqzVectorPenRegular);
        EXPECT_EQ(send(kXqzUnlockSelector, reinterpret_cast<void*>(lock.ref)), kXqzNoError);
    }
    // Selectors are exact: another letter case is not recognised.
    fake.installed = nullptr;
    EXPECT_EQ(send("AI lock Plug-in", reinterpret_cast<void*>(1)), kXqzNoError);
    EXPECT_EQ(fake.installed, nullptr);
    EXPECT_EQ(send(kXqzAboutSelector), kXqzNoError);
    // Shutdown answers 0 even when a release fails, and stops releasing.
    fake.release_result = kXqzCannot;
    EXPECT_EQ(send(kXqzShutdownSelector), kXqzNoError);
    EXPECT_EQ(fake.released, 1);
}

// A refused second import: the first stays acquired, nothing is allocated
// or registered, and the refusal's code comes back.
TEST_F(BuiltinShell, StartUpStopsAtARefusedSuite) {
    fake.refuse = kXqzBrushSuite;
    EXPECT_EQ(send(kXqzStartupSelector), kXqzNoSuchSuite);
    EXPECT_EQ(fake.acquired, (std::vector<std::string>{kXqzBlockSuite, kXqzBrushSuite}));
    EXPECT_FALSE(fake.block_given);
    EXPECT_TRUE(fake.brushes.empty());
    EXPECT_EQ(message.globals, nullptr);
}

TEST(BuiltinShellStrings, PstrcopyCopiesTheLengthByteAndThatMany) {
    for (int length : {0, 5, 255}) {
        unsigned char source[256], destination[257];
        std::memset(destination, 0xEE, sizeof destination);
        source[0] = uint8_t(length);
        for (int i = 1; i <= length; ++i) source[i] = uint8_t(i);
        pstrcopy(source, destination);
        EXPECT_EQ(std::memcmp(source, destination, size_t(length) + 1), 0);
        EXPECT_EQ(destination[length + 1], 0xEE) << "no byte past the string";
    }
}

int32_t version_99() { return 99; }
int32_t no_entry(const char*, void*) { return kXqzNoError; }

// Started through the registry as every built-in is at start-up, the hue
// plug-in registers its six brushes as method brushes; a built-in declaring
// another interface version is refused before its entry is called.
TEST(BuiltinStart, TheRegistryStartsTheBuiltInsAndChecksTheirVersion) {
    Plugins::Host::before_install_plugins();
    {
        Plugin other(no_entry, version_99);
        Plugins::Host::AI_Integrated_Plugin::AddInternalPlugins();
    }
    const Plugins::Host::PluginRegistry& r = Plugins::Host::registry();
    std::vector<std::string> identifiers;
    for (const auto* b : r.plugin_brushes) identifiers.push_back(b->identifier);
    for (int i = 0; i < HueBrush::kBrushCount; ++i)
        EXPECT_EQ(std::count(identifiers.begin(), identifiers.end(), HueBrush::kBrushes[i].identifier), 1);
    for (const auto& brush : GlowBrush::kBrushes)
        EXPECT_EQ(std::count(identifiers.begin(), identifiers.end(), brush.identifier), 1);
    for (const auto& brush : ReliefBrush::kBrushes)
        EXPECT_EQ(std::count(identifiers.begin(), identifiers.end(), brush.identifier), 1);
    for (const auto& brush : TransLayerBrush::kBrushes)
        EXPECT_EQ(std::count(identifiers.begin(), identifiers.end(), brush.identifier), 1);
    for (const auto& brush : LiquidBrush::kBrushes)
        EXPECT_EQ(std::count(identifiers.begin(), identifiers.end(), brush.identifier), 1);
    bool refused = false;
    for (const std::string& p : r.problems) refused |= p.find("declares interface version 99") != std::string::npos;
    EXPECT_TRUE(refused);
    EXPECT_TRUE(Plugins::Host::loaded_plugin_lines().empty()) << "built-ins are not reported";
    // A new start registers them again and keeps no second globals record
    // (the leak check at exit would name it).
    Plugins::Host::before_install_plugins();
    Plugins::Host::AI_Integrated_Plugin::AddInternalPlugins();
    EXPECT_EQ(r.plugin_brushes.size(), size_t(HueBrush::kBrushCount + GlowBrush::kBrushCount + ReliefBrush::kBrushCount +
                                              TransLayerBrush::kBrushCount + LiquidBrush::kBrushCount));
    Plugins::Host::before_install_plugins();
}

// The plug-in header's views of the engine's records put each field where
// the engine keeps it.
TEST(BuiltinRecords, TheCViewsMatchTheEngineRecords) {
    auto at = [](const void* base, const void* field) {
        return static_cast<const char*>(field) - static_cast<const char*>(base);
    };
    Brush::VectorBrushMessage m(Brush::span_target::canvas);
    XqzVectorBrushMessage x{};
    EXPECT_EQ(sizeof(XqzVectorBrushMessage) <= sizeof(Brush::VectorBrushMessage), true);
    EXPECT_EQ(at(&m, &m.flags), at(&x, &x.flags));
    EXPECT_EQ(at(&m, &m.count), at(&x, &x.count));
    EXPECT_EQ(at(&m, &m.dst), at(&x, &x.dst));
    EXPECT_EQ(at(&m, &m.mask), at(&x, &x.coverage));
    EXPECT_EQ(at(&m, &m.grain), at(&x, &x.grain));
    EXPECT_EQ(at(&m, &m.sel), at(&x, &x.under));
    EXPECT_EQ(at(&m, &m.v), at(&x, &x.v));
    Brush::brush_state_record s;
    XqzBrushState y{};
    EXPECT_EQ(at(&s, &s.cur_color), at(&y, &y.cur_color));
    EXPECT_EQ(at(&s, &s.grain), at(&y, &y.grain));
    EXPECT_EQ(at(&s, &s.grain_u16), at(&y, &y.grain_u16));
    EXPECT_EQ(at(&s, &s.opacity_u16), at(&y, &y.opacity_u16));
    EXPECT_EQ(at(&s, &s.opacity), at(&y, &y.opacity));
    EXPECT_EQ(at(&s, &s.mask_table), at(&y, &y.mask_table));
    EXPECT_EQ(at(&s, &s.draw_mode), at(&y, &y.draw_mode));
    EXPECT_EQ(at(&s, &s.transparent_target), at(&y, &y.write_mask));
    EXPECT_EQ(at(&s, &s.sel_row_fetched), at(&y, &y.read_under));
    EXPECT_EQ(at(&s, &s.dab_x), at(&y, &y.dab_x));
    EXPECT_EQ(at(&s, &s.noise), at(&y, &y.noise));
    EXPECT_EQ(at(&s, &s.stroke_seed), at(&y, &y.stroke_seed));
    EXPECT_EQ(at(&s, &s.dab_number), at(&y, &y.dab_number));
    EXPECT_EQ(sizeof(XqzBrushState), sizeof(Brush::brush_state_record));
    Brush::pen_header pen{};
    XqzPenHeader z{};
    EXPECT_EQ(sizeof(z), sizeof(pen));
    EXPECT_EQ(at(&pen, &pen.hot_spot_v), at(&z, &z.hot_spot_v));
    EXPECT_EQ(at(&pen, &pen.hot_spot_h), at(&z, &z.hot_spot_h));
}

int store_calls = 0;
uint32_t seen_dab = 0;
const Brush::stroke_context* seen_bound = nullptr;
// The engine's own type: the engine calls it as its store procedure.
void counting_store(Brush::stroke_context&, Brush::pen_header*, Point, int*, Picture::picture*,
                    Brush::brush_state_record* state) {
    ++store_calls;
    seen_dab = state->dab_number;
    seen_bound = &Brush::suite_stroke();
}

TEST(BuiltinRecords, APlugInStoreRunsBehindTheHostsCountOfStoredDabs) {
    const auto* suite = static_cast<const XqzBrushSuite*>(Plugins::Host::xqzBrushInit());
    ASSERT_NE(suite, nullptr);
    const Brush::store_proc before = engine().stroke.binding.store;
    // The host hands the procedure back as the engine's: through the plain
    // function pointer type, the one cast between function types that says so.
    const auto plugin_store = reinterpret_cast<XqzStoreProc>(reinterpret_cast<void (*)()>(&counting_store));
    EXPECT_EQ(builtin_set_store_proc(suite, plugin_store), kXqzNoError);
    XqzStoreProc installed = nullptr;
    EXPECT_EQ(builtin_get_store_proc(suite, &installed), kXqzNoError);
    EXPECT_EQ(installed, plugin_store);
    ASSERT_NE(engine().stroke.binding.store, nullptr);
    Brush::reset_store_report(engine());
    Brush::brush_state_record state;
    state.dab_number = 7;
    store_calls = 0;
    engine().stroke.binding.store(g_engine_stroke(), nullptr, Point{0, 0}, nullptr, nullptr, &state);
    engine().stroke.binding.store(g_engine_stroke(), nullptr, Point{0, 0}, nullptr, nullptr, &state);
    EXPECT_EQ(store_calls, 2);
    EXPECT_EQ(seen_dab, 7u);
    EXPECT_EQ(engine().report.stored, 2u);
    // A stroke of another engine that stores through the plug-in's store:
    // the plug-in's suite calls work with that stroke, and its engine counts
    // the dab.
    auto other = std::make_unique<Brush::brush_engine>(active_brush());
    Brush::reset_store_report(*other);
    seen_bound = nullptr;
    engine().stroke.binding.store(other->stroke, nullptr, Point{0, 0}, nullptr, nullptr, &state);
    EXPECT_EQ(seen_bound, &other->stroke);
    EXPECT_EQ(other->report.stored, 1u);
    EXPECT_EQ(engine().report.stored, 2u);
    EXPECT_NE(&Brush::suite_stroke(), &other->stroke) << "the binding ends with the store";
    // A null procedure installs none.
    EXPECT_EQ(builtin_set_store_proc(suite, nullptr), kXqzNoError);
    EXPECT_EQ(engine().stroke.binding.store, nullptr);
    engine().stroke.binding.store = before;
}

uint32_t rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

TEST(HueBrushColours, EightBitHueSaturationAndValue) {
    const struct {
        uint32_t pixel;
        int h, s, v;
    } cases[] = {
        {rgb(0, 0, 0), 0, 0, 0},         {rgb(128, 128, 128), 0, 0, 128}, {rgb(255, 0, 0), 0, 255, 255},
        {rgb(0, 255, 0), 85, 255, 255},  {rgb(0, 0, 255), 170, 255, 255}, {rgb(255, 0, 255), 213, 255, 255},
        {rgb(0, 255, 255), 128, 255, 255}, {rgb(200, 100, 100), 0, 127, 200},
    };
    for (const auto& c : cases) {
        const HueBrushHsv hsv = hue_brush_rgb_to_hsv(c.pixel);
        EXPECT_EQ(hsv.h, c.h) << std::hex << c.pixel;
        EXPECT_EQ(hsv.s, c.s) << std::hex << c.pixel;
        EXPECT_EQ(hsv.v, c.v) << std::hex << c.pixel;
    }
    EXPECT_EQ(hue_brush_hsv_to_rgb({0, 255, 255}), rgb(255, 0, 0));
    EXPECT_EQ(hue_brush_hsv_to_rgb({85, 255, 255}), rgb(0, 255, 0));
    EXPECT_EQ(hue_brush_hsv_to_rgb({127, 255, 255}), rgb(0, 255, 252));
    EXPECT_EQ(hue_brush_hsv_to_rgb({7, 0, 90}), rgb(90, 90, 90));
}

// What a span procedure makes of one pixel in a one-pixel span of the draw
// mode; modes 2 and 3 weigh by the top byte of `under`.
uint32_t one_pixel(XqzVectorProc proc, int mode, uint8_t coverage, uint32_t under, uint32_t pixel,
                   XqzBrushState state) {
    XqzVectorBrushMessage span{};
    span.flags = uint16_t(mode);
    span.count = 1;
    span.dst = &pixel;
    span.coverage = &coverage;
    span.under = mode == 1 ? nullptr : &under;
    proc(&span, &state);
    return pixel;
}

uint32_t round_trip(uint32_t pixel) {
    return (pixel & 0xFF000000u) | hue_brush_hsv_to_rgb(hue_brush_rgb_to_hsv(pixel));
}

// One covered pixel through a brush: what it becomes, the top byte kept.
TEST(HueBrushColours, EachBrushMovesItsComponentsByTheWeight) {
    const uint32_t orange = 0x33000000u | rgb(200, 100, 100);
    const struct {
        const char* what;
        XqzVectorProc proc;
        int mode;
        uint8_t coverage;
        uint32_t under;
        int32_t opacity;
        uint16_t opacity_u16, grain_u16;
        uint32_t colour, pixel, expected;
    } cases[] = {
        {"no coverage: untouched", hue_vector, 1, 0, 0, 0x10000, 0xFFFF, 0xFFFF, rgb(0, 0, 255), 0x12345678u,
         0x12345678u},
        {"hue turns the short way, 128 upward", hue_vector, 1, 255, 0, 0x10000, 0xFFFF, 0xFFFF, rgb(0, 255, 255),
         0x44000000u | rgb(255, 0, 0), 0x44000000u | rgb(0, 255, 252)},
        {"grey pixels stay grey", hue_vector, 1, 255, 0, 0x10000, 0xFFFF, 0xFFFF, rgb(0, 0, 255), rgb(90, 90, 90),
         rgb(90, 90, 90)},
        {"value up by 15 at full opacity", val_add_vector, 1, 255, 0, 0x10000, 0xFFFF, 0xFFFF, 0, orange,
         0x33000000u | rgb(214, 107, 107)},
        {"saturation up by the grain", sat_add_vector, 1, 255, 0, 0x10000, 0xFFFF, 0xFFFF, 0, orange,
         0x33000000u | rgb(200, 89, 89)},
        {"opacity byte 128: the round trip only", val_add_vector, 1, 255, 0, 0x8000, 0x8000, 0xFFFF, 0, orange,
         round_trip(orange)},
        {"inside the selection, none selected", hue_vector, 2, 255, 0x00FFFFFFu, 0x10000, 0xFFFF, 0xFFFF,
         rgb(0, 0, 255), orange, round_trip(orange)},
        {"outside the selection, all selected", hue_vector, 3, 255, 0xFF000000u, 0x10000, 0xFFFF, 0xFFFF,
         rgb(0, 0, 255), orange, round_trip(orange)},
        {"another draw mode: untouched", hue_vector, 4, 255, 0, 0x10000, 0xFFFF, 0xFFFF, rgb(0, 0, 255), orange,
         orange},
    };
    for (const auto& c : cases) {
        XqzBrushState state{};
        state.cur_color = c.colour;
        state.opacity = c.opacity;
        state.opacity_u16 = c.opacity_u16;
        state.grain_u16 = c.grain_u16;
        const uint32_t pixel = one_pixel(c.proc, c.mode, c.coverage, c.under, c.pixel, state);
        EXPECT_EQ(pixel, c.expected) << c.what << ": " << std::hex << pixel;
    }
}

// Pixels, coverage and the plane under them for a long span: greys, the six
// hue sectors' edges, the channels' extremes and noise, some pixels
// uncovered, runs wholly covered and runs not.
struct LongSpan {
    std::vector<uint32_t> pixels, under;
    std::vector<uint8_t> coverage;
    LongSpan() {
        for (int r : {0, 1, 127, 128, 254, 255})
            for (int g : {0, 1, 127, 128, 254, 255})
                for (int b : {0, 1, 127, 128, 254, 255}) pixels.push_back(uint32_t((r * 7 + g) & 0xFF) << 24 | rgb(r, g, b));
        uint32_t seed = 2024u;
        while (pixels.size() < 4099) {
            seed = seed * 1664525u + 1013904223u;
            pixels.push_back(seed);
        }
        for (size_t i = 0; i < pixels.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            coverage.push_back(i % 37 == 3 || (i > 3000 && i % 11 == 3) ? 0 : (i % 13 == 5 ? 255 : uint8_t(1 + (seed >> 24) % 255)));
            under.push_back(seed * 2654435761u);
        }
    }
    // Whether `proc` over the whole span in each draw mode paints every pixel
    // as it paints that pixel alone.
    void expectAsOneByOne(XqzVectorProc proc, const XqzBrushState& state, const char* what) const {
        for (int mode = 1; mode <= 3; ++mode) {
            std::vector<uint32_t> span_pixels = pixels;
            XqzVectorBrushMessage span{};
            span.flags = uint16_t(mode);
            span.count = int32_t(span_pixels.size());
            span.dst = span_pixels.data();
            span.coverage = coverage.data();
            span.under = mode == 1 ? nullptr : under.data();
            XqzBrushState copy = state;
            proc(&span, &copy);
            for (size_t i = 0; i < pixels.size(); ++i) {
                const uint32_t alone = one_pixel(proc, mode, coverage[i], under[i], pixels[i], state);
                ASSERT_EQ(span_pixels[i], alone) << what << ", mode " << mode << ", pixel " << i << " " << std::hex
                                                 << pixels[i];
            }
        }
    }
};

// A long span is recoloured pixel for pixel as one-pixel spans are, whatever
// the span's length (several pixels are taken at once, the rest one by one):
// every brush, draw mode and opacity.
TEST(HueBrushColours, ALongSpanIsRecolouredAsItsPixelsAreOneByOne) {
    const LongSpan span;
    const XqzVectorProc procs[] = {hue_vector,     hue_add_vector, hue_sat_vector,
                                   sat_add_vector, val_add_vector, val_add_sat_sub_vector};
    const struct {
        int32_t opacity;
        uint16_t opacity_u16, grain_u16;
        uint32_t colour;
    } settings[] = {{0x10000, 0xFFFF, 0xFFFF, rgb(0, 0, 255)},
                    {40000, 0x0000, 0x4000, rgb(200, 100, 64)},
                    {1, 0x8000, 0x0000, rgb(90, 90, 90)},
                    {0x20000, 0x3F00, 0xC100, rgb(0, 255, 1)}};
    for (const XqzVectorProc proc : procs)
        for (const auto& c : settings) {
            XqzBrushState state{};
            state.cur_color = c.colour;
            state.opacity = c.opacity;
            state.opacity_u16 = c.opacity_u16;
            state.grain_u16 = c.grain_u16;
            span.expectAsOneByOne(proc, state, "hue");
        }
}

// The lit colour: the light's complement taken off, the light added, and
// what a channel cannot hold spilled half (rounded up) into each other one.
TEST(GlowBrushColours, TheLitColourSpillsWhatAChannelCannotTake) {
    const struct {
        const char* what;
        uint32_t pixel, light;
        int32_t opacity;
        uint32_t expected;
    } cases[] = {
        {"white light: white", rgb(10, 20, 30), rgb(255, 255, 255), 0x10000, rgb(255, 255, 255)},
        {"black light: the pixel", rgb(10, 20, 30), 0, 0x10000, rgb(10, 20, 30)},
        {"red spills into green and blue", rgb(200, 200, 200), rgb(255, 0, 0), 0x10000, rgb(255, 173, 173)},
        {"blue floods, the others lowered then lifted", rgb(100, 150, 50), rgb(0, 0, 255), 0x10000,
         rgb(25, 48, 255)},
        {"no opacity: the light added, its overflow spilled", rgb(100, 150, 50), rgb(0, 0, 255), 0,
         rgb(125, 175, 255)},
    };
    for (const auto& c : cases) EXPECT_EQ(glow_lit_colour(c.pixel, c.light, c.opacity), c.expected) << c.what;
    const struct {
        int x, y;
    } overlay[] = {{0, 0}, {64, 32}, {127, 126}, {128, 128}, {192, 224}, {255, 255}};
    for (const auto& c : overlay) EXPECT_EQ(overlay_channel(c.x), c.y) << c.x;
}

// One covered pixel through each procedure: weighed by coverage, opacity and
// draw mode, the top byte kept.
TEST(GlowBrushColours, EachProcedureWeighsTheNewColourByTheMode) {
    const uint32_t pixel = 0x80000000u | rgb(100, 150, 50);
    const struct {
        const char* what;
        XqzVectorProc proc;
        int mode;
        uint8_t coverage;
        uint32_t under, before, expected;
    } cases[] = {
        {"glow, full", glow_vector, 1, 255, 0, pixel, 0x80000000u | rgb(25, 48, 255)},
        {"glow, no coverage", glow_vector, 1, 0, 0, pixel, pixel},
        {"glow inside the selection, none selected", glow_vector, 2, 255, 0x00FFFFFFu, pixel, pixel},
        {"glow outside the selection, all selected", glow_vector, 3, 255, 0xFF000000u, pixel, pixel},
        {"glow, another mode", glow_vector, 5, 255, 0, pixel, pixel},
        {"overlay, full", overlay_vector, 1, 255, 0, 0x80000000u | rgb(192, 64, 128), 0x80000000u | rgb(223, 32, 128)},
        {"overlay, no coverage", overlay_vector, 1, 0, 0, pixel, pixel},
        {"overlay inside the selection, none selected", overlay_vector, 2, 255, 0x00FFFFFFu, pixel, pixel},
    };
    XqzBrushState state{};
    state.cur_color = rgb(0, 0, 255);
    state.opacity = 0x10000;
    state.opacity_16447 = 16447;
    state.opacity_516 = 516;
    for (const auto& c : cases) {
        const uint32_t dst = one_pixel(c.proc, c.mode, c.coverage, c.under, c.before, state);
        EXPECT_EQ(dst, c.expected) << c.what << ": " << std::hex << dst;
    }
}

// Glow paints a long span pixel for pixel as one-pixel spans: lights that
// take a channel to nothing or spill into the others, no opacity, and
// opacities beyond their range.
TEST(GlowBrushColours, ALongSpanIsLitAsItsPixelsAreOneByOne) {
    const LongSpan span;
    const struct {
        uint32_t colour;
        int32_t opacity;
        uint16_t opacity_16447, opacity_516;
    } settings[] = {{rgb(0, 0, 255), 0x10000, 16447, 516},   {rgb(250, 250, 240), 0x10000, 16447, 516},
                    {rgb(255, 255, 255), 0x8000, 8000, 300}, {0, 0x10000, 16447, 516},
                    {rgb(30, 200, 90), 0, 0, 0},             {rgb(120, 60, 250), 0x10000, 40000, 65535}};
    for (const auto& c : settings) {
        XqzBrushState state{};
        state.cur_color = c.colour;
        state.opacity = c.opacity;
        state.opacity_16447 = c.opacity_16447;
        state.opacity_516 = c.opacity_516;
        span.expectAsOneByOne(glow_vector, state, "glow");
    }
}

// Overlay paints a long span pixel for pixel as one-pixel spans: full and
// partial opacity, none, and selection weights too large for the eight-pixel
// loop's lanes.
TEST(GlowBrushColours, ALongOverlaySpanIsPaintedAsItsPixelsAreOneByOne) {
    const LongSpan span;
    const struct {
        int32_t opacity;
        uint16_t opacity_516;
    } settings[] = {{0x10000, 516}, {0x8000, 258}, {0, 0}, {0x10000, 65535}, {0x2345, 1000}};
    for (const auto& c : settings) {
        XqzBrushState state{};
        state.opacity = c.opacity;
        state.opacity_516 = c.opacity_516;
        span.expectAsOneByOne(overlay_vector, state, "overlay");
    }
}

// The grain noise step: the grain's deviation from mid-grey times the
// coverage and the opacity, the draw's low bits dithering both shifts.
TEST(AddGrainNoise, TheStepFollowsTheGrainScaledByCoverageAndOpacity) {
    const uint32_t centred = (0x8000u << 12) | 256u; // both dithers add nothing
    const struct {
        const char* what;
        int32_t coverage, grain;
        uint32_t draw;
        int32_t opacity, expected;
    } cases[] = {
        {"light grain, full", 255, 228, centred, 0x10000, 99},
        {"light grain, half opacity", 255, 228, centred, 0x8000, 49},
        {"dark grain, full", 255, 28, centred, 0x10000, -100},
        {"light grain, half coverage", 128, 228, centred, 0x10000, 50},
        {"mid grain, lowest dither", 255, 128, 0u, 0x10000, -2},
        {"mid grain: no step", 255, 128, centred, 0x10000, 0},
        {"no opacity, lowest dither: one level lost", 255, 228, 0u, 0, -1},
        {"no opacity, highest dither", 255, 228, (0xFFFFu << 12) | 511u, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grain_noise_step(c.coverage, c.grain, c.draw, c.opacity), c.expected) << c.what;
}

// A span through the add-grain procedure, with its grain and coverage.
struct GrainSpan {
    std::vector<uint32_t> dst;
    std::vector<uint8_t> coverage, grain;
    std::vector<uint32_t> under;
    int32_t stroke_seed = 12345;
    uint32_t dab = 1;
    void paint(int mode, int first, int count, int32_t opacity) {
        XqzVectorBrushMessage span{};
        span.flags = uint16_t(mode);
        span.count = count;
        span.dst = dst.data() + first;
        span.coverage = coverage.data() + first;
        span.grain = grain.data() + first;
        span.under = under.empty() ? nullptr : under.data() + first;
        span.h = 40 + first;
        span.v = 7;
        XqzBrushState state{};
        state.opacity = opacity;
        state.stroke_seed = stroke_seed;
        state.dab_number = dab;
        grain_noise_vector(&span, &state);
    }
};

GrainSpan grain_row() {
    GrainSpan s;
    for (int i = 0; i < 16; ++i) {
        s.dst.push_back(0x80000000u | rgb(100 + i, 120, 250));
        s.coverage.push_back(uint8_t(i == 3 ? 0 : 255 - 8 * i));
        s.grain.push_back(uint8_t(128 + 9 * (i % 5)));
    }
    return s;
}

// The draws come from the stroke's seed, the dab and each pixel alone: a
// span cut in two, as two workers would paint it, gives the same pixels; a
// pixel with no coverage is untouched, the top byte is kept and the channels
// are clamped.
TEST(AddGrainNoise, EachPixelsDrawDependsOnTheStrokeTheDabAndThePixelOnly) {
    GrainSpan whole = grain_row(), halves = grain_row();
    const std::vector<uint32_t> before = whole.dst;
    whole.paint(1, 0, 16, 0x10000);
    halves.paint(1, 9, 7, 0x10000);
    halves.paint(1, 0, 9, 0x10000);
    EXPECT_EQ(whole.dst, halves.dst);
    EXPECT_NE(whole.dst, before);
    EXPECT_EQ(whole.dst[3], before[3]) << "no coverage";
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(whole.dst[i] >> 24, 0x80u) << i;
        // Grain at or above mid-grey: only the dither lowers, by two at most.
        EXPECT_LE((before[i] >> 8 & 0xFF) - 2, whole.dst[i] >> 8 & 0xFF) << i;
    }
    EXPECT_EQ(whole.dst[4] & 0xFF, 255u) << "blue clamped";
    GrainSpan other = grain_row(), next_dab = grain_row();
    other.stroke_seed = 54321;
    other.paint(1, 0, 16, 0x10000);
    EXPECT_NE(other.dst, whole.dst) << "another stroke dithers otherwise";
    next_dab.dab = 2;
    next_dab.paint(1, 0, 16, 0x10000);
    EXPECT_NE(next_dab.dst, whole.dst) << "so does the next dab";
}

// The draw modes: inside or outside the selection weighs the step by the
// under pixel's top byte, and any other mode leaves the span alone.
TEST(AddGrainNoise, TheDrawModeWeighsTheStepByTheSelection) {
    const struct {
        const char* what;
        int mode;
        uint32_t under;
        bool changes;
    } cases[] = {
        {"inside, none selected", 2, 0x00FFFFFFu, false}, {"inside, all selected", 2, 0xFF000000u, true},
        {"outside, all selected", 3, 0xFF000000u, false}, {"outside, none selected", 3, 0u, true},
        {"another mode", 4, 0u, false},
    };
    for (const auto& c : cases) {
        GrainSpan s = grain_row();
        s.under.assign(s.dst.size(), c.under);
        const std::vector<uint32_t> before = s.dst;
        s.paint(c.mode, 0, 16, 0x10000);
        EXPECT_EQ(s.dst != before, c.changes) << c.what;
    }
}

// A long span gets the grain each pixel gets alone, in every draw mode and
// at opacities from none to full, in the AVX2 form and the SSE2 one: greys
// and channel extremes that clamp, runs of uncovered pixels and every grain
// value.
TEST(AddGrainNoise, ALongSpanIsGrainedAsItsPixelsAreOneByOne) {
    const LongSpan pixels;
    GrainSpan row;
    row.dst = pixels.pixels;
    row.coverage = pixels.coverage;
    row.under = pixels.under;
    for (size_t i = 0; i < row.dst.size(); ++i) row.grain.push_back(uint8_t(i * 37 + i / 256));
    const int count = int(row.dst.size());
    const int avx2 = grain_noise_set_avx2(1);
    for (const int form : {avx2, 0}) {
        SCOPED_TRACE(form ? "AVX2" : "SSE2");
        ASSERT_EQ(grain_noise_set_avx2(form), form);
        for (int mode = 1; mode <= 3; ++mode)
            for (int32_t opacity : {0x10000, 0x8000, 0x1234, 0}) {
                GrainSpan whole = row, alone = row;
                whole.paint(mode, 0, count, opacity);
                for (int i = 0; i < count; ++i) alone.paint(mode, i, 1, opacity);
                ASSERT_EQ(whole.dst, alone.dst) << "mode " << mode << ", opacity " << opacity;
                EXPECT_NE(whole.dst, row.dst) << "mode " << mode << ", opacity " << opacity;
            }
    }
    grain_noise_set_avx2(avx2);
}


// The comb turns with the stroke: sixteenths of a turn, opposite ones
// sharing a kernel; the first dab's direction of 100 radians gives the last.
TEST(ReliefFilters, TheCombKernelFollowsTheStrokeDirection) {
    const struct {
        int32_t direction, kernel;
    } cases[] = {{0, 0}, {102944, 4}, {-102944, 4}, {205888, 0}, {25736, 1}, {0x640000, 7}};
    for (const auto& c : cases) EXPECT_EQ(relief_comb_kernel(c.direction), c.kernel) << c.direction;
}

// Each filter leaves a uniform area as it is; on one bright pixel in black
// the blur spreads 64, 32 and 16, the sharpen and the relief lift the centre
// to the top and the relief darkens the pixel up-left of a bright one.
TEST(ReliefFilters, EachFilterKeepsAUniformAreaAndShapesAPoint) {
    const uint32_t grey = 0x40000000u | rgb(90, 140, 200);
    const std::vector<uint32_t> flat(5, grey);
    for (ReliefFilter f : {kReliefBlur, kReliefSharpen, kReliefEmboss, kReliefComb}) {
        for (int32_t k = 0; k < 8; ++k) {
            std::vector<uint32_t> out(3);
            relief_filter_row(f, k, 0, flat.data(), flat.data(), flat.data(), 3, out.data());
            EXPECT_EQ(out, std::vector<uint32_t>(3, grey)) << int(f) << " kernel " << k;
        }
    }
    const uint32_t black = 0xFF000000u, white = 0xFF000000u | rgb(255, 255, 255);
    const std::vector<uint32_t> dark(5, black), lit = {black, black, white, black, black};
    auto row = [&](ReliefFilter f, int32_t kernel, const std::vector<uint32_t>& above,
                   const std::vector<uint32_t>& middle, const std::vector<uint32_t>& below) {
        std::vector<uint32_t> out(3);
        relief_filter_row(f, kernel, 1, above.data(), middle.data(), below.data(), 3, out.data());
        for (uint32_t& p : out) p &= 0xFFu; // blue; every channel is alike
        return out;
    };
    EXPECT_EQ(row(kReliefBlur, 0, dark, lit, dark), (std::vector<uint32_t>{32, 64, 32}));
    EXPECT_EQ(row(kReliefBlur, 0, lit, dark, dark), (std::vector<uint32_t>{16, 32, 16}));
    EXPECT_EQ(row(kReliefSharpen, 0, dark, lit, dark), (std::vector<uint32_t>{0, 255, 0}));
    EXPECT_EQ(row(kReliefEmboss, 0, dark, lit, dark), (std::vector<uint32_t>{0, 255, 0}));
    const std::vector<uint32_t> mid(5, rgb(0, 0, 200)), mid_lit = {mid[0], mid[0], white, mid[0], mid[0]};
    EXPECT_EQ(row(kReliefEmboss, 0, mid, mid, mid_lit), (std::vector<uint32_t>{145, 200, 200})) << "up-left of the point";
    // Kernel 0 adds the row's neighbours and takes the column's.
    EXPECT_EQ(row(kReliefComb, 0, dark, lit, dark), (std::vector<uint32_t>{255, 255, 255}));
    EXPECT_EQ(row(kReliefComb, 4, dark, lit, dark), (std::vector<uint32_t>{0, 255, 0}));
}

// The top byte is the centre's, except that a blur that may change the
// transparency averages it too.
TEST(ReliefFilters, OnlyTheBlurAveragesTheTopByteWhenAllowed) {
    const std::vector<uint32_t> clear(5, 0u), one = {0u, 0u, 0xFF000000u, 0u, 0u};
    std::vector<uint32_t> out(3);
    relief_filter_row(kReliefBlur, 0, 0, clear.data(), one.data(), clear.data(), 3, out.data());
    EXPECT_EQ(out, (std::vector<uint32_t>{0x20000000u, 0x40000000u, 0x20000000u}));
    for (ReliefFilter f : {kReliefBlur, kReliefSharpen, kReliefEmboss, kReliefComb}) {
        relief_filter_row(f, 0, f == kReliefBlur ? 1 : 0, clear.data(), one.data(), clear.data(), 3, out.data());
        EXPECT_EQ(out, (std::vector<uint32_t>{0u, 0xFF000000u, 0u})) << int(f);
    }
}

// On noisy rows long enough for the filters' wide loops and their ends, each
// filter gives every channel the sum it is defined by: the blur's 1-2-1
// weights rounded over 16, the sharpen's sixteen centres less the weighted
// ring over 4, the relief's twice the centre less the pixel down-right, and
// the comb's centre with its kernel's two or four neighbours added and taken.
TEST(ReliefFilters, EveryChannelOfANoisyRowIsItsFiltersSum) {
    constexpr int32_t kWidth = 37;
    std::vector<uint32_t> rows[3];
    uint32_t seed = 12345u;
    for (auto& r : rows)
        for (int32_t i = 0; i < kWidth + 2; ++i) {
            seed = seed * 1664525u + 1013904223u;
            r.push_back(seed);
        }
    auto at = [&](int v, int32_t x, int shift) { return int32_t((rows[v][size_t(x)] >> shift) & 0xFF); };
    auto clamp = [](int32_t x) { return std::min(255, std::max(0, x)); };
    // Neighbours of output x as (row, column) offsets: added and taken per comb kernel.
    const std::vector<std::pair<int, int>> added[8] = {
        {{1, 0}, {1, 2}}, {{1, 0}, {1, 2}, {0, 0}, {2, 2}}, {{0, 0}, {2, 2}}, {{0, 1}, {2, 1}, {0, 0}, {2, 2}},
        {{0, 1}, {2, 1}}, {{0, 1}, {2, 1}, {0, 2}, {2, 0}}, {{0, 2}, {2, 0}}, {{1, 0}, {1, 2}, {0, 2}, {2, 0}}};
    const std::vector<std::pair<int, int>> taken[8] = {
        {{0, 1}, {2, 1}}, {{0, 1}, {2, 1}, {0, 2}, {2, 0}}, {{0, 2}, {2, 0}}, {{1, 0}, {1, 2}, {0, 2}, {2, 0}},
        {{1, 0}, {1, 2}}, {{1, 0}, {1, 2}, {0, 0}, {2, 2}}, {{0, 0}, {2, 2}}, {{0, 1}, {2, 1}, {0, 0}, {2, 2}}};
    for (ReliefFilter f : {kReliefBlur, kReliefSharpen, kReliefEmboss, kReliefComb})
        for (int32_t kernel = 0; kernel < (f == kReliefComb ? 8 : 1); ++kernel)
            for (int keep_top : {0, 1}) {
                std::vector<uint32_t> out(kWidth);
                relief_filter_row(f, kernel, keep_top, rows[0].data(), rows[1].data(), rows[2].data(), kWidth,
                                  out.data());
                for (int32_t x = 0; x < kWidth; ++x) {
                    uint32_t expected = 0;
                    for (int shift = 0; shift < 32; shift += 8) {
                        if (shift == 24 && (f != kReliefBlur || keep_top)) {
                            expected |= rows[1][size_t(x + 1)] & 0xFF000000u;
                            break;
                        }
                        auto n = [&](int v, int h) { return at(v, x + h, shift); };
                        const int32_t ring = n(0, 0) + 2 * n(0, 1) + n(0, 2) + 2 * n(1, 0) + 2 * n(1, 2) + n(2, 0) +
                                             2 * n(2, 1) + n(2, 2);
                        int32_t value = 0;
                        switch (f) {
                        case kReliefBlur: value = (ring + 4 * n(1, 1) + 8) >> 4; break;
                        case kReliefSharpen: value = clamp((16 * n(1, 1) - ring + 2) >> 2); break;
                        case kReliefEmboss: value = clamp(2 * n(1, 1) - n(2, 2)); break;
                        case kReliefComb: {
                            value = n(1, 1);
                            for (const auto& [v, h] : added[kernel]) value += n(v, h);
                            for (const auto& [v, h] : taken[kernel]) value -= n(v, h);
                            value = clamp(value);
                            break;
                        }
                        }
                        expected |= uint32_t(value) << shift;
                    }
                    ASSERT_EQ(out[size_t(x)], expected)
                        << "filter " << int(f) << " kernel " << kernel << " keep_top " << keep_top << " at " << x;
                }
            }
}

// Confusion moves the centre toward the neighbour that stands out most from
// the neighbourhood's mean brightness, the first of equals, keeping its own
// top byte.
TEST(ConfusionBrushColours, TheCentreMovesTowardTheMostStrikingNeighbour) {
    const uint32_t black = 0x40000000u, grey = 0x40000000u | rgb(200, 200, 200);
    const int32_t full = (257 * 255) / 2, half = 16384;
    const struct {
        const char* what;
        int odd;            // the one neighbour that differs, -1 for none
        uint32_t odd_pixel;
        uint32_t rest;      // every other pixel, the centre included
        int second;         // a second differing neighbour, -1 for none
        uint32_t second_pixel;
        int32_t weight;
        uint32_t expected;
        int write_mask;
    } cases[] = {
        {"flat", -1, 0, grey, -1, 0, full, grey, 0},
        {"one white neighbour, full", 7, 0xFFFFFFFFu, black, -1, 0, full, 0x40FFFFFFu, 0},
        {"one white neighbour, half", 7, 0xFFFFFFFFu, black, -1, 0, half, 0x40808080u, 0},
        {"a dark neighbour, half, rounding down", 8, 0x40000000u, grey, -1, 0, half, 0x40000000u | rgb(100, 100, 100), 0},
        {"the centre stands out itself", 4, 0x77000000u | rgb(200, 200, 200), black, -1, 0, full,
         0x77000000u | rgb(200, 200, 200), 0},
        {"equal brightness: the first wins", 2, rgb(11, 0, 0), black, 6, rgb(0, 0, 30), full, 0x40000000u | rgb(11, 0, 0), 0},
        {"no weight", 7, 0xFFFFFFFFu, black, -1, 0, 0, black, 0},
        {"a clear black neighbour is dark on paint", 7, 0xFF000000u, 0, -1, 0, full, 0, 0},
        {"and clear white on a layer, the top byte moving", 7, 0xFF000000u, 0, -1, 0, full, 0xFFFFFFFFu, 1},
        {"half way on a layer", 7, 0xFF000000u, 0, -1, 0, half, 0x80808080u, 1},
        {"a half clear neighbour on a layer is lighter", 7, 0x80000000u, 0, -1, 0, full, 0x80000000u, 1},
    };
    for (const auto& c : cases) {
        uint32_t n[9];
        for (uint32_t& p : n) p = c.rest;
        if (c.odd >= 0) n[c.odd] = c.odd_pixel;
        if (c.second >= 0) n[c.second] = c.second_pixel;
        EXPECT_EQ(confusion_pixel(n, c.weight, c.write_mask), c.expected)
            << c.what << ": " << std::hex << confusion_pixel(n, c.weight, c.write_mask);
    }
}

// Scratch Remover's sample points are worked out a group of pixels at a time
// in the SSE2 and AVX2 forms: every form lists the rewritten pixels, their
// weights and their two points across the stroke that the per-pixel rule
// gives (the draws scratch_draw gives), over every run length from unaligned
// starts, with the step and the opacity at their ends and the coverage and
// under bytes at 0, 1, 254 and 255, runs with every pixel rewritten and with
// long uncovered stretches, in every mode.
TEST(ScratchRemoverPoints, EveryFormListsThePointsThePerPixelRuleGives) {
    const int widest = scratch_points_set_form(2);
    uint32_t seed = 2024u;
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    const struct {
        const char* what;
        int32_t dx, dy, o257;
    } steps[] = {
        {"an everyday step", 9 * 65536 + 77, -4 * 65536 - 5, 257},
        {"the step at the top of its range", INT32_MAX, INT32_MAX, 256},
        {"the step at the bottom of its range", INT32_MIN, INT32_MIN, 1},
        {"no step, no opacity", 0, 0, 0},
        {"a negative opacity", -3 * 65536, 65536, -40},
    };
    const uint8_t coverages[] = {0, 1, 254, 255};
    const uint32_t tops[] = {0x00000000u, 0x01000000u, 0xFE000000u, 0xFF000000u};
    for (int32_t mode = 0; mode <= 4; ++mode)
        for (const auto& step : steps) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", " << step.what);
            const ScratchPoints p = {step.dx, step.dy, step.o257, mode, int32_t(next()), next()};
            for (int32_t count = 0; count <= 64; ++count)
                for (int32_t start = 0; start < 4; ++start) {
                    std::vector<uint8_t> coverage(size_t(count + start));
                    std::vector<uint32_t> under(coverage.size());
                    for (size_t i = 0; i < coverage.size(); ++i) {
                        coverage[i] = next() % 3 ? coverages[next() % 4] : uint8_t(next());
                        under[i] = tops[next() % 4] | (next() & 0xFFFFFFu);
                        if (start == 1) { // every pixel rewritten
                            coverage[i] = uint8_t(1 + next() % 255);
                            under[i] = tops[1 + next() % 2];
                        }
                        if (start == 2 && i % 24 < 16) coverage[i] = 0;
                    }
                    const int32_t x0 = int32_t(next() % 4000) - 2000, y = int32_t(next() % 4000) - 2000;
                    std::vector<int32_t> places, weights, points;
                    for (int32_t i = 0; i < count; ++i) {
                        const int32_t c = coverage[size_t(start + i)], a = int32_t(under[size_t(start + i)] >> 24);
                        if (c == 0 || mode < 1 || mode > 3 || (mode == 2 && a == 0) || (mode == 3 && a == 255)) continue;
                        const int32_t selected = mode == 1 ? -1 : (mode == 2 ? a : 255 - a);
                        places.push_back(i);
                        weights.push_back(selected < 0 ? p.o257 * c / 2 : (p.o257 * c * selected + 128) / 256 / 2);
                        const int64_t r = scratch_draw(p.stroke_seed, p.dab, x0 + i, y);
                        const int32_t X = (x0 + i) * 65536 + 32768, Y = y * 65536 + 32768;
                        const int32_t u = int32_t(p.dy * r / 65536), v = int32_t(p.dx * r / 65536);
                        points.insert(points.end(), {X - u, Y + v, X + u, Y - v});
                    }
                    for (int form = 0; form <= widest; ++form) {
                        SCOPED_TRACE(::testing::Message() << count << " pixels from " << start << ", form " << form);
                        ASSERT_EQ(scratch_points_set_form(form), form);
                        uint8_t place[64];
                        int32_t weight[64], xs[128], ys[128];
                        const int32_t n = scratch_run_points(&p, coverage.data() + start, under.data() + start, count,
                                                             x0, y, place, weight, xs, ys);
                        ASSERT_EQ(size_t(n), places.size());
                        std::vector<int32_t> got_places, got_points;
                        for (int32_t k = 0; k < n; ++k) {
                            got_places.push_back(place[k]);
                            got_points.insert(got_points.end(), {xs[2 * k], ys[2 * k], xs[2 * k + 1], ys[2 * k + 1]});
                        }
                        ASSERT_EQ(got_places, places);
                        ASSERT_EQ(std::vector<int32_t>(weight, weight + n), weights);
                        ASSERT_EQ(got_points, points);
                    }
                }
        }
    scratch_points_set_form(widest);
}

// Glow on a layer whose transparency it paints: the light falls on the paint
// as its opacity shows it, and the weight (out of 255) lays the lit colour
// over the pixel, opacity included.
TEST(GlowBrushColours, OnALayerTheLightPaintsTheTransparencyToo) {
    const uint32_t blue = 0x0000FFu, grey = rgb(100, 100, 100);
    const struct {
        const char* what;
        uint32_t pixel;
        int32_t weight;
        uint32_t expected;
    } cases[] = {
        {"no weight", 0x40000000u | grey, 0, 0x40000000u | grey},
        {"a clear pixel takes the light, as opaque as the weight", 0xFF000000u | grey, 100, 0x9B0000FFu},
        {"full weight: the lit colour, opaque", grey, 255, 0x003232FFu},
        {"an opaque pixel half way", grey, 128, 0x004A4AB1u},
        {"a half clear pixel half way grows more opaque", 0x80000000u | grey, 128, 0x403131CBu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(glow_layer_pixel(c.pixel, blue, 0x10000, c.weight), c.expected)
            << c.what << ": " << std::hex << glow_layer_pixel(c.pixel, blue, 0x10000, c.weight);
    // Lit from the pixel as the stroke found it: a dab over a pixel that an
    // earlier dab of the stroke glowed takes it to the same lit colour, not
    // one lit twice.
    const uint32_t once = glow_layer_pixel(grey, blue, 0x10000, 128);
    EXPECT_EQ(glow_layer_pixel_from(once, grey, blue, 0x10000, 255), 0x003232FFu);
    EXPECT_EQ(glow_layer_pixel_from(grey, grey, blue, 0x10000, 128), once);
    EXPECT_NE(glow_layer_pixel(once, blue, 0x10000, 255), 0x003232FFu) << "lit again from the glowed pixel";
}

// The print brush's curve is the S-curve of single-precision steps of 1/255
// raised to 1.6 on either side of the middle.
TEST(FilterBrushStore, ThePrintCurveSteepensTheTonesAroundTheMiddle) {
    float x = 0.0f;
    for (int i = 1; i <= 254; ++i) {
        if (i > 1) x += 0.003921569f;
        const float y = x < 0.5f ? float(0.5 * std::pow(2.0 * x, double(1.6f)))
                                 : float(1.0 - 0.5 * std::pow(2.0 * (1.0 - x), double(1.6f)));
        EXPECT_EQ(graphic_print_curve[i], uint8_t(int(y * 255.0f))) << i;
    }
    const std::pair<int, int> telling[] = {{0, 0}, {1, 0}, {32, 13}, {64, 41}, {128, 126}, {129, 128}, {192, 212}, {254, 254}, {255, 255}};
    for (const auto& [in, out] : telling) EXPECT_EQ(graphic_print_curve[in], out) << in;
}

// The span writer's weight by drawing mode and its blend: rounded, floored
// for steps down, the top byte moving only when asked.
TEST(FilterBrushStore, TheBlendWeighsByModeCoverageAndTheUnderPixel) {
    XqzBrushState state{};
    state.opacity_16447 = 16447;
    state.opacity_516 = 516;
    EXPECT_EQ(relief_store_weight(1, 255, 0, &state), 32766);
    EXPECT_EQ(relief_store_weight(1, 0, 255, &state), 0);
    EXPECT_EQ(relief_store_weight(2, 255, 255, &state), 32767);
    EXPECT_EQ(relief_store_weight(2, 255, 0, &state), 0) << "outside the selection";
    EXPECT_EQ(relief_store_weight(3, 255, 255, &state), 0) << "inside the selection";
    EXPECT_EQ(relief_store_weight(3, 255, 0, &state), 32767);
    EXPECT_EQ(relief_store_weight(0, 255, 0, &state), -1);
    EXPECT_EQ(relief_store_weight(4, 255, 0, &state), -1);
    state.opacity_16447 = 0;
    EXPECT_EQ(relief_store_weight(1, 255, 0, &state), 0) << "no opacity";
    const struct {
        uint32_t old, source;
        int32_t weight;
        int top;
        uint32_t expected;
    } cases[] = {
        {0x80102030u, 0x40F0E0D0u, 32768, 0, 0x80F0E0D0u},
        {0x80102030u, 0x40F0E0D0u, 32768, 1, 0x40F0E0D0u},
        {0x80102030u, 0x40F0E0D0u, 0, 1, 0x80102030u},
        {0x00000064u, 0x00000000u, 16384, 0, 0x00000032u},
        {0x00000001u, 0x00000000u, 16383, 0, 0x00000001u},
        {0x00000001u, 0x00000000u, 16385, 0, 0x00000000u},
        {0x00000000u, 0x00000003u, 16384, 0, 0x00000002u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relief_store_blend(c.old, c.source, c.weight, c.top), c.expected) << std::hex << c.old << " " << c.source;
}

// ---------------------------------------------------------------- layer plug-ins' start-up

// What a layer plug-in's start-up did: the suites it asked for, in order, and
// the menu items it registered (reference, name, identifier).
struct LayerStartHost {
    std::vector<std::string> acquired;
    std::string refuse;
    int32_t add_result = kXqzNoError;
    std::vector<std::tuple<uintptr_t, std::string, std::string>> items;
};
LayerStartHost* layer_host = nullptr;
// The host's own block suite: the globals record comes from it as at the
// program's start, so that the program's next start of the plug-in takes the
// same record again instead of leaving one behind.
const void* host_block_suite = nullptr;

int32_t layer_add_item(void* ref, const XqzAddFloaterData* data, uint32_t) {
    std::string name;
    for (int i = 0; i < 128 && data->name[i] != 0; ++i) name += char(data->name[i]);
    layer_host->items.emplace_back(reinterpret_cast<uintptr_t>(ref), name,
                                   std::string(reinterpret_cast<const char*>(data->identifier + 1), data->identifier[0]));
    return layer_host->add_result;
}
XqzFloaterSuite layer_floater_suite() {
    XqzFloaterSuite s{};
    s.AddMenuItem = layer_add_item;
    return s;
}
const XqzFloaterSuite kLayerFloater = layer_floater_suite();
// Every other suite: a table of its own, never called at start-up.
const int kOtherSuites[4] = {};

const void* layer_suite_table(const std::string& name) {
    if (name == kXqzBlockSuite) return host_block_suite;
    if (name == kXqzFloaterSuite) return &kLayerFloater;
    const char* others[] = {kXqzPictureSuite, kXqzLensHostSuite, kXqzMetalMapSuite, kXqzArtMaterialSuite,
                            kXqzEdgeHostSuite};
    for (int i = 0; i < 5; ++i)
        if (name == others[i]) return reinterpret_cast<const char*>(kOtherSuites) + i;
    return nullptr;
}
int32_t layer_acquire(const char* name, int32_t, const void** table) {
    layer_host->acquired.push_back(name);
    if (layer_host->refuse == name) return kXqzNoSuchSuite;
    *table = layer_suite_table(name);
    return *table != nullptr ? kXqzNoError : kXqzNoSuchSuite;
}
int32_t layer_release(const void*) { return kXqzNoError; }
XqzBasicSuite layer_basic{layer_acquire, layer_release};

// Each layer plug-in's start-up acquires its suites in order, keeps them in
// its globals record in that order and registers its menu items under their
// names and identifiers; a refused suite or a refused item stops it with
// that code.
TEST(LayerPluginStart, EachPlugInImportsItsSuitesInOrderAndRegistersItsMenuItems) {
    using Items = std::vector<std::tuple<uintptr_t, std::string, std::string>>;
    const std::vector<std::string> lens = {kXqzBlockSuite, kXqzFloaterSuite, kXqzPictureSuite, kXqzLensHostSuite};
    std::vector<std::string> metal = lens;
    metal.push_back(kXqzMetalMapSuite);
    const std::vector<std::string> edges = {kXqzBlockSuite,   kXqzArtMaterialSuite, kXqzFloaterSuite,
                                            kXqzPictureSuite, kXqzLensHostSuite,    kXqzEdgeHostSuite};
    ASSERT_EQ(Plugins::Host::basic_suite()->AcquireSuite(kXqzBlockSuite, kXqzBlockSuiteVersion, &host_block_suite),
              kXqzNoError);
    const void* ref = reinterpret_cast<void*>(uintptr_t(0x5150));
    const auto one = [&](const char* name, const char* identifier) {
        return Items{{uintptr_t(0x5150), name, identifier}};
    };
    Items edge_items;
    for (int64_t kind = Edges::kBurn; kind <= Edges::kBevel; ++kind)
        edge_items.emplace_back(uintptr_t(kind), Edges::kind_name(kind), Edges::kind_identifier(kind));
    const struct {
        const char* what;
        XqzEntryFunction entry;
        std::vector<std::string> imports;
        Items items;
    } plugins[] = {
        {"brightness", BrightnessContrast::entry_function(), lens,
         one(BrightnessContrast::kName, BrightnessContrast::kIdentifier)},
        {"equalize", Equalize::entry_function(), lens, one(Equalize::kName, Equalize::kIdentifier)},
        {"posterize", Posterize::entry_function(), lens, one(Posterize::kName, Posterize::kIdentifier)},
        {"glass", GlassDistortion::entry_function(), lens, one(GlassDistortion::kName, GlassDistortion::kIdentifier)},
        {"kaleidoscope", KaleidoLens::entry_function(), lens, one(KaleidoLens::kName, KaleidoLens::kIdentifier)},
        {"liquid lens", LiquidLens::entry_function(), lens, one(LiquidLens::kName, LiquidLens::kIdentifier)},
        {"metal", DodoviVarud::entry_function(), metal, one(DodoviVarud::kName, DodoviVarud::kIdentifier)},
        {"edges", Edges::entry_function(), edges, edge_items},
    };
    for (const auto& plugin : plugins) {
        SCOPED_TRACE(plugin.what);
        LayerStartHost fake;
        layer_host = &fake;
        XqzPluginMessage message{};
        message.plugin_ref = const_cast<void*>(ref);
        message.basic = &layer_basic;
        ASSERT_EQ(plugin.entry(kXqzStartupSelector, &message), kXqzNoError);
        EXPECT_EQ(fake.acquired, plugin.imports);
        ASSERT_NE(message.globals, nullptr);
        const auto* g = static_cast<const BrushGlobals*>(message.globals);
        for (size_t i = 0; i < plugin.imports.size(); ++i)
            EXPECT_EQ(g->suites[i], layer_suite_table(plugin.imports[i])) << plugin.imports[i];
        EXPECT_EQ(fake.items, plugin.items);

        // The last suite refused: its code, and no item.
        LayerStartHost refusing;
        refusing.refuse = plugin.imports.back();
        layer_host = &refusing;
        EXPECT_EQ(plugin.entry(kXqzStartupSelector, &message), kXqzNoSuchSuite);
        EXPECT_TRUE(refusing.items.empty());

        // A refused menu item: its code.
        LayerStartHost full;
        full.add_result = kXqzCannot;
        layer_host = &full;
        EXPECT_EQ(plugin.entry(kXqzStartupSelector, &message), kXqzCannot);
        EXPECT_EQ(full.items.size(), 1u);
        layer_host = nullptr;
    }
}

} // namespace builtin_plugins_test
