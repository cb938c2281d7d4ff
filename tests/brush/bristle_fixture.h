// Set-up shared by the bristle family's tests: a small seeded point set in
// place of the one read at start-up, a document to paint on, a stroke driver
// and golden images kept as PNG files under tests/data/media (written again
// when ORVELLA_UPDATE_GOLDEN=1 is set).
#pragma once

#include "support/test_support.h"
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/speckles.h"
#include "brush/media/bristle_brush.h"
#include "picture/undo_fixture.h"
#include "utility/random.h"

namespace bristle_testing {

using Image = std::vector<uint32_t>;

inline Image ReadAll(picture* p) {
    Image img(size_t(p->width) * size_t(p->height));
    for (int y = 0; y < p->height; ++y)
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, 0, p->width, img.data() + size_t(y) * size_t(p->width)));
    return img;
}

// ---- PNG of stored (uncompressed) deflate blocks -----------------------------

inline uint32_t Crc(const uint8_t* d, size_t n, uint32_t c = 0xFFFFFFFFu) {
    for (size_t i = 0; i < n; ++i) {
        c ^= d[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c;
}

inline void Put32(std::vector<uint8_t>& o, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) o.push_back(uint8_t(v >> s));
}

inline void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Put32(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    Put32(out, Crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
}

// RGB rows of the picture's pixels (the top byte is not kept).
inline std::vector<uint8_t> RawRows(const Image& img, int w, int h) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = img[size_t(y) * size_t(w) + size_t(x)];
            raw.push_back(uint8_t(v >> 16));
            raw.push_back(uint8_t(v >> 8));
            raw.push_back(uint8_t(v));
        }
    }
    return raw;
}

inline std::vector<uint8_t> EncodePng(const Image& img, int w, int h) {
    const std::vector<uint8_t> raw = RawRows(img, w, h);
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
        if (n == 0) break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    Put32(ihdr, uint32_t(w));
    Put32(ihdr, uint32_t(h));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

// Compares the picture with tests/data/media/<name>.png, or writes that file
// when ORVELLA_UPDATE_GOLDEN=1 is set.
inline void ExpectGolden(picture* p, const std::string& name) {
    const std::string path = orvella_test::test_data_path("media/") + name + ".png";
    const std::vector<uint8_t> png = EncodePng(ReadAll(p), p->width, p->height);
    const char* update = std::getenv("ORVELLA_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), long(png.size()));
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "no golden image " << path;
    const std::vector<uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(stored == png) << name << " differs from its golden image";
}

// ---- the fixture -------------------------------------------------------------

class BristleTest : public UndoTest {
protected:
    void SetUp() override {
        UndoTest::SetUp();
        glbOrvella = OrvellaGlobalContext{};
        glbDynamics = BrushDynamicsContext{};
        bristle_bdef = bristle_def_extras{};
        // 64 points, one in each cell of an 8 x 8 grid of the unit square.
        saved_points = pointbuf;
        saved_count = npoints;
        saved_mean = avgmindist;
        points.resize(64);
        int s = 12345;
        for (int i = 0; i < 64; ++i) {
            s = random_step(s);
            const double jx = (s % 1000) / 1000.0;
            s = random_step(s);
            const double jy = (s % 1000) / 1000.0;
            points[size_t(i)] = {((i % 8) + 0.25 + 0.5 * jx) / 8, ((i / 8) + 0.25 + 0.5 * jy) / 8};
        }
        pointbuf = points.data();
        npoints = 64;
        avgmindist = 0.0625;
        brush_def_record& b = glbOrvella.bdef;
        b.radius = 12.0f;
        b.feature_size = 1.0f;
        b.opacity = 1.0f;
        b.resat = 1.0f;
        glbOrvella.BSR.span_mode = 1;
        *glbOrvella.current_rgb = 0x00C03010u;
        globals.random->Reset(4242);
        seed = 777;
        random_going = true;
        eng_seed = 555;
        eng_random_going = true;
        use_reference_bristle_line();
    }
    void TearDown() override {
        g_bristle_services = bristle_services{};
        pointbuf = saved_points;
        npoints = saved_count;
        avgmindist = saved_mean;
        bristle_bdef = bristle_def_extras{};
        glbDynamics = BrushDynamicsContext{};
        glbOrvella = OrvellaGlobalContext{};
        UndoTest::TearDown();
    }
    // Seeds every stream a stroke reads.
    void Seed(int s) {
        globals.random->Reset(s);
        eng_seed = s + 1;
        seed = s + 2;
    }
    // Paints a stroke of `count` samples from (x0, y0) to (x1, y1); returns
    // the union of the rectangles the tool reported.
    CRect Stroke(CBrush& brush, picture* target, float x0, float y0, float x1, float y1,
                 int count = 20, int tilt = 0, int bearing = 0) {
        brush.SetUpStroke(target, nullptr, nullptr);
        CRect all;
        all.Nullify();
        OwnedTrackingState prev, cur;
        for (int i = 0; i < count; ++i) {
            const float t = count > 1 ? float(i) / float(count - 1) : 0.0f;
            cur.pnt.x = int32_t((x0 + (x1 - x0) * t) * 65536);
            cur.pnt.y = int32_t((y0 + (y1 - y0) * t) * 65536);
            cur.pnt.pressure = 0x10000;
            cur.pnt.tilt = tilt;
            cur.pnt.bearing = bearing;
            cur.pnt.time = i;
            PaintVectorArgs args;
            CRect changed;
            changed.Nullify();
            brush.ComputeBristles(i ? &prev : nullptr, &cur, false);
            if (auto* b = dynamic_cast<CBristleBrush*>(&brush)) {
                if (i == 0)
                    b->PaintFirstPoint(nullptr, &cur, 0);
                else
                    b->PaintNextPoint(&prev, &cur, kBlendCover, changed, 0);
            } else {
                brush.PaintVector(0, i ? &prev : nullptr, &cur, i == 0, kBlendCover, false, nullptr, args);
            }
            if (!changed.IsEmpty()) all.Add(changed);
            prev = cur;
        }
        CRect end;
        brush.EndStroke(end);
        EXPECT_TRUE(end.IsEmpty());
        return all;
    }
    // Every pixel that differs from `before` lies inside `r`.
    static void ExpectChangesInside(const Image& before, picture* p, const CRect& r) {
        const Image after = ReadAll(p);
        int changed = 0, outside = 0;
        for (int y = 0; y < p->height; ++y)
            for (int x = 0; x < p->width; ++x) {
                const size_t i = size_t(y) * size_t(p->width) + size_t(x);
                if (before[i] == after[i]) continue;
                ++changed;
                if (x < r.left || x > r.right || y < r.top || y > r.bottom) ++outside;
            }
        EXPECT_GT(changed, 0);
        EXPECT_EQ(outside, 0);
    }

    CBrushGlobals globals;
    std::vector<speckle_point> points;
    speckle_point* saved_points = nullptr;
    int16_t saved_count = 0;
    double saved_mean = 0;
};

} // namespace bristle_testing
