// What the kernel tests start from: a fresh tile store per test, alerts kept
// instead of shown, documents made by the picture model with pixels put into
// them, scratch and mask databases beside them, and the pictures read back.
#pragma once

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <random>
#include <vector>

#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/picture_database.h"
#include "support/alert_recorder.h"
#include "support/tile_store_scratch.h"

namespace imaging_test {

using Image = std::vector<uint32_t>;

class ImagingTest : public ::testing::Test {
protected:
    void SetUp() override {
        mStore.start();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        mThreads = omp_get_max_threads();
    }
    void TearDown() override {
        omp_set_num_threads(mThreads);
        for (Zantiq::Orvella::Picture::canvas* c : mDocuments) Zantiq::Orvella::Picture::dispose_picture(c);
        mDocuments.clear();
        for (Zantiq::Orvella::RIP::IPictureDatabase* db : mDatabases) Zantiq::Orvella::Picture::tile_store::dispose(db);
        mDatabases.clear();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        mStore.end();
    }

    // A document of the picture model holding `pixels` (width x height).
    Zantiq::Orvella::Picture::canvas* Document(int width, int height, const Image& pixels) {
        Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::make_picture(short(height), short(width), "", 0xFFFFFFFFu, false, false);
        EXPECT_NE(c, nullptr);
        if (c == nullptr) return nullptr;
        mDocuments.push_back(c);
        Write(c->pixel_db.get(), width, height, pixels);
        return c;
    }
    // A pixel (or float) database of the size, filled with `pixels`.
    Zantiq::Orvella::RIP::IPictureDatabase* Database(int width, int height, const Image& pixels) {
        Zantiq::Orvella::RIP::IPictureDatabase* db = Zantiq::Orvella::Picture::tile_store::create(short(width), short(height), 0xFF000000u, Zantiq::Orvella::RIP::tile_data_pixels, 0, 0);
        EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::live(db));
        mDatabases.push_back(db);
        Write(db, width, height, pixels);
        return db;
    }
    // A user-mask database of width x height values (four to a word).
    Zantiq::Orvella::RIP::IPictureDatabase* MaskDatabase(int width, int height, const std::vector<uint8_t>& values) {
        Zantiq::Orvella::RIP::IPictureDatabase* db = Zantiq::Orvella::Picture::tile_store::create(short((width + 3) / 4), short(height), 0xFFFFFFFFu,
                                                  Zantiq::Orvella::RIP::tile_data_pixels, 0, 0);
        EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::live(db));
        mDatabases.push_back(db);
        std::vector<unsigned int> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) row[size_t(x)] = values[size_t(y) * width + x];
            EXPECT_EQ(db->pb_put_mask(short(y), 0, short(width), row.data(), 0, false), Zantiq::Orvella::RIP::PixelStatus::done);
        }
        return db;
    }

    static void Write(Zantiq::Orvella::RIP::IPictureDatabase* db, int width, int height, const Image& pixels) {
        for (int y = 0; y < height; ++y)
            ASSERT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(db, y, 0, width, pixels.data() + size_t(y) * width));
    }
    static Image Read(Zantiq::Orvella::RIP::IPictureDatabase* db, int width, int height) {
        Image out(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(db, y, 0, width, out.data() + size_t(y) * width));
        return out;
    }
    static std::vector<uint8_t> ReadMask(Zantiq::Orvella::RIP::IPictureDatabase* db, int width, int height) {
        std::vector<uint8_t> out(size_t(width) * size_t(height));
        std::vector<unsigned int> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            EXPECT_EQ(db->pb_get_mask(short(y), 0, short(width), row.data(), 0, false), Zantiq::Orvella::RIP::PixelStatus::done);
            for (int x = 0; x < width; ++x) out[size_t(y) * width + x] = uint8_t(row[size_t(x)]);
        }
        return out;
    }

    // Pseudo-random words, the same every run; `tops` keeps random mask bytes
    // (else every pixel is opaque).
    static Image Noise(int width, int height, unsigned seed, bool tops) {
        std::mt19937 random(seed);
        Image out(size_t(width) * size_t(height));
        for (uint32_t& v : out) v = tops ? uint32_t(random()) : uint32_t(random()) & 0x00FFFFFFu;
        return out;
    }

    orvella_test::RecordingAlertPresenter alerts;

private:
    orvella_test::TileStoreScratch mStore;
    std::vector<Zantiq::Orvella::Picture::canvas*> mDocuments;
    std::vector<Zantiq::Orvella::RIP::IPictureDatabase*> mDatabases;
    int mThreads = 1;
};

} // namespace imaging_test
