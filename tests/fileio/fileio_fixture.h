// Shared set-up of the native document tests: a fresh tile store per test,
// documents with every kind of layer the program has, and comparison of two
// documents layer by layer and pixel by pixel.
#pragma once

#include "support/tile_store_scratch.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/native_content.h"
#include "fileio/riff_document.h"
#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"

// Layer masks and channels kept by the test in place of the masks area.
class KeptMasks : public Zantiq::Orvella::FileIO::INativeMasks {
public:
    // The address of a private member serves as a mask pointer that is not null. It only marks an
    // item as having a mask and must not be read through; the contents are found by the item's
    // address.
    struct layer_mask* token() { return reinterpret_cast<struct layer_mask*>(&mToken); }
    // Hands out a copy, so the same mask can be read again. An item without an entry is an error
    // here, unlike a picture without channels below.
    bool get_layer_mask(Zantiq::Orvella::Picture::cruiser& item, Zantiq::Orvella::FileIO::LayerMaskData& mask, std::string& error) override {
        auto it = masks.find(&item);
        if (it == masks.end()) {
            error = "no mask kept";
            return false;
        }
        mask = it->second;
        return true;
    }
    // Marks the item and takes over the data. Attaching to the same item again replaces what was
    // kept.
    bool attach_layer_mask(Zantiq::Orvella::Picture::canvas&, Zantiq::Orvella::Picture::cruiser& item, Zantiq::Orvella::FileIO::LayerMaskData&& mask, std::string&) override {
        item.mask = token();
        masks[&item] = std::move(mask);
        return true;
    }
    // A picture with nothing kept gives an empty list and still succeeds; out is overwritten
    // either way.
    bool channels(Zantiq::Orvella::Picture::picture& holder, std::vector<Zantiq::Orvella::FileIO::ChannelData>& out, std::string&) override {
        auto it = kept.find(&holder);
        out = it == kept.end() ? std::vector<Zantiq::Orvella::FileIO::ChannelData>{} : it->second;
        return true;
    }
    bool add_channels(Zantiq::Orvella::Picture::canvas&, Zantiq::Orvella::Picture::picture& holder, std::vector<Zantiq::Orvella::FileIO::ChannelData>&& in, std::string&) override {
        // An empty list makes no entry and leaves an earlier one for the same picture as it was.
        if (!in.empty()) kept[&holder] = std::move(in);
        return true;
    }

    // Both maps are keyed by address and do not own the items, so a lookup needs the very object
    // that was attached to, not an equal one from another document.
    std::map<const Zantiq::Orvella::Picture::cruiser*, Zantiq::Orvella::FileIO::LayerMaskData> masks;
    std::map<const Zantiq::Orvella::Picture::picture*, std::vector<Zantiq::Orvella::FileIO::ChannelData>> kept;

private:
    char mToken = 0;
};

// The usual path is to build a document with Document, Layer and Group, turn it into bytes with
// Save, read these with Open, and compare the two trees with ExpectSameTree. Documents from
// Document and Open are noted in mCanvases and disposed of at the end, so a test must not dispose
// of them itself.
class FileIOTest : public ::testing::Test {
protected:
    void SetUp() override { mStore.start(); }

    // The order matters: the documents' pixels live in the tile store, so they are disposed of
    // while it still runs. The main buffer is then cleared so that it does not point at a canvas
    // that is gone.
    void TearDown() override {
        for (Zantiq::Orvella::Picture::canvas* c : mCanvases) Dispose(c);
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(nullptr);
        mStore.end();
    }

    static void Dispose(Zantiq::Orvella::Picture::canvas* c) { Zantiq::Orvella::FileIO::dispose_document(c); }
    // Keeps a document read back, to be disposed of at the end.
    Zantiq::Orvella::Picture::canvas* Keep(Zantiq::Orvella::Picture::canvas* c) {
        // A failed read gives null, which is passed through and not kept.
        if (c) mCanvases.push_back(c);
        return c;
    }

