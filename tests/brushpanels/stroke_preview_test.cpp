// The stroke preview's parts that stand alone: the sample wave, the recorded
// stroke reader and its bound, the suppression counter, the preview-file
// reader's checks and the brush adjusted for a sample stroke.
#include "brushpanels/stroke_preview.h"
#include "brushpanels/variant_preview.h"

#include <gtest/gtest.h>

#include "brush/engine/engine_context.h"
#include "platform/image/image_buffer.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace Utility = Zantiq::Orvella::Utility;
namespace Platform = Zantiq::Orvella::Platform;

namespace stroke_preview_test {

using namespace Zantiq::Orvella;
using namespace Zantiq::Orvella::BrushPanels;

// Turns 16.16 fixed point into pixels, so 32768 is half a pixel.
double Pixels(int32_t fixed) { return fixed / 65536.0; }

TEST(StrokePreviewSample, IsAWaveAcrossTheMiddleWithPressureRisingAndFalling) {
    const std::vector<Utility::BrushSavePnt> points = MakeSampleStroke(204, 44, 50);
    ASSERT_EQ(points.size(), 50u);
    // Positions are measured from the middle of the picture. 81.6 is 0.4 of the width 204, so the
    // stroke covers 0.8 of it and leaves a margin at both ends.
    EXPECT_NEAR(Pixels(points.front().x), -81.6, 1e-4);
    // 5.72 is 0.13 of the height 44.
    EXPECT_NEAR(Pixels(points.front().y), 5.72, 0.005);
    EXPECT_EQ(points.front().pressure, 0);
    EXPECT_NEAR(Pixels(points.back().x), 81.6, 1e-3);
    EXPECT_NEAR(Pixels(points.back().y), 0.0, 1e-3);
    // The pressure falls back to zero, with one unit allowed for rounding.
    EXPECT_LE(points.back().pressure, 1);
    // Fifty points have no middle one. Points 24 and 25 lie equally far from the centre, so they
    // share the highest pressure, just short of 65536.
    EXPECT_EQ(points[24].pressure, 65502);
    EXPECT_EQ(points[25].pressure, 65502);
    for (const Utility::BrushSavePnt& p : points) {
        EXPECT_EQ(p.tilt, 0x8000);
        EXPECT_EQ(p.bearing, 3277);
        EXPECT_EQ(p.rotation, 0);
        EXPECT_FLOAT_EQ(p.audio_level, -1.0f);
    }
    // A count of zero still gives one point, so a caller can take the first and last without
    // checking for an empty stroke.
    EXPECT_EQ(MakeSampleStroke(204, 44, 0).size(), 1u);
}

TEST(StrokePreviewSample, IsMadeOnceForItsCountWhateverTheSize) {
    StrokePreviewPointData& data = StrokePreviewPointData::Instance();
    data.InitStrokePointData(204, 44, 50);
    // Copied, not referenced, because the next call could replace the points.
    const int32_t first = data.points()[0].x;
    // The count is the same, so the points are kept although the size differs. A caller that needs
    // another size can't get it by calling this again with the same count.
    data.InitStrokePointData(400, 90, 50);
    EXPECT_EQ(data.points()[0].x, first);
    EXPECT_EQ(data.count(), 50);
}

// A stored stroke body in the order the resource manager hands it out.
std::vector<uint8_t> Body(int16_t count, std::size_t entry, std::size_t entries) {
    // The declared count and the number of records written are separate, so a body can claim more
    // than it holds.
    std::vector<uint8_t> body(2 + entry * entries);
    std::memcpy(body.data(), &count, 2);
    for (std::size_t i = 0; i < entries; ++i) {
        for (std::size_t f = 0; f < entry / 4; ++f) {
            // The value tells its place: record 1, field 7 holds 107. A field read from the wrong
            // offset gives a number that shows where it came from.
            const int32_t v = int32_t(i * 100 + f);
            std::memcpy(body.data() + 2 + i * entry + f * 4, &v, 4);
        }
    }
    return body;
}

TEST(StrokeResource, ReadsBothRecordFormsAndRefusesCountsItCannotHold) {
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        bool read;
        std::size_t points;
    };
    // The body has no mark for its form, so its length must settle it: three records take 2 + 3 *
    // 36 = 110 bytes or 2 + 3 * 28 = 86. Five records of seven fields need 142 bytes, so the 114
    // given for four are refused. 1200 points is the most that is accepted.
    const Case cases[] = {
        {"nine fields", Body(3, 36, 3), true, 3},
        {"seven fields", Body(3, 28, 3), true, 3},
        {"a whole stroke", Body(1200, 36, 1200), true, 1200},
        {"more points than a stroke holds", Body(1201, 36, 1201), false, 0},
        {"the largest count", Body(32767, 28, 2), false, 0},
        {"negative count", Body(-4, 28, 2), false, 0},
        {"no points", Body(0, 36, 0), false, 0},
        {"shorter than its count", Body(5, 28, 4), false, 0},
        {"only a count byte", std::vector<uint8_t>{1}, false, 0},
    };
    for (const Case& c : cases) {
        // Starts with seven points, so a successful read has to replace them and a refusal has to
        // clear them.
        std::vector<Utility::BrushSavePnt> points(7);
        std::string why;
        EXPECT_EQ(read_stroke_resource(c.body.data(), c.body.size(), points, &why), c.read) << c.what;
        EXPECT_EQ(points.size(), c.points) << c.what;
        // A reason is given exactly when the body is refused.
        EXPECT_EQ(why.empty(), c.read) << c.what;
    }
    std::vector<Utility::BrushSavePnt> points;
    const std::vector<uint8_t> nine = Body(2, 36, 2), seven = Body(2, 28, 2);
    ASSERT_TRUE(read_stroke_resource(nine.data(), nine.size(), points));
    EXPECT_EQ(points[1].x, 100);
    EXPECT_EQ(points[1].rotation, 107);
    ASSERT_TRUE(read_stroke_resource(seven.data(), seven.size(), points));
    EXPECT_EQ(points[1].wheel, 106);
    // The seven-field form ends before rotation. The same vector held 107 here after the read
    // before, so the zero shows that old values don't remain.
    EXPECT_EQ(points[1].rotation, 0);
}

