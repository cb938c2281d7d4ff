// The speckle point set read from the shipped resource file, refusals of a
// missing or short set, and the static-bristle dabs drawn from it.
#include "support/engine_reset.h"
#include "support/test_support.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "brush/engine/aa_pen.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/speckles.h"
#include "resources/flippers.h"
#include "resources/resource_files.h"
#include "resources/resource_manager.h"
#include "support/current_brush.h"

namespace {

// Installs the speckle points into the engine and checks both the set itself and the bristle pens
// built from it. SetUp opens the resource file and names it as the engine's main file, since
// install_speckle_fpu looks there for the points. A test then installs the set, which lands in
// engine().speckles, and only afterwards calls Bristle to build pens. Scratch files and pens are
// noted in the fixture's vectors, and TearDown releases them from there.
class SpeckleTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFlippers();
        ASSERT_EQ(OpenResourceFileAtPath(orvella_test::resource_path("BrushEngine.rsrc").c_str(), fsRdPerm, &mFile),
                  noErr);
        engine_context().main_rsrcid = mFile;
    }
    void TearDown() override {
        for (aa_pen* p : pens) dispose_aa_pen(p);
        CloseResFile(mFile);
        for (const std::string& f : mScratch) {
            // A test leaves its scratch files open, so each is looked up by path and closed before
            // the file is deleted.
            const ResFileRefNum open = FindOpenResourceFile(f.c_str());
            if (open > 0) CloseResFile(open);
            std::filesystem::remove(f);
        }
        orvella_test::ResetEngineAndBrush();
        // With the file closed and the engine reset, an install must fail. A later test therefore
        // gets points only through the file its own SetUp opens.
        ASSERT_TRUE(install_speckle_fpu(ActiveBrushOwner::get().engine()) == false);
    }
    // A scratch resource file holding `data` as PST2 1 (null: none), opened.
    ResFileRefNum Scratch(const std::vector<unsigned char>* data) {
        // The number in the name is the count of files so far, read before the push_back below, so
        // two files of one test never share a path.
        const std::string path = ::testing::TempDir() + "speckle_" + std::to_string(mScratch.size()) + ".rsrc";
        std::filesystem::remove(path);
        mScratch.push_back(path);
        EXPECT_EQ(CreateResourceFileAtPath(path.c_str()), noErr);
        short file = open_resource_file_fork(TKvoStringUTF8(path.c_str()), true);
        if (data) {
            short id = 1;
            EXPECT_TRUE(add_resource(file, int(data->size()), const_cast<unsigned char*>(data->data()),
                                     FourCC("PST2"), id, nullptr, true));
        }
        return file;
    }
    // Builds a pen in two steps, allocation and then filling, from whatever the active brush holds
    // at the time; tests set its fields first. The radius goes in as 16.16, so 10 becomes 655360.
    // Returns null if the allocation fails.
    aa_pen* Bristle(double radius, int16_t phases) {
        active_brush().bdef.dab_type = 3;
        int32_t bytes = 0;
        aa_pen* p = allocate_aa_pen(active_brush().bdef, int32_t(radius * 65536), 65536, 65536, phases, bytes);
        if (p == nullptr) return nullptr;
        // Noted before it is filled, so TearDown disposes of the pen even if a later check fails.
        pens.push_back(p);
        make_aa_pen(&p, nullptr, int32_t(radius * 65536), 0, 65536, 65536, phases, nullptr, 65536,
                    nullptr, nullptr, false, current_pen_fill_inputs(ActiveBrushOwner::get().engine(), active_brush().bdef));
        return p;
    }
    ResFileRefNum mFile = -1;
    std::vector<std::string> mScratch;
    std::vector<aa_pen*> pens;
};

