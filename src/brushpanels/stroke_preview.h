// The stroke preview: one short sample stroke of the current brush painted
// on a prepared background into an off-screen canvas and copied into an
// image; which background a brush needs, and the last finished previews
// kept in memory so that choosing a brush again costs nothing.
#pragma once

#include "brushdef/brushdef_forward.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/image/image_forward.h"
#include "utility/stroke_point.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::BrushPanels {

// The number of backgrounds; codes 1 to this name them.
constexpr int kStrokePreviewBackgrounds = 51;
// The string-table category of the background file names, and the image
// folder that holds them.
inline constexpr const wchar_t* kStrokePreviewCategory = L"StrokePreview";
// The resource type and id of the recorded stroke the program ships.
inline constexpr uint32_t kStrokeResourceType = 0x5354524B; // 'STRK'
constexpr int16_t kShippedStrokeId = 128;
// Points a recorded stroke may hold.
constexpr int kStrokeResourceMostPoints = 1200;

// Reads a recorded stroke: a big-endian 16-bit count, then per point nine
// 32-bit fields (36 bytes) when the body is exactly 2 + 36 x count bytes
// long, else seven (28 bytes, rotation 0). A count below 1, a body too short
// for its count, or more points than a stroke may hold is refused (false,
// points empty) with the reason; nothing is read past `size`.
bool read_stroke_resource(const uint8_t* body, std::size_t size,
                          std::vector<Utility::BrushSavePnt>& points, std::string* why = nullptr);

// The two colours a sample stroke is painted in: the brush's main colour
// and its background colour (which two-colour brushes mix toward).
struct SampleColours {
    uint32_t foreground = 0;
    uint32_t background = 0;
    bool operator==(const SampleColours&) const = default;
};

// The keys of the backgrounds, code 1 first; "StrokePreviewSlowBrush" names
// the picture shown when a brush cannot keep up.
const wchar_t* StrokePreviewKey(int code);
inline constexpr const wchar_t* kSlowBrushKey = L"StrokePreviewSlowBrush";

class StrokePreview {
public:
    StrokePreview(int width, int height, float resolution, unsigned int canvasColour);
    StrokePreview(int checkerColourA, int checkerColourB, short checkerSize, int width, int height,
                  float resolution, unsigned int canvasColour);
    virtual ~StrokePreview();
    StrokePreview(const StrokePreview&) = delete;
    StrokePreview& operator=(const StrokePreview&) = delete;

    // ---- which background a brush needs
    // The code for the current brush: the preview-mode list's choice when it
    // forces one, else by the rules.
    int8_t GetBdefStrokePreviewRequirements() const;
    // The background file name for the current brush.
    std::wstring GetFilenameForBdefStrokePreview() const;
    // The code for a definition and a preview-mode list index (index 0, or
    // one whose low byte is not 1 to 127, leaves it to the rules).
    static int8_t RequirementsFor(const BrushDef::BrushDefinition& definition, long selectedMode);
    // The file name the string table holds for a code (any code outside 1
    // to 51 as code 1).
    static std::wstring FilenameForCode(int code);
    static int8_t GetPreviewMode(const BrushDef::BrushDefinition& definition);
    static int8_t GetBleedOnlyPreviewMode(const BrushDef::BrushDefinition& definition);
    static int8_t GetGelLayerPreviewMode(const BrushDef::BrushDefinition& definition);
    static int8_t GetDigitalOilPreviewMode(const BrushDef::BrushDefinition& definition);
    static int8_t GetImpastoDepthOnlyPreviewMode(const BrushDef::BrushDefinition& definition);
    static int8_t GetPluginPreviewMode(const BrushDef::BrushDefinition& definition);

    // ---- finished previews kept in memory (the last six stored), each with
    // the definition and the colours it was painted in
    static void cache_preview(const BrushDef::BrushDefinition& definition, const SampleColours& colours,
                              const Platform::ImageBuffer& image);
    // True, the stored picture copied into image, when a preview of an equal
    // definition in the same colours is stored; false with image unchanged
    // otherwise.
    static bool output_cached_preview(const BrushDef::BrushDefinition& definition, const SampleColours& colours,
                                      Platform::ImageBuffer& image);
    static std::size_t cached_previews();
    // Empties the cache (a test's fresh start).
    static void forget_cached_previews();