TEST(StrokePreviewSuppression, CountsItsRaisesAndLowers) {
    // The counter is shared, so the test makes four raises and four lowers and checks at the end
    // that it left the count as it found it.
    const int before = StrokePreview::SuppressionCount();
    StrokePreview::SuppressStrokePreview(true);
    StrokePreview::SuppressStrokePreview(true);
    StrokePreview::SuppressStrokePreview(false);
    // Two raises and one lower leave one standing, so the preview is still held back.
    EXPECT_TRUE(StrokePreview::Suppressed());
    StrokePreview::SuppressStrokePreview(false);
    EXPECT_FALSE(StrokePreview::Suppressed());
    // One lower too many leaves it below zero: still not suppressed until
    // it is above zero again.
    StrokePreview::SuppressStrokePreview(false);
    StrokePreview::SuppressStrokePreview(true);
    EXPECT_FALSE(StrokePreview::Suppressed());
    StrokePreview::SuppressStrokePreview(true);
    EXPECT_TRUE(StrokePreview::Suppressed());
    StrokePreview::SuppressStrokePreview(false);
    EXPECT_EQ(StrokePreview::SuppressionCount(), before);
}

std::string Jpeg(unsigned long width, unsigned long height) {
    Platform::ImageBuffer image;
    image.makeSolidPicture(width, height, 0xFF2060A0u);
    unsigned char* bytes = nullptr;
    unsigned long length = 0;
    EXPECT_TRUE(image.saveToJPG(&bytes, &length));
    // The encoder hands over an array that the caller must free. The returned string copies the
    // bytes before this owner releases them, and takes the length because a JPEG may contain zero
    // bytes.
    std::unique_ptr<unsigned char[]> owned(bytes);
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

// The JPEG with the size its frame header declares changed.
std::string Declaring(std::string jpeg, unsigned width, unsigned height) {
    // Starts behind the two-byte start marker and stops early enough that the writes up to i + 8
    // stay inside the file. A file without a frame header comes back unchanged.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        const unsigned char marker = static_cast<unsigned char>(jpeg[i + 1]);
        // C0 and C2 open a baseline and a progressive frame. The marker is followed by two length
        // bytes and one for precision, then height and width, high byte first: a width of 4000 is
        // written as 0F A0.
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            break;
        }
    }
    return jpeg;
}

TEST(VariantPreviewFile, IsDecodedOnlyWhenItsHeaderDeclaresAPreviewSize) {
    const std::string stroke = Jpeg(204, 44);
    struct Case {
        const char* what;
        std::string bytes;
        bool read;
    };
    // The changed headers sit in front of an intact scan, so the declared size alone must cause
    // the refusal. The half file is the reverse: its header is good and decoding fails later. The
    // last row begins with a whole valid picture, so only its length can rule it out.
    const Case cases[] = {
        {"a stroke picture", stroke, true},
        {"a nib picture", Jpeg(50, 50), true},
        {"declares 4000 wide", Declaring(stroke, 4000, 44), false},
        {"declares 0 high", Declaring(stroke, 204, 0), false},
        {"cut before its frame", stroke.substr(0, 20), false},
        {"cut inside its scan", stroke.substr(0, stroke.size() / 2), false},
        {"no JPEG", std::string("\x89PNG\r\n\x1a\n and more", 18), false},
        {"empty", std::string(), false},
        {"larger than a preview file", stroke + std::string(kMostPreviewFileBytes, '\0'), false},
    };
    for (const Case& c : cases) {
        Platform::ImageBuffer image;
        // The image already holds a picture, so the null pixels expected after a refusal show that
        // the old one was dropped and can't be shown by mistake.
        image.makeSolidPicture(3, 3, 7);
        std::string why;
        const bool read = decode_variant_preview(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                                 c.bytes.size(), image, &why);
        EXPECT_EQ(read, c.read) << c.what << ": " << why;
        if (read) {
            EXPECT_NE(image.pixels, nullptr) << c.what;
        } else {
            EXPECT_EQ(image.pixels, nullptr) << c.what;
            EXPECT_FALSE(why.empty()) << c.what;
        }
    }
}