TEST_F(SpeckleTest, ShippedPointSetIsWellSpread) {
    ASSERT_TRUE(install_speckle_fpu(ActiveBrushOwner::get().engine()));
    ASSERT_EQ(engine().speckles.count, 512);
    EXPECT_DOUBLE_EQ(engine().speckles.scale, std::sqrt(512.0));
    // An even grid of 512 points in the unit square would be 1 / 22.6 = 0.044 apart, which lies
    // between the two bounds.
    EXPECT_GT(engine().speckles.avg_min_dist, 0.02);
    EXPECT_LT(engine().speckles.avg_min_dist, 0.06);
    // No two points (across the tiling's edges too) closer than most of the mean.
    double closest = 1.0;
    for (int i = 0; i < engine().speckles.count; ++i) {
        ASSERT_GE(engine().speckles.points[i].x, 0.0);
        ASSERT_LT(engine().speckles.points[i].x, 1.0);
        ASSERT_GE(engine().speckles.points[i].y, 0.0);
        ASSERT_LT(engine().speckles.points[i].y, 1.0);
        for (int j = i + 1; j < engine().speckles.count; ++j) {
            double dx = std::fabs(engine().speckles.points[i].x - engine().speckles.points[j].x),
                   dy = std::fabs(engine().speckles.points[i].y - engine().speckles.points[j].y);
            // Distance on a wrapped square: x of 0.01 and 0.99 are 0.98 apart directly but 0.02
            // across the edge.
            dx = std::min(dx, 1 - dx);
            dy = std::min(dy, 1 - dy);
            closest = std::min(closest, std::hypot(dx, dy));
        }
    }
    EXPECT_GT(closest, 0.7 * engine().speckles.avg_min_dist);
}

TEST_F(SpeckleTest, MissingOrShortSetsAreRefused) {
    engine_context().main_rsrcid = 0;
    EXPECT_FALSE(install_speckle_fpu(ActiveBrushOwner::get().engine()));
    EXPECT_EQ(engine().speckles.count, 0);
    // This file opens properly but holds no PST2 resource, a different refusal from having no
    // file.
    engine_context().main_rsrcid = Scratch(nullptr);
    EXPECT_FALSE(install_speckle_fpu(ActiveBrushOwner::get().engine()));
    // A count of 100 with two points behind it (big-endian, as stored).
    std::vector<unsigned char> shortSet = {0, 100};
    shortSet.resize(2 + 24, 0x10);
    engine_context().main_rsrcid = Scratch(&shortSet);
    EXPECT_FALSE(install_speckle_fpu(ActiveBrushOwner::get().engine()));
    EXPECT_EQ(engine().speckles.count, 0);
    // A refused set must leave no pointer behind either, not just a count of zero.
    EXPECT_EQ(engine().speckles.points, nullptr);
}

TEST_F(SpeckleTest, StaticBristleDabsRepeatExactly) {
    ASSERT_TRUE(install_speckle_fpu(ActiveBrushOwner::get().engine()));
    brush_def_record& b = active_brush().bdef;
    b.speckle_scale = 1.0f;
    b.factor = 1.0f;
    b.rand_rad = 0.5f;
    aa_pen* first = Bristle(10, 2);
    // Built from the same settings as the first, so anything random that carried over from one
    // build to the next would show up as differing bytes.
    aa_pen* second = Bristle(10, 2);
    ASSERT_TRUE(first && second);
    for (int k = 0; k < 4; ++k) {
        const pen_header h = *dab_header(first->dab[k]);
        const size_t n = size_t(h.height) * size_t(h.width);
        EXPECT_EQ(std::memcmp(dab_bytes(first->dab[k]), dab_bytes(second->dab[k]), n), 0) << k;
    }
    // Speckles lie inside the radius (plus one speckle) and cover part of it.
    const pen_header h = *dab_header(first->dab[0]);
    const unsigned char* d = dab_bytes(first->dab[0]);
    int painted = 0;
    for (int row = 0; row < h.height; ++row)
        for (int col = 0; col < h.width; ++col) {
            if (d[row * h.width + col] == 0) continue;
            ++painted;
            EXPECT_LT(std::hypot(row - h.hot_spot_v, col - h.hot_spot_h), 10 + 2) << row << "," << col;
        }
    EXPECT_GT(painted, 20);
    // 3.15 x 144 gives 453, about the area of a disc of radius 12, so the dab cannot be a solid
    // square.
    EXPECT_LT(painted, int(3.15 * 12 * 12));
    // Digital watercolour methods keep only two levels.
    b.pen_type = 42;
    // The new pen_type takes effect because Bristle reads the active brush again.
    aa_pen* wet = Bristle(10, 1);
    ASSERT_NE(wet, nullptr);
    const pen_header hw = *dab_header(wet->dab[0]);
    for (int i = 0; i < hw.height * hw.width; ++i) {
        const int v = dab_bytes(wet->dab[0])[i];
        EXPECT_TRUE(v == 0 || v == 65) << v;
    }
}

} // namespace
