// Plug-in layers in native documents: the save object's bytes, a document
// with a plug-in layer saved and opened again exactly, a missing kind, the
// checks made before anything is copied, and a save that cannot make the
// object failing whole.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/native_content.h"
#include "fileio/riff_document.h"
#include "layers/layers_fixture.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "platform/classic/memory.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/registered.h"
#include "plugins/host/plugin_layer_save.h"
#include "plugins/host/plugin_layer_suite.h"
#include "plugins/host/plugin_layers.h"
#include "plugins/host/plugin_registry.h"
#include "plugins/host/plugin_startup.h"
#include "utility/queues.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace FileIO = Zantiq::Orvella::FileIO;

namespace {

using namespace Zantiq::Orvella::Plugins::Host;

// Runs plug-in layers through the native document writer and reader in memory, with a small
// in-process module standing behind them. The fixture starts that module and installs the save
// hook; Glow() then builds a lens layer, Save() turns its canvas into bytes and Open() reads them
// back. Two tests skip the document and work on the save object's block directly. The plug-in
// registry, the hook and this count of reload calls are shared state, so the fixture resets them
// around each test.
int reloads = 0;

int32_t glow_entry(const char* selector, void*) {
    const std::string s = selector;
    if (s == kXqzStartupSelector) {
        // A second kind is registered beside the glow one, so a lookup has to go by identifier
        // rather than take whatever is there.
        add_AIplugin(kPluginLayerKind, U"Other", "other", 6, 0, nullptr, 0);
        add_AIplugin(kPluginLayerKind, U"Glow", "glow", 6, 0, nullptr, Picture::kPluginLens);
    } else if (s == kXqzReloadSelector) {
        ++reloads;
    }
    return kXqzNoError;
}

// Stands in for the save object's allocator in the last test and fails at every size.
Handle no_memory(Size) { return nullptr; }

// Takes the row first, then the column. A failed read is reported as a test failure and gives 0.
unsigned Pixel(const Picture::layer* l, int y, int x) {
    unsigned v = 0;
    EXPECT_TRUE(tile_store::get_row(l->pixel_db.get(), y, x, 1, &v));
    return v;
}
void SetPixel(Picture::layer* l, int y, int x, unsigned v) { EXPECT_TRUE(tile_store::put_row(l->pixel_db.get(), y, x, 1, &v)); }

class PluginLayerSaveTest : public LayersTest {
protected:
    void SetUp() override {
        LayersTest::SetUp();
        StartGlow();
        // Clearing the hook hands back the one in place, which is kept so TearDown can restore it;
        // registering then installs the hook under test.
        before = Registered<FileIO::INativePlugins>::set(nullptr);
        register_plugin_layer_save();
    }
    void TearDown() override {
        // Opened documents are disposed of first, while the hook and the kinds their layers point
        // to still exist. The registry is emptied last, after the base fixture has finished.
        for (Picture::canvas* d : opened) FileIO::dispose_document(d);
        Registered<FileIO::INativePlugins>::set(before);
        LayersTest::TearDown();
        before_install_plugins();
    }
    void StartGlow() {
        before_install_plugins();
        auto module = std::make_unique<AI_code_module>();
        module->entry = glow_entry;
        ASSERT_TRUE(start_module(std::move(module)));
        // Reset after the start, so the tests count from zero whatever the module was asked while
        // starting.
        reloads = 0;
    }
    // A 6 x 8 lens of the glow kind at (2, 3), built on a 6 x 8 picture,
    // holding its module, with pack data.
    Picture::cruiser_plugin* Glow(Picture::canvas* c, std::vector<uint8_t> pack) {
        auto* p = new Picture::cruiser_plugin;
        EXPECT_NE(make_picture_scrap(p, 6, 8, 0xFF000000u, false), nullptr);
        p->kind = Picture::kCruiserPlugin;
        // Top, left, bottom, right: 8 - 2 = 6 rows and 11 - 3 = 8 columns, matching the picture
        // made above. The h and v below repeat the left and top.
        p->bounds = Rect{2, 3, 8, 11};
        p->h = 3;
        p->v = 2;
        p->opacity = 0xFFFF;
        p->name.FromUTF8("Glow 1");
        p->plugin_flags = 0x85; // built on a layer, a lens, holds its module
        p->plugin_instance = lookup_plugin_floater("glow");
        // Each pixel gets its own value, such as 5 * 8 + 7 = 47 at row 5, column 7, so a shifted
        // or transposed picture would show.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) SetPixel(p, y, x, 0xFF000000u | unsigned(y * 8 + x));
        Rect br{2, 3, 8, 11};
        Picture::layer* base = make_floating_picture(c, &br, 0xFF000000u, true, 0, 0, false);
        base->bounds = br;
        base->h = 3;
        base->v = 2;
        // One odd pixel marks the base picture, so a test can tell it came back with its own
        // contents.
        SetPixel(base, 1, 1, 0xFF123456u);
        p->plugin_object = base;
        // An empty pack makes no handle, which covers a layer that has no settings.
        if (!pack.empty()) {
            p->plugin_data = NewHandle(Size(pack.size()));
            std::memcpy(*p->plugin_data, pack.data(), pack.size());
        }
        append_cruiser(&c->children, p);
        adopt_lens_layer(p);
        // Relative to the layer, this reaches one row above, two columns left, and one row and
        // column past the 6 x 8 picture. The negative edges check that the sign survives storage.
        set_lens_interest(p, Rect{-1, -2, 7, 9});
        return p;
    }
    // Returns whatever reached the stream even when the save fails, so callers must look at saved
    // before using the bytes.
    static std::string Save(Picture::canvas* c, bool& saved, std::string& error) {
        std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
        saved = FileIO::write_RIFF(stream, c, FileIO::RiffWriteOptions{}, error);
        return stream.str();
    }
    FileIO::RiffReadResult Open(const std::string& bytes) {
        std::stringstream stream(bytes, std::ios::in | std::ios::binary);
        FileIO::RiffReadResult r = FileIO::open_RIFF(stream, long(bytes.size()), TKvoStringUTF8(), {});
        // Recorded before the caller checks the result, so a test that stops at a failed assertion
        // still has its document disposed of.
        opened.push_back(r.document);
        return r;
    }
    // A null handle reads as no bytes, so absent data and empty data compare equal.
    static std::vector<uint8_t> Bytes(Handle h) {
        if (h == nullptr) return {};
        const auto* b = reinterpret_cast<const uint8_t*>(*h);
        return std::vector<uint8_t>(b, b + GetHandleSize(h));
    }
    static Handle Block(const std::vector<uint8_t>& bytes) {
        Handle h = NewHandle(Size(bytes.size()));
        if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
        return h;
    }

