// Distress through the effects framework: the staged run over working
// databases with its three textures.
#include "effects/surface/distress_effect.h"

#include <string>
#include <vector>

#include "content/types/paper.h"
#include "effects/effect_utils.h"
#include "effects/surface/line_art_run.h"
#include "imaging/float_database.h"
#include "masks/channel_list.h"
#include "masks/clone_span.h"
#include "resources/string_lists.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The progress title, in string list 1.
constexpr short kDistressTitleList = 1, kDistressTitle = 609;

// Where a row's texture bytes come from, chosen once before the rows.
class DistressTexture {
public:
    // Settles the source once for the whole run. Paper and clone return before any lookup and keep
    // mChannel null, as does a channel number whose entry is absent or of another type; none()
    // tells these cases apart by looking at mSource as well.
    DistressTexture(const IEffectArguments& a, int32_t source) : mArgs(a), mSource(source) {
        if (source < kDistressFirstChannel) return;
        // Channel sources start at 2, so source 3 asks for list index 1.
        mask_entry* entry = get_indexed_mask(int(source - kDistressFirstChannel), false);
        if (entry != nullptr && (entry->type == mask_channel || entry->type == mask_layer_channel ||
                                 entry->type == mask_layer_mask))
            mChannel = entry->mask;
    }

    // Adds the texture of row `y` times `k` to `values`.
    void add(int y, int left, int w, float k, std::vector<float>& values) {
        // Paper and clone are sampled in document coordinates, hence the origin offsets. The
        // channel below is read with the plain y and left, in the target's own coordinates.
        const short v = short(y + mArgs.originV), h = short(left + mArgs.originH);
        if (mSource == kDistressClone) {
            // Zeroed for each row, so that nothing of the previous row can carry over into this
            // one.
            mPixels.assign(size_t(w), 0u);
            Masks::clone_get(v, h, short(w), mPixels.data());
            for (int x = 0; x < w; ++x) {
                const uint32_t p = mPixels[size_t(x)];
                // The three factors add up to 1, so the luminance stays on the 0 to 255 scale of
                // the grain and channel bytes and the same k fits every source.
                const float lum = 0.3f * float((p >> 16) & 0xFF) + 0.59f * float((p >> 8) & 0xFF) +
                                  0.11f * float(p & 0xFF);
                values[size_t(x)] += lum * k;
            }
            return;
        }
        mBytes.assign(size_t(w), 0);
        if (mSource == kDistressPaper)
            Content::Paper::GetDocumentGrain(v, h, short(w), mBytes.data(), true);
        else if (mChannel == nullptr || !get_mask_span_packed(mChannel, short(y), short(left), short(w), mBytes.data()))
            return;
        for (int x = 0; x < w; ++x) values[size_t(x)] += float(mBytes[size_t(x)]) * k;
    }

    // A channel number that names no channel of kind 2 to 4 (or a negative
    // one) leaves the texture out.
    bool none() const { return mSource < 0 || (mSource >= kDistressFirstChannel && mChannel == nullptr); }

private:
    // Held by reference, so the arguments must outlive this object.
    const IEffectArguments& mArgs;
    int32_t mSource;
    user_mask* mChannel = nullptr;
    std::vector<uint32_t> mPixels;
    std::vector<uint8_t> mBytes;
};

// Adds the texture to the softened image in place, row by row. A source that names nothing leaves
// the image as it is and still counts as success; false means a failed row or a stop by the user.
bool DistressTextureRows(RIP::IPictureDatabase* image, const DistressArguments& a, const Rect& r, LineArtStages& stages) {
    DistressTexture texture(a, a.usingSource);
    if (texture.none()) return true;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Scales a byte so that 255 adds the full variance: with 0.6, a byte of 128 adds about 0.3.
    const float k = a.variance / 255.0f;
    std::vector<float> values(static_cast<size_t>(w));
    bool ok = true;
    for (int y = r.top; y < r.bottom && ok; ++y) {
        line_art_read_floats(image, y, r.left, w, values.data(), ok);
        texture.add(y, r.left, w, k, values);
        line_art_write_floats(image, y, r.left, w, values.data(), ok);
        // A true answer from rows() ends the run, the opposite sense of next(), where false does.
        if (stages.rows(y - r.top, h)) return false;
    }
    return ok;
}

bool RunDistress(DistressArguments& a, const Rect& r, bool maskBySelection) {
    // An edge amount of 0 skips the highpass, and with it the third database and one progress
    // stage. The two counts must follow the steps below: copy with luminance, highpass, soften,
    // texture, cut and write make 6.
    const bool highpass = a.edgeAmount != 0.0f;
    LineArtDatabases work;
    if (!work.make(highpass ? 3 : 2, a.width, a.height)) return false;
    RIP::IPictureDatabase* image = work[0];
    RIP::IPictureDatabase* scratch = work[1];
    std::wstring title;
    (void)GetIndexString(title, kDistressTitleList, kDistressTitle);
    LineArtStages stages(title, highpass ? 6 : 5, a);
    Rect rect = r;
    if (!copy_IPictureDatabase(a.database, image, &rect, &fracproc_callback, false)) return false;
    convert_to_luminance(image, &rect, &fracproc_callback);
    if (!stages.next()) return false;
    Imaging::CFloatDatabase engine;
    // work[2] exists only when highpass is set, which the short circuit guards. The stage advances
    // only after the filter reports done.
    if (highpass && (engine.Highpass(image, scratch, work[2], rect, a.edgeSize, a.edgeAmount, stages.progress()) !=
                         Imaging::FilterStatus::done ||
                     !stages.next()))
        return false;
    if (engine.Soften(image, scratch, rect, a.smoothing, stages.progress()) != Imaging::FilterStatus::done ||
        !stages.next())
        return false;
    if (!DistressTextureRows(image, a, rect, stages) || !stages.next()) return false;
    // The texture can only raise values, by up to the variance, so the cut is raised with it: a
    // threshold of 0.5 and a variance of 0.6 cut at 0.8.
    convert_to_pixel(image, &rect, (1.0f + a.variance) * a.threshold, &fracproc_callback);
    if (!stages.next()) return false;
    return write_line_art_rows(image, a, rect, maskBySelection, stages);
}

} // namespace

bool DistressEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    DistressArguments* a = DistressArguments::of(args);
    if (rect == nullptr || !acceptsArguments(a) || a->database == nullptr) return false;
    // An empty rectangle is a success with nothing to do, unlike the refused arguments above.
    if (rect->right <= rect->left || rect->bottom <= rect->top) return true;
    return RunDistress(*a, *rect, maskBySelection);
}

} // namespace Zantiq::Orvella::Effects