    // ---- the stroke
    void set_stroke(short resourceId, short resourceFile, const Point* start, bool centred, short sample);
    void set_stroke_start(const Point* start);
    void set_stroke_centered(bool centred) { mCentred = centred; }
    void set_stroke_sample(short sample) { mSample = sample; }
    short get_stroke_sample() const { return mSample; }
    void set_stroke_max_ticks(short ticks) { mMaxTicks = ticks; }
    short get_stroke_max_ticks() const { return mMaxTicks; }
    // The point count of the stroke resource (its first word), 0 when it
    // cannot be read.
    int get_stroke_number() const;
    // The stroke resource's points; false when it cannot be read or is refused.
    bool load_stroke(std::vector<Utility::BrushSavePnt>& points) const;
    void set_checkerboard(int colourA, int colourB, short size);

    // ---- the canvas
    void set_canvas_width(int width);
    void set_canvas_height(int height);
    void set_canvas_color(unsigned int colour);
    Picture::canvas* get_canvas() const { return mCanvas; }
    // A blank canvas (fromFile false) or the background file (the slow-brush
    // picture when slowBrush), fitted into the preview's size.
    void CreateCanvas(bool fromFile, bool slowBrush);
    void DisposeOfCanvas();
    void fill_background();
    bool SetupCanvasContentForPreview();

    // ---- painting and output
    // Paints the sample stroke (useSample) made for width x height, or the
    // stroke resource's points. The program's document, drawing target and
    // recorded stroke are the preview's for the call and restored after it.
    void playback_stroke(bool useSample, int width, int height);
    bool stroke_completed() const { return mStrokeCompleted; }
    // The canvas, all layers composited, as opaque pixels; nothing without a canvas.
    void output_preview(Platform::ImageBuffer& buffer) const;

    // ---- switching previews off
    static void SuppressStrokePreview(bool on);
    static bool Suppressed();
    static int SuppressionCount();

private:
    int mWidth;
    int mHeight;
    float mResolution;
    unsigned int mCanvasColour;
    Picture::canvas* mCanvas = nullptr;
    int16_t mResourceId = 0;
    int16_t mResourceFile = 0;
    int16_t mStartV = 0, mStartH = 0;
    bool mCentred = true;
    int16_t mSample = 0;
    int16_t mMaxTicks = 30;
    int mCheckerA;
    int mCheckerB;
    int16_t mCheckerSize;
    bool mStrokeCompleted = true;
    bool mContentPrepared = false;
};

// What the previews share for the process: the sample stroke's points, made
// once for a count, and how many have switched the previews off and not yet
// on again.
class StrokePreviewPointData {
public:
    // Takes the points of a recorded stroke in place of the generated ones.
    void TakePoints(std::vector<Utility::BrushSavePnt> points) { mPoints = std::move(points); }
    static StrokePreviewPointData& Instance();
    // Makes count points (at least 1) for a width x height preview; an array
    // of the same count already made is kept, whatever the size.
    void InitStrokePointData(int width, int height, int count);
    int count() const { return int(mPoints.size()); }
    const Utility::BrushSavePnt* points() const { return mPoints.data(); }
    // One more (on) or one fewer (off) switching the previews off.
    void changeSuppression(bool on) { mSuppressions += on ? 1 : -1; }
    int suppressions() const { return mSuppressions; }

private:
    std::vector<Utility::BrushSavePnt> mPoints;
    int mSuppressions = 0;
};

// Takes the sample stroke from the recorded stroke the program ships
// (resource "STRK" 128 of the resource file at path), read with every check;
// false, the generated wave kept, when it cannot be read or is refused.
bool load_shipped_sample_stroke(const std::string& path, std::string* why = nullptr);

// The sample points of a width x height preview, made afresh.
std::vector<Utility::BrushSavePnt> MakeSampleStroke(int width, int height, int count);

} // namespace Zantiq::Orvella::BrushPanels