    FileIO::INativePlugins* before = nullptr;
    std::vector<Picture::canvas*> opened;
};

TEST_F(PluginLayerSaveTest, TheSaveObjectHoldsItsFieldsAtTheirOffsets) {
    Picture::canvas* c = Document(20, 20);
    for (const std::vector<uint8_t>& pack : {std::vector<uint8_t>{}, std::vector<uint8_t>{0xDE, 0xAD, 0x00, 0x01}}) {
        Picture::cruiser_plugin* p = Glow(c, pack);
        Handle block = pf_allocate_save_obj(p);
        ASSERT_NE(block, nullptr);
        // Two one-byte flags, a 32-byte identifier led by its length, 4 bytes of layer flags at
        // 34, four 16-bit edges at 38 and a 32-bit pack size at 46 make 50 bytes. The pack
        // follows, then one spare byte: 51 with no pack, 55 with four bytes.
        ASSERT_EQ(GetHandleSize(block), Size(51 + pack.size()));
        pf_pack_save_obj(p, block, true, true);
        const std::vector<uint8_t> b = Bytes(block);
        EXPECT_EQ(b[0], 1);
        EXPECT_EQ(b[1], 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[2]), 6), std::string("\x04glow\0", 6));
        uint32_t flags = 0;
        int16_t interest[4] = {};
        int32_t size = -1;
        // Copied out because 34, 38 and 46 are not multiples of four. In memory the fields are in
        // the machine's own byte order, unlike in the file.
        std::memcpy(&flags, &b[34], 4);
        std::memcpy(interest, &b[38], 8);
        std::memcpy(&size, &b[46], 4);
        EXPECT_EQ(flags, 0x85u);
        EXPECT_EQ(std::vector<int16_t>(interest, interest + 4), (std::vector<int16_t>{-1, -2, 7, 9}));
        EXPECT_EQ(size, int32_t(pack.size()));
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 50, b.end() - 1), pack);
        EXPECT_EQ(b.back(), 0) << "the spare byte";
        DisposeHandle(block);
    }
}