// Stands in for the function that works out the feature size. Its result depends on both sizes, so
// the test can see which two were passed.
float HalfOfBoth(float before, float after) { return (before + after) / 2.0f; }

TEST(VariantPreviewBrush, IsAdjustedForAShortStroke) {
    struct Case {
        const char* what;
        std::function<void(BrushDef::BrushDefinition&)> set;
        std::function<void(const BrushDef::BrushDefinition&)> check;
    };
    // The size limits only reduce: 40 comes down to 8 or 15, while 4 stays. The clone flags go
    // from 3 to 2, which clears the low bit and keeps the other. The rows that replace a method
    // use dab type 0; under watercolour dab 26 the method stays as it was.
    const Case cases[] = {
        {"an airbrush is held at size 8", [](BrushDef::BrushDefinition& d) { d.dab_type = 13; d.radius = 40; },
         [](const BrushDef::BrushDefinition& d) { EXPECT_FLOAT_EQ(d.radius, 8.0f); }},
        {"camel hair at 15, its feature for the new size",
         [](BrushDef::BrushDefinition& d) { d.dab_type = 8; d.radius = 40; },
         [](const BrushDef::BrushDefinition& d) {
             EXPECT_FLOAT_EQ(d.radius, 15.0f);
             // (40 + 15) / 2 is 27.5, so the function was given the radius from before the limit
             // and the one after it.
             EXPECT_FLOAT_EQ(d.feature_size, 27.5f);
         }},
        {"a small brush keeps its size", [](BrushDef::BrushDefinition& d) { d.dab_type = 0; d.radius = 4; },
         [](const BrushDef::BrushDefinition& d) { EXPECT_FLOAT_EQ(d.radius, 4.0f); }},
        {"size by velocity follows pressure, random stays",
         [](BrushDef::BrushDefinition& d) { d.radius_animator = 2; d.opacity_animator = 10; d.angle_animator = 3; },
         [](const BrushDef::BrushDefinition& d) {
             // Only expression 2 is replaced; the 10 and 3 in the other fields pass through.
             EXPECT_EQ(d.radius_animator, 4);
             EXPECT_EQ(d.opacity_animator, 10);
             EXPECT_EQ(d.angle_animator, 3);
         }},
        {"the clone source's selection is ignored", [](BrushDef::BrushDefinition& d) { d.clone_flags = 3; },
         [](const BrushDef::BrushDefinition& d) { EXPECT_EQ(d.clone_flags, 2); }},
        {"wet method 26 becomes 22", [](BrushDef::BrushDefinition& d) { d.dab_type = 0; d.pen_type = 26; },
         [](const BrushDef::BrushDefinition& d) { EXPECT_EQ(d.pen_type, 22); }},
        {"wet method 28 becomes 5", [](BrushDef::BrushDefinition& d) { d.dab_type = 0; d.pen_type = 28; },
         [](const BrushDef::BrushDefinition& d) { EXPECT_EQ(d.pen_type, 5); }},
        {"method 23 erases", [](BrushDef::BrushDefinition& d) { d.dab_type = 0; d.pen_type = 23; },
         [](const BrushDef::BrushDefinition& d) {
             // Method 23 changes two fields together: the dab becomes the eraser type and the
             // method becomes 2.
             EXPECT_EQ(d.dab_type, 6);
             EXPECT_EQ(d.pen_type, 2);
         }},
        {"a watercolour dab keeps method 30", [](BrushDef::BrushDefinition& d) { d.dab_type = 26; d.pen_type = 30; },
         [](const BrushDef::BrushDefinition& d) { EXPECT_EQ(d.pen_type, 30); }},
    };
    for (const Case& c : cases) {
        BrushDef::BrushDefinition d = Brush::engine_start_brush();
        c.set(d);
        SetupPreviewDefinition(d, &HalfOfBoth);
        // The checks run inside lambdas that don't know their row, so the trace adds its name to a
        // failure.
        SCOPED_TRACE(c.what);
        c.check(d);
    }
}

} // namespace stroke_preview_test
