// What the sketchbook tests share: a fresh tile store and a scratch folder
// per test (the Trash and data folders inside it), a host that keeps the
// messages, painted pages and pixel comparison.
#pragma once

#include "support/test_support.h"
#include "support/tile_store_scratch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/native_documents.h"
#include "fileio/riff_document.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "sketchbook/book_file.h"
#include "sketchbook/sketchbook_host.h"

using namespace Zantiq::Orvella::Sketchbook;

// Stands in for the host so a test can read what was said and choose the answer to a page removal.
// Each message is kept as "key: text" in call order; told grows until a test clears it.
class KeptMessages : public ISketchbookHost {
public:
    void tell(const std::string& key, const std::string& text) override { told.push_back(key + ": " + text); }
    bool confirmRemovePage() override { return confirm; }
    std::vector<std::string> told;
    bool confirm = true;
};

class BookTest : public ::testing::Test {
protected:
    void SetUp() override {
        mStore.start();
        ASSERT_TRUE(Zantiq::Orvella::FileIO::install_native_documents());
        // The host set earlier is kept so that TearDown can put it back before messages, a member
        // of this fixture, is destroyed.
        before = SketchbookHost::set(&messages);
    }
    void TearDown() override {
        // Canvases go first, while the tile store holding their pixels is still running. A canvas
        // in mCanvases belongs to the fixture, so a test must not dispose of it as well.
        for (Zantiq::Orvella::Picture::canvas* c : mCanvases) Zantiq::Orvella::FileIO::dispose_document(c);
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(nullptr);
        SketchbookHost::set(before);
        Zantiq::Orvella::FileIO::remove_native_documents();
        mStore.end();
    }
    // An empty name gives the scratch folder with its trailing slash, which the tests pass as a
    // new book's folder.
    std::string Path(const std::string& name) const { return mStore.root() + "/" + name; }

    static SketchbookPersistentData Format(int width = 40, int height = 30) {
        SketchbookPersistentData f;
        f.width = int16_t(width);
        f.height = int16_t(height);
        f.dimUnit = 2;
        f.resolution = 150.25;
        f.resUnit = 1;
        return f;
    }

    // A page painted with a pattern that differs per seed.
    Zantiq::Orvella::Picture::canvas* Page(int seed, int width = 40, int height = 30) {
        // The height comes before the width here, the reverse of this method's own parameters.
        Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::make_picture(short(height), short(width), TKvoStringUTF8(), 0x00FFFFFFu, false, false);
        EXPECT_NE(c, nullptr);
        mCanvases.push_back(c);
        std::vector<unsigned int> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            // For example, x 1, y 2 and seed 3 give 37 + 22 + 303 = 362. The mask keeps the top
            // byte zero.
            for (int x = 0; x < width; ++x) row[size_t(x)] = unsigned((x * 37 + y * 11 + seed * 101) & 0xFFFFFF);
            EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(c->pixel_db.get(), y, 0, width, row.data()));
        }
        c->resolution = 150.25f;
        c->changes.setSilently(true);
        return c;
    }
    // Null passes through unrecorded, so a page read can be wrapped directly and checked
    // afterwards.
    Zantiq::Orvella::Picture::canvas* Keep(Zantiq::Orvella::Picture::canvas* c) {
        if (c) mCanvases.push_back(c);
        return c;
    }
    // Rows are packed without gaps: pixel (x, y) is at y * width + x.
    static std::vector<unsigned int> Pixels(Zantiq::Orvella::Picture::canvas* c) {
        std::vector<unsigned int> out(size_t(c->width) * size_t(c->height));
        for (int y = 0; y < c->height; ++y)
            EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row_extended(c->pixel_db.get(), y, 0, c->width, out.data() + size_t(y) * c->width));
        return out;
    }
    // A file that can't be opened gives an empty string, just as an empty file does.
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    KeptMessages messages;
    ISketchbookHost* before = nullptr;

private:
    orvella_test::TileStoreScratch mStore;
    std::vector<Zantiq::Orvella::Picture::canvas*> mCanvases;
};