TEST_F(PluginLayerSaveTest, ADocumentWithAPluginLayerOpensExactlyAndHoldsTheModule) {
    Picture::canvas* c = Document(20, 20);
    // Zeros at both ends and bytes above 0x7F would be lost or changed if the pack were handled as
    // text.
    const std::vector<uint8_t> pack{0, 1, 2, 0xFF, 0x80, 0x7F, 0};
    Picture::cruiser_plugin* p = Glow(c, pack);
    bool saved = false;
    std::string error;
    const std::string bytes = Save(c, saved, error);
    ASSERT_TRUE(saved) << error;
    // The flags in the file are big-endian.
    const size_t at = bytes.find(std::string("\x04glow", 5));
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(bytes.substr(at - 2 + 34, 4), std::string("\0\0\0\x85", 4));

    const int lenses = lens_count();
    AI_plugin_instance* glow = lookup_plugin_floater("glow");
    // The original layer is still alive and has its own hold on the module. Zeroing the counts
    // makes the 1 expected below belong to the opened layer alone.
    glow->module->layer_count = 0;
    glow->module->lock_count = 0;
    reloads = 0; // the lens was asked about the paint beneath it while it was made
    FileIO::RiffReadResult r = Open(bytes);
    ASSERT_NE(r.document, nullptr) << r.error;
    EXPECT_TRUE(r.warnings.empty());
    auto* q = dynamic_cast<Picture::cruiser_plugin*>(Picture::cruiser::FromLink(r.document->children.next));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->kind, Picture::kCruiserPlugin);
    EXPECT_EQ(q->plugin_instance, glow);
    EXPECT_EQ(q->plugin_flags, 0x85u);
    EXPECT_EQ(Bytes(q->plugin_data), pack);
    const Rect interest = lens_interest(q), stored{-1, -2, 7, 9};
    EXPECT_TRUE(EqualRect(&interest, &stored));
    EXPECT_EQ(lens_count(), lenses + 1);
    EXPECT_EQ(glow->module->layer_count, 1);
    EXPECT_EQ(reloads, 1) << "the module is loaded for the layer";
    auto* base = dynamic_cast<Picture::layer*>(q->plugin_object);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(Pixel(base, 1, 1), 0xFF123456u);
    EXPECT_EQ(Pixel(q, 5, 7), Pixel(p, 5, 7));
    // Equal bytes on a second save also cover the fields not compared one by one above.
    EXPECT_EQ(Save(r.document, saved, error), bytes) << "saved again, the same bytes";
}

// Its kind gone, the layer stays a plug-in layer that renders nothing: its
// pixels, base picture and stored settings are kept, with a warning, and it
// saves again byte for byte.
TEST_F(PluginLayerSaveTest, AMissingKindKeepsTheLayerWithAWarningAndLoadsNoModule) {
    Picture::canvas* c = Document(20, 20);
    Picture::cruiser_plugin* p = Glow(c, {7, 7});
    bool saved = false;
    std::string error;
    const std::string bytes = Save(c, saved, error);
    ASSERT_TRUE(saved) << error;
    // Emptied between saving and opening, so the bytes name an identifier that no lookup can find.
    before_install_plugins(); // the kind is gone
    reloads = 0;
    const int lenses = lens_count();
    FileIO::RiffReadResult r = Open(bytes);
    ASSERT_NE(r.document, nullptr) << r.error;
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find("glow"), std::string::npos) << r.warnings[0];
    auto* q = dynamic_cast<Picture::cruiser_plugin*>(Picture::cruiser::FromLink(r.document->children.next));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->kind, Picture::kCruiserPlugin);
    EXPECT_EQ(q->plugin_instance, nullptr);
    EXPECT_EQ(Pixel(q, 3, 4), Pixel(p, 3, 4));
    ASSERT_NE(dynamic_cast<Picture::layer*>(q->plugin_object), nullptr) << "the base picture";
    EXPECT_EQ(lens_count(), lenses) << "no lens without its plug-in";
    EXPECT_EQ(reloads, 0);
    EXPECT_EQ(Save(r.document, saved, error), bytes);
}

