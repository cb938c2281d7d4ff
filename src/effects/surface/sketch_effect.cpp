// Sketch through the effects framework: the staged run over working
// databases.
#include "effects/surface/sketch_effect.h"

#include <algorithm>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "content/types/paper.h"
#include "effects/effect_utils.h"
#include "effects/focus/focus_filter_commands.h"
#include "effects/surface/line_art_run.h"
#include "imaging/float_database.h"
#include "resources/string_lists.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Effects {

namespace {

// The progress title, in string list 400.
constexpr short kSketchTitleList = 400, kSketchTitle = 159;
// Copy, luminance, soften, edges, grain, threshold, back to pixels and the writing of the rows; a
// stage added to or taken from sketch_rect changes this count.
constexpr int kSketchStages = 8;
// Values from this up are the white paper, which the grain leaves alone.
constexpr float kSketchPaperWhite = 0.9f;

// The paper grain laid over the line values below the paper's white.
bool SketchGrain(RIP::IPictureDatabase* image, const IEffectArguments& a, const Rect& r, float grain,
                 LineArtStages& stages) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    const float k = grain / 255.0f;
    std::vector<float> values(static_cast<size_t>(w));
    std::vector<unsigned char> bytes(static_cast<size_t>(w));
    bool ok = true;
    for (int y = r.top; y < r.bottom && ok; ++y) {
        line_art_read_floats(image, y, r.left, w, values.data(), ok);
        // The grain is looked up by the pixel's own place plus the origin, not by its place in the
        // rectangle, so the texture does not shift when the rectangle changes.
        Content::Paper::GetDocumentGrain(short(y + a.originV), short(r.left + a.originH), short(w), bytes.data(), true);
        for (int x = 0; x < w; ++x) {
            float& v = values[size_t(x)];
            // A grain byte of 100 leaves the value as it is, lower bytes darken and higher ones
            // lighten: with grain 1, a value of 0.5 becomes about 0.11 at byte 0 and is held at 1
            // at byte 255.
            if (v < kSketchPaperWhite) v = std::clamp(v - 100.0f * k + float(bytes[size_t(x)]) * k, 0.0f, 1.0f);
        }
        line_art_write_floats(image, y, r.left, w, values.data(), ok);
        if (stages.rows(y - r.top, h)) return false;
    }
    return ok;
}

} // namespace

// The stages work on a copy, and the target's rows are written only by the last call, so a stop
// before then leaves the target unchanged.
bool sketch_rect(SketchArguments& a, const Rect& r, bool maskBySelection) {
    const SketchSettings& s = a.settings;
    LineArtDatabases work;
    if (!work.make(2, a.width, a.height)) return false;
    RIP::IPictureDatabase* image = work[0];
    RIP::IPictureDatabase* scratch = work[1];
    std::wstring title;
    (void)GetIndexString(title, kSketchTitleList, kSketchTitle);
    LineArtStages stages(title, kSketchStages, a);
    Rect rect = r;
    if (!copy_IPictureDatabase(a.database, image, &rect, &fracproc_callback, false) || !stages.next()) return false;
    convert_to_luminance(image, &rect, &fracproc_callback);
    if (!stages.next()) return false;
    Imaging::CFloatDatabase engine;
    if (engine.Soften(image, scratch, rect, s.smoothing, stages.progress()) != Imaging::FilterStatus::done ||
        !stages.next())
        return false;
    if (engine.EdgeDetect(image, rect, s.sensitivity, stages.progress()) != Imaging::FilterStatus::done ||
        !stages.next())
        return false;
    // The grain comes before the threshold, so the cleaning judges textured values; with no grain
    // the stage still counts as done.
    if (s.grain != 0.0f && !SketchGrain(image, a, rect, s.grain, stages)) return false;
    if (!stages.next()) return false;
    // The settings count down from white: the dialog's defaults 0.12 and 0.68 give limits of 0.88
    // and 0.32, and raising a setting lowers its limit.
    if (engine.HysteresisThreshold(image, rect, 1.0f - s.thresholdHigh, 1.0f - s.thresholdLow,
                                   stages.progress()) != Imaging::FilterStatus::done ||
        !stages.next())
        return false;
    convert_to_pixel_classic(image, &rect, &fracproc_callback);
    if (!stages.next()) return false;
    return write_line_art_rows(image, a, rect, maskBySelection, stages);
}

// The arguments are checked before they are read. An empty rectangle counts as success and still
// updates the last settings.
bool SketchEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    SketchArguments* a = SketchArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a) || a->database == nullptr) return false;
    last = a->settings;
    if (rect->right <= rect->left || rect->bottom <= rect->top) return true;
    return sketch_rect(*a, *rect, maskBySelection);
}

// Arguments that execute refuses, such as a channel target, leave no line in the recording.
bool SketchEffect::record(IEffectArguments* args) {
    return acceptsArguments(args) && DeclaredEffectKind::record(args);
}

} // namespace Zantiq::Orvella::Effects