    // A pattern of pixel words that differs per row, column and seed, with
    // smooth stretches, runs and noise, and a mask byte in parts.
    static unsigned int Pattern(int y, int x, int seed) {
        // Blocks of 8 columns by 5 rows take turns between three kinds of pixel. With seed 1, (x
        // 0, y 0) gives 1 and is noise with the mask byte 0x80; x 8 gives 2 and is the smooth
        // 0x00102038; x 16 gives 3 % 3 = 0 and is the run 0xFF002800. The noise multiplication is
        // unsigned, so it wraps in a defined way.
        const unsigned int noise = (unsigned(y * 7919 + x * 104729 + seed * 31) * 2654435761u) >> 8;
        if ((x / 8 + y / 5 + seed) % 3 == 0) return 0xFF000000u | unsigned(seed * 40 + y) << 8;
        if ((x / 8 + y / 5 + seed) % 3 == 1) return (noise & 0x00FFFFFFu) | (x % 5 == 0 ? 0x80000000u : 0);
        return 0x00102030u + unsigned(x + y);
    }

    // Rows are stored from the plane's own 0, 0, while top and left only shift the pattern, so a
    // layer can carry the pattern of its place on the canvas. A failed assertion here leaves Paint
    // alone and not the calling test.
    static void Paint(Zantiq::Orvella::RIP::IPictureDatabase* db, int rows, int columns, int seed, int top = 0, int left = 0) {
        std::vector<unsigned int> row(static_cast<size_t>(columns));
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) row[size_t(x)] = Pattern(y + top, x + left, seed);
            ASSERT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(db, y, 0, columns, row.data()));
        }
    }

    // The size must fit in a short. The new canvas also becomes the main buffer, which Layer
    // relies on.
    Zantiq::Orvella::Picture::canvas* Document(int height, int width, int seed = 1) {
        Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::make_picture(short(height), short(width), TKvoStringUTF8(), 0x00FFFFFFu, false, false);
        EXPECT_NE(c, nullptr);
        mCanvases.push_back(c);
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(c);
        Paint(c->pixel_db.get(), height, width, seed);
        return c;
    }

    // A pixel layer over a rectangle of the canvas, its planes at the
    // rectangle's corner.
    Zantiq::Orvella::Picture::layer* Layer(Zantiq::Orvella::Picture::cruiser_group* parent, Rect r, int seed, int16_t kind = Zantiq::Orvella::Picture::kCruiserImage) {
        // The layer is made for the canvas in the main buffer, so the document it belongs to must
        // be the last one made by Document. It is then appended at the end of the parent's list.
        Zantiq::Orvella::Picture::layer* l = Zantiq::Orvella::Picture::make_floating_picture(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(), &r, 0xFF000000u, true, 0, 0, false);
        EXPECT_NE(l, nullptr);
        l->kind = kind;
        Place(l, r, 0xFFFF, seed);
        append_cruiser(&parent->children, l);
        return l;
    }

    Zantiq::Orvella::Picture::cruiser_group* Group(Zantiq::Orvella::Picture::cruiser_group* parent) {
        // The result can be passed as parent to Layer or Group again, which is how nested trees
        // are built.
        Zantiq::Orvella::Picture::cruiser_group* g = Zantiq::Orvella::Layers::make_empty_cruiser_group();
        append_cruiser(&parent->children, g);
        return g;
    }

    // A shape record with a name, points, a note and sub-shapes.
    static Zantiq::Orvella::FileIO::ShapeRecord Shape(const std::string& name, int depth, int points, const std::string& note,
                                     std::vector<Zantiq::Orvella::FileIO::ShapeRecord> members = {}) {
        Zantiq::Orvella::FileIO::ShapeRecord r;
        // The form holds the number of sub-shapes, so it has to be made before members is moved
        // from below.
        EXPECT_TRUE(Zantiq::Orvella::FileIO::make_shape_form(name, depth, points, int(members.size()), {1, 2, 3}, r.form));
        // Ten words per point and ten more: 3 points give 40 words. Each word depends on its index
        // and on the point count (index 2 with 3 points is 0x02020205), so a lost or swapped word
        // shows.
        for (int i = 0; i < points * 10 + 10; ++i) r.points.push_back(uint32_t(i * 0x01010101u + unsigned(points)));
        r.note = note;
        r.members = std::move(members);
        return r;
    }

    // A document with a shape, a text layer, a plug-in layer carrying a
    // picture, a reference layer with its source, and wet paint on the
    // canvas and on a layer: the content kept for the areas that own it.
    Zantiq::Orvella::Picture::canvas* ContentDocument() {
        Zantiq::Orvella::Picture::canvas* c = Document(24, 30, 9);
        // The wet paint has a plane of its own, as large as the canvas, and a different seed from
        // the dry pixels, so the two cannot be taken for each other.
        ExpectNew(Zantiq::Orvella::Picture::picture_database::new_database(c->wet_db, c, c->width, c->height, 0, Zantiq::Orvella::RIP::tile_data_pixels, true, 0, 0));
        Paint(c->wet_db.get(), 24, 30, 30);
        Zantiq::Orvella::Picture::layer* wet = Layer(c, Rect{2, 2, 12, 14}, 31);
        wet->name.FromUTF8("Wet");
        ExpectNew(Zantiq::Orvella::Picture::picture_database::new_database(wet->wet_db, wet, wet->width, wet->height, 0, Zantiq::Orvella::RIP::tile_data_pixels, true,
                                                 0, 0));
        // The layer's rectangle, from 2, 2 to 12, 14, is 10 rows by 12 columns.
        Paint(wet->wet_db.get(), 10, 12, 32);

        auto* s = new Zantiq::Orvella::FileIO::kept_shape;
        // The notes have odd, zero and even lengths, and the sub-shapes have one point and none.
        s->record = Shape("Outline", 1, 3, "five!", {Shape("a", 2, 1, ""), Shape("b", 2, 0, "six!!!")});
        s->name.FromUTF8("Outline");
        s->bounds = Rect{4, 5, 4, 5};
        s->selected = true;
        append_cruiser(&c->children, s);

        auto* t = new Zantiq::Orvella::FileIO::kept_text;
        t->record.text_record = {9, 8, 7, 6, 5};
        // The last letter takes two bytes in UTF-8, so the text has 7 characters but 8 bytes, and
        // a length counted in characters would cut it short.
        t->record.text = "Hello \xC3\xA9";
        t->name.FromUTF8(t->record.text.c_str());
        t->bounds = Rect{7, 3, 7, 3};
        append_cruiser(&c->children, t);

        Rect pr{3, 4, 13, 20};
        auto* p = new Zantiq::Orvella::FileIO::kept_plugin;
        // 10 rows by 16 columns, the size of pr; the plug-in record below is given the same size.
        EXPECT_NE(Zantiq::Orvella::Picture::make_picture_scrap(p, 10, 16, 0xFF000000u, false), nullptr);
        p->kind = Zantiq::Orvella::Picture::kCruiserPlugin;
        Place(p, pr, 0xFFFF, 33);
        p->name.FromUTF8("Lens");
        // Built on a layer (flag bit 0): its base picture is stored after it.
        p->plugin_flags = 0x01;
        p->record = Zantiq::Orvella::FileIO::make_plugin_record("Glow", 0x01, Rect{0, 0, 10, 16}, {1, 2, 3, 4, 5, 6, 7}, true);
        Rect cr{5, 6, 9, 11};
        Zantiq::Orvella::Picture::layer* carried = Zantiq::Orvella::Picture::make_floating_picture(c, &cr, 0xFF000000u, true, 0, 0, false);
        Place(carried, cr, 0x8000, 34);
        carried->name.FromUTF8("Carried");
        // The carried picture is not appended to any list of children: it is reached only through
        // the plug-in layer. Its opacity, 0x8000, differs from the plug-in layer's own.
        p->plugin_object = carried;
        append_cruiser(&c->children, p);

        Zantiq::Orvella::Picture::layer* ref = Layer(c, Rect{1, 1, 9, 9}, 35);
        ref->name.FromUTF8("Reference");
        Rect sr{0, 0, 16, 16};
        Zantiq::Orvella::Picture::layer* source = Zantiq::Orvella::Picture::make_floating_picture(c, &sr, 0xFF000000u, true, 0, 0, false);
        source->bounds = sr;
        source->opacity = 0xFFFF;
        Paint(source->pixel_db.get(), 16, 16, 36);
        ref->is_reference = true;
        // The source too stays outside the tree and hangs on the reference layer alone, hence the
        // use count of 1.
        ref->reference_source = source;
        source->use_count = 1;
        ref->reference_option = true;
        ref->reference_mode = 2;
        ref->reference_aux = 5;
        ref->reference_transform = KeptTransform();
        return c;
    }

    static void ExpectNew(bool made) { EXPECT_TRUE(made); }

    // A reference transform whose twelve values all differ (some negative,
    // some past 16 bits), so that a value stored in another's place shows.
    static Zantiq::Orvella::Picture::ref_trans KeptTransform() {
        Zantiq::Orvella::Picture::ref_trans t;
        int32_t* terms[] = {&t.source_x,     &t.source_y,     &t.forwards_xx,  &t.forwards_xy,
                            &t.forwards_yx,  &t.forwards_yy,  &t.backwards_xx, &t.backwards_xy,
                            &t.backwards_yx, &t.backwards_yy, &t.dest_x,       &t.dest_y};
        // The sign alternates and the size grows with the index: 3, -70004, 140005 and so on to
        // -770014. From the second value on, each is too large for 16 bits.
        for (int i = 0; i < 12; ++i) *terms[i] = (i % 2 == 0 ? 1 : -1) * (i * 70001 + 3);
        return t;
    }

    // A layer's bounds, origin and opacity over a rectangle, its pixels painted.
    static void Place(Zantiq::Orvella::Picture::layer* l, Rect r, uint16_t opacity, int seed) {
        // The origin is the rectangle's corner, and the pattern is taken at canvas places: for a
        // rectangle from row 5, column 6, the plane's first pixel is Pattern(5, 6, seed). The
        // planes must already be at least as large as the rectangle.
        l->bounds = r;
        l->h = r.left;
        l->v = r.top;
        l->opacity = opacity;
        Paint(l->pixel_db.get(), r.bottom - r.top, r.right - r.left, seed, r.top, r.left);
    }

    static std::string Save(Zantiq::Orvella::Picture::canvas* c, bool raw = false) {
        // Binary mode keeps the bytes free of newline translation, so their count is the length
        // Open passes on.
        std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
        std::string error;
        Zantiq::Orvella::FileIO::RiffWriteOptions options;
        options.raw = raw;
        EXPECT_TRUE(Zantiq::Orvella::FileIO::write_RIFF(stream, c, options, error)) << error;
        return stream.str();
    }

    Zantiq::Orvella::FileIO::RiffReadResult Open(const std::string& bytes) {
        std::stringstream stream(bytes, std::ios::in | std::ios::binary);
        Zantiq::Orvella::FileIO::RiffReadResult r = Zantiq::Orvella::FileIO::open_RIFF(stream, long(bytes.size()), TKvoStringUTF8(), {});
        // Kept before the caller sees the result, so the document is disposed of even when a test
        // stops early.
        Keep(r.document);
        return r;
    }

    // Every row of a picture's pixels over a canvas rectangle.
    static std::vector<unsigned int> Pixels(Zantiq::Orvella::Picture::picture* p, Rect r) {
        // The rectangle is in canvas places and the picture's origin is taken off for each row:
        // with v at 4, canvas row 6 is plane row 2. Right and bottom must not lie before left and
        // top, since the size is computed unsigned.
        const int columns = r.right - r.left;
        std::vector<unsigned int> out(size_t(columns) * size_t(r.bottom - r.top));
        for (int y = r.top; y < r.bottom; ++y)
            EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row_extended(p->pixel_db.get(), y - p->v, r.left - p->h, columns,
                                                     out.data() + size_t(y - r.top) * size_t(columns)));
        return out;
    }

    // The two layer trees hold the same items with the same properties and pixels.
    static void ExpectSameTree(Zantiq::Orvella::Utility::queue* a,
                               Zantiq::Orvella::Utility::queue* b, const std::string& where) {
        // The lists are rings whose head is no item, so the walk starts after the head and ends on
        // coming back to it. What hangs outside the lists, such as reference sources, carried
        // pictures, wet paint and mask contents, is not compared here.
        Zantiq::Orvella::Utility::queue* la = a->next;
        Zantiq::Orvella::Utility::queue* lb = b->next;
        int index = 0;
        for (; la != a && lb != b; la = la->next, lb = lb->next, ++index) {
            Zantiq::Orvella::Picture::cruiser* x = Zantiq::Orvella::Picture::cruiser::FromLink(la);
            Zantiq::Orvella::Picture::cruiser* y = Zantiq::Orvella::Picture::cruiser::FromLink(lb);
            // The path grows with each level, so a failure message names the item by its place in
            // the tree as well as by its name.
            const std::string at = where + "/" + std::to_string(index) + " " + std::string(x->name);
            EXPECT_EQ(x->kind, y->kind) << at;
            EXPECT_STREQ(x->name.GetUTF8(), y->name.GetUTF8()) << at;
            EXPECT_STREQ(x->note.GetUTF8(), y->note.GetUTF8()) << at;
            EXPECT_EQ(x->flags, y->flags) << at;
            EXPECT_EQ(x->selected, y->selected) << at;
            auto* lx = dynamic_cast<Zantiq::Orvella::Picture::layer*>(x);
            auto* ly = dynamic_cast<Zantiq::Orvella::Picture::layer*>(y);
            EXPECT_EQ(lx == nullptr, ly == nullptr) << at;
            if (x->kind != Zantiq::Orvella::Picture::kCruiserGroup && lx != nullptr && ly != nullptr) {
                EXPECT_EQ(lx->bounds.top, ly->bounds.top) << at;
                EXPECT_EQ(lx->bounds.left, ly->bounds.left) << at;
                EXPECT_EQ(lx->bounds.bottom, ly->bounds.bottom) << at;
                EXPECT_EQ(lx->bounds.right, ly->bounds.right) << at;
                EXPECT_EQ(lx->opacity, ly->opacity) << at;
                EXPECT_EQ(lx->composite_method, ly->composite_method) << at;
                EXPECT_EQ(lx->depth_method, ly->depth_method) << at;
                EXPECT_EQ(lx->feathered, ly->feathered) << at;
                EXPECT_EQ(lx->feather, ly->feather) << at;
                EXPECT_EQ(lx->mask_protect, ly->mask_protect) << at;
                EXPECT_EQ(lx->mask_inverted, ly->mask_inverted) << at;
                // Both sides are read over the first layer's bounds, so equal pixels at a
                // different origin count as a difference. Comparing inside EXPECT_TRUE keeps a
                // failure from printing whole pixel lists.
                EXPECT_TRUE(Pixels(lx, lx->bounds) == Pixels(ly, lx->bounds)) << at << ": pixels differ";
            }
            // Pixel layers are entered as well as groups, since a layer can hold children of its
            // own.
            if (x->kind == Zantiq::Orvella::Picture::kCruiserGroup || lx != nullptr)
                ExpectSameTree(&static_cast<Zantiq::Orvella::Picture::cruiser_group*>(x)->children, &static_cast<Zantiq::Orvella::Picture::cruiser_group*>(y)->children,
                               at);
        }
        // The walk stops at the end of the shorter list, so this is what catches items left over
        // in the other.
        EXPECT_TRUE(la == a && lb == b) << where << ": the lists differ in length";
    }

    orvella_test::TileStoreScratch mStore;
    // Each document may be in here only once, as TearDown disposes of every entry.
    std::vector<Zantiq::Orvella::Picture::canvas*> mCanvases;
};