// What the reader makes of a block, each refused one before any copy.
TEST_F(PluginLayerSaveTest, BlocksAreCheckedBeforeTheyAreRead) {
    // The claimed size and the number of bytes really present are separate arguments, so a case
    // can make them disagree. The pack bytes count up from 1 at offset 50, and the last byte stays
    // 0 as the spare.
    auto object = [](const std::string& identifier, int32_t size, size_t extra) {
        std::vector<uint8_t> b(51 + extra, 0);
        b[0] = 1;
        std::memcpy(&b[2], identifier.data(), std::min<size_t>(identifier.size(), 32));
        std::memcpy(&b[46], &size, 4);
        for (size_t i = 0; i < extra; ++i) b[50 + i] = uint8_t(i + 1);
        return b;
    };
    // The name has 24 characters but its length byte says 20, so it reads as ending in "Flo". That
    // cut form is the one recognised as old dynamic text; with the true length, 24, it is just an
    // unknown kind.
    const std::string legacy20 = std::string("\x14") + "JVT Dynamic Text Floater";
    const std::string legacy24 = std::string("\x18") + "JVT Dynamic Text Floater";
    // The sizes sit right at the limits. A claim of 4 with 3 bytes present would fit if the spare
    // byte counted as pack data, and it must not. A block of 50 bytes is one short of the
    // smallest, 51. A length byte of 32 cannot fit, since the 32-byte field leaves 31 for the
    // text.
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        bool usable, legacy;
        size_t pack;
    } cases[] = {
        {"a registered kind", object("\x04glow", 3, 3), true, false, 3},
        {"no pack data", object("\x04glow", 0, 0), true, false, 0},
        {"a pack size past the block", object("\x04glow", 4, 3), false, false, 0},
        {"a negative pack size", object("\x04glow", -1, 3), false, false, 0},
        {"too short for its head", std::vector<uint8_t>(50, 0), false, false, 0},
        {"an unknown kind", object("\x04gone", 2, 2), false, false, 0},
        {"a length byte past 31", object(std::string("\x20glow") + std::string(28, 'x'), 0, 0), false, false, 0},
        {"old dynamic text", object(legacy20, 2, 2), true, true, 2},
        {"old dynamic text without data", object(legacy20, 0, 0), false, false, 0},
        {"the whole name with length 24", object(legacy24, 2, 2), false, false, 0},
    };
    for (const Case& k : cases) {
        Picture::cruiser_plugin layer;
        Handle block = Block(k.block);
        bool mark = false, base = true, legacy = false;
        EXPECT_EQ(pf_unpack_save_obj(block, &layer, &mark, &base, &legacy), k.usable) << k.what;
        EXPECT_EQ(legacy, k.legacy) << k.what;
        // A refused block must leave the layer with no settings at all, not with part of them.
        EXPECT_EQ(Bytes(layer.plugin_data).size(), k.pack) << k.what;
        DisposeHandle(block);
        layer.plugin_instance = nullptr; // held by the registry, not the layer
    }
    // With no block the answer has to come before any of the null outputs is touched.
    EXPECT_FALSE(pf_unpack_save_obj(nullptr, nullptr, nullptr, nullptr, nullptr));
}

// Without memory for the save object the save fails with the reason, rather
// than writing a plug-in layer that could not be read again.
TEST_F(PluginLayerSaveTest, ASaveThatCannotMakeTheObjectFailsWithTheReason) {
    Picture::canvas* c = Document(20, 20);
    Glow(c, {1});
    bool saved = false;
    std::string error;
    // A first save that works shows the document itself is sound, so the later failure comes from
    // the allocator.
    const std::string good = Save(c, saved, error);
    ASSERT_TRUE(saved) << error;
    const SaveObjectAllocator was = set_save_object_allocator(&no_memory);
    error.clear();
    (void)Save(c, saved, error);
    // Put back before the checks, because the allocator is set for the whole run and would
    // otherwise fail later saves too.
    set_save_object_allocator(was);
    EXPECT_FALSE(saved);
    // The message must name both the layer and the cause, so a user can tell which layer stopped
    // the save.
    EXPECT_NE(error.find("Glow 1"), std::string::npos) << error;
    EXPECT_NE(error.find("memory"), std::string::npos) << error;
}

} // namespace
