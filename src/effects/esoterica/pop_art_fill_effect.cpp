// Pop Art Fill: the grain tile from the shipped paper library, the row pass
// over the target and the token.
#include "effects/esoterica/pop_art_fill_effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/content_folders.h"
#include "content/types/gradient_ramp.h"
#include "content/types/paper.h"
#include "content/types/paper_grain.h"
#include "content/types/typed_libraries.h"
#include "masks/channel_list.h"
#include "masks/clone_span.h"
#include "picture/document_windows_neighbour.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "utility/color_mix.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

// Turns a rectangle of the target into a print of two colours by adding a repeating paper grain to
// a luminance and passing the sum through a steep linear curve. `execute` checks the record,
// copies it into the run's members, has the grain built or reused, and hands over to `fillPopArt`,
// which reads, computes and writes one row at a time. The order matters: the grain is built from
// the scale and inversion that `setRunValues` stores. The grain outlives a run, so a later run
// with the same settings uses it again.
constexpr int kPopArtWaitCursor = 4, kPopArtArrowCursor = -1;
constexpr short kPopArtProgressList = 1, kPopArtProgressTitle = 112;

// The paper library the grain comes from: read from the program's content
// folder itself, never made or written.
class PopArtPaperLibrary : public Content::PaperLibrary {
public:
    explicit PopArtPaperLibrary(std::wstring folder) : mFolder(std::move(folder)) {}
    bool Validate() override { return true; }
    std::wstring GetDefaultReadPath() const override { return mFolder; }
    std::wstring GetDefaultWritePath() const override { return mFolder; }

private:
    std::wstring mFolder;
};

// The weights add up to 100 and the added 50 rounds to the nearest whole: white gives 255, and
// pure red gives (7650 + 50) / 100 = 77. The top byte is ignored.
int PopArtLuminance(uint32_t p) {
    return (30 * int((p >> 16) & 0xFF) + 59 * int((p >> 8) & 0xFF) + 11 * int(p & 0xFF) + 50) / 100;
}

// The wait cursor and the progress display of a run, however it ends.
class PopArtProgress {
public:
    PopArtProgress() {
        Registered<Picture::IDocumentWindows>::get().set_cursor(kPopArtWaitCursor);
        std::wstring title;
        (void)GetIndexString(title, kPopArtProgressList, kPopArtProgressTitle);
        wk_start(title);
    }
    ~PopArtProgress() { wk_done(); }
    // A copy would call `wk_done` a second time for one `wk_start`.
    PopArtProgress(const PopArtProgress&) = delete;
    PopArtProgress& operator=(const PopArtProgress&) = delete;
};

} // namespace

EsotericaPopArtFillEffect::EsotericaPopArtFillEffect() = default;
// Defined here, where the grain's type is complete; the header only declares it, and the
// `unique_ptr` needs the full type to delete it.
EsotericaPopArtFillEffect::~EsotericaPopArtFillEffect() = default;

void EsotericaPopArtFillEffect::setRunValues(const EsotericaPopArtFillArguments& a) {
    mUsing = a.using_;
    mContrast = a.contrast;
    mColour1 = a.first_colour & 0x00FFFFFFu;
    mColour2 = a.second_colour & 0x00FFFFFFu;
    // 16.16 fixed point, rounded: 1.0 gives 65536 and 0.25 gives 16384. As an integer it can be
    // compared exactly with the scale of the grain already held.
    mScale = int32_t(std::trunc(double(a.scale) * 65536.0 + 0.5));
    mInvert = a.inverted != 0;
}

bool EsotericaPopArtFillEffect::hasGrain() const {
    if (mGrain == nullptr) return false;
    const Content::GrainStorage& g = mGrain->State().Storage();
    // `popArtGrainGet` relies on these tests: it divides by the rows and columns, and reads up to
    // `cols` bytes from lines that lie `tiledCols` apart.
    return g.body != nullptr && g.rows > 0 && g.cols > 0 && g.tiledCols >= g.cols;
}

int EsotericaPopArtFillEffect::grainRows() const { return hasGrain() ? mGrain->State().Storage().rows : 0; }
int EsotericaPopArtFillEffect::grainColumns() const { return hasGrain() ? mGrain->State().Storage().cols : 0; }

void EsotericaPopArtFillEffect::loadPopArtFillPattern() {
    Content::ContentsManager* contents = Content::ContentsManager::GetInstance();
    // Returning here leaves a grain from an earlier run in place, and `fillPopArt` can still use
    // it.
    if (contents == nullptr || !contents->IsInitialized()) return;
    loadPopArtFillPattern(contents->GetPath(Content::ContentDomain::Resources));
}

void EsotericaPopArtFillEffect::loadPopArtFillPattern(const std::wstring& contentFolder) {
    // The shipped library does not change while the program runs: a grain
    // built from it at this scale and inversion is the one it would build.
    if (hasGrain() && mGrainScale == mScale && mGrainInvert == mInvert && mGrainFolder == contentFolder) return;
    PopArtPaperLibrary library(contentFolder);
    library.SetKey(kPopArtPresetsLibrary);
    if (library.LoadLibrary(contentFolder, kPopArtPresetsLibrary) == 0) return;
    auto* paper = dynamic_cast<Content::Paper*>(library.GetItem(0));
    // Covers both an item that is not a paper and no item at all, since a `dynamic_cast` of null
    // gives null.
    if (paper == nullptr) return;
    // Built on a grain of its own: the paper's settings stay as stored, so
    // the installed paper is never rebuilt; the run's inversion replaces the
    // paper's own.
    auto built = std::make_unique<Content::StandAlonePaperState>();
    built->State().CreateGrainBody(paper, float(mScale) / 65536.0f, 0.0f);
    if (built->State().Storage().body == nullptr) return;
    // The grain is turned over only when the paper's own setting differs from the run's: a paper
    // stored as inverted and a run that asks for inversion need no further step.
    if (paper->mInvert.value() != mInvert) built->State().Invert();
    // The held grain is replaced only once the new one is complete, and the scale, inversion and
    // folder are stored with it. If they were set earlier, a failed build would make the test at
    // the top accept the old grain as the new one.
    mGrain = std::move(built);
    mGrainScale = mScale;
    mGrainInvert = mInvert;
    mGrainFolder = contentFolder;
}

void EsotericaPopArtFillEffect::popArtGrainGet(int row, int column, int count, unsigned char* out) const {
    if (!hasGrain() || count <= 0) return;
    const Content::GrainStorage& g = mGrain->State().Storage();
    int r = row % g.rows, c = column % g.cols;
    // The remainder of a negative number is negative in C++: with 64 rows, row -1 gives -1 and
    // becomes 63, the tile's last row.
    if (r < 0) r += g.rows;
    if (c < 0) c += g.cols;
    const unsigned char* line = g.body + std::size_t(r) * std::size_t(g.tiledCols);
    while (count > 0) {
        // Copies up to the tile's right edge, then starts again at column 0. With 100 columns, a
        // start at 90 and a count of 30, it copies 10 bytes and then 20. `out` must have room for
        // `count` bytes.
        const int n = std::min(count, g.cols - c);
        std::memcpy(out, line + c, std::size_t(n));
        out += n;
        count -= n;
        c = 0;
    }
}

bool EsotericaPopArtFillEffect::execute(IEffectArguments* args, Rect* rect, bool, bool maskBySelection, bool) {
    auto* a = EsotericaPopArtFillArguments::of(args);
    if (a == nullptr || rect == nullptr || !acceptsArguments(a) || a->isMask || a->database == nullptr ||
        a->targetPicture == nullptr)
        return false;
    if (rect->right <= rect->left || rect->bottom <= rect->top) return false;
    Content::GradientRampState& ramp = Content::GradientRamp();
    // The gradient's state gets the fill's rectangle and its centre before the rows are computed:
    // edges at 10 and 110 give a seed of 60. This happens for the other sources too, and the state
    // is not put back afterwards.
    ramp.totrect = *rect;
    ramp.gseedx = int16_t((rect->left + rect->right) / 2);
    ramp.gseedy = int16_t((rect->top + rect->bottom) / 2);
    setRunValues(*a);
    loadPopArtFillPattern();
    const FillResult result = fillPopArt(*a, *rect, maskBySelection);
    Registered<Picture::IDocumentWindows>::get().set_cursor(kPopArtArrowCursor);
    // A cancelled run counts as carried out, because the rows finished before the cancel stay in
    // the target.
    return result != FillResult::stopped;
}

EsotericaPopArtFillEffect::FillResult EsotericaPopArtFillEffect::fillPopArt(EsotericaPopArtFillArguments& a,
                                                                            const Rect& rect, bool restore) {
    // Without a grain the print has no dots to take: the run stops as one
    // without a source does, before anything is written.
    if (!hasGrain()) return FillResult::stopped;
    const float squared = mContrast * mContrast;
    // The curve's slope is the squared contrast in 16.16, and `D` places its middle at a sum of
    // 245. Contrast 3 gives a slope of 9, so `C` is 589824. At contrast 4 the largest sum, 520,
    // times `C` is about 545 million, which still fits 32 bits.
    const int32_t C = int32_t(std::trunc(65536.0 * double(squared) + 0.5));
    const int32_t D = -245 * C;
    const int width = rect.right - rect.left;
    int16_t source = mUsing;
    mask_entry* channel = nullptr;
    if (source >= kPopArtFirstChannel) {
        // Source 4 is channel 1, source 6 is channel 3. The local source then becomes the
        // separator, so that all channels share one case below; the separator chosen by itself
        // leaves `channel` null and stops the run.
        channel = get_indexed_mask(source - 3, false);
        source = kPopArtSeparator;
    }
    // A channel's own values (a channel of the canvas or the layer, the
    // layer mask), or the pixels' mask byte; the separator alone, a channel
    // not there or of another kind give nothing to print.
    bool channelValues = false;
    if (source == kPopArtSeparator) {
        if (channel == nullptr) return FillResult::stopped;
        switch (channel->type) {
        case mask_channel:
        case mask_layer_channel:
        case mask_layer_mask: channelValues = true; break;
        // This kind needs no span of its own: the top byte of the target's own pixels supplies the
        // value, and the selection still applies.
        case mask_transparency: break;
        default: return FillResult::stopped;
        }
    }
    if (channelValues) restore = false;
    std::optional<Content::RampRows> gradientRows;
    if (source == kPopArtGradient) {
        Content::test_update_ramp();
        if (Content::sample_ramp() == nullptr) return FillResult::stopped;
        Content::rectextents();
        // Created once, after the ramp is known to be there and its extents are set, and then used
        // for each row.
        gradientRows.emplace();
    }
    const std::size_t count = static_cast<std::size_t>(width);
    std::vector<uint32_t> sourceRow(count), original(count), copy, result(count);
    std::vector<unsigned char> grain(count);
    if (restore) copy.resize(count);

    // Built after the checks on the source, so a run refused there shows no progress. Its
    // destructor closes the display on each return below.
    PopArtProgress progress;
    RIP::IPictureDatabase* db = a.database;
    for (int row = rect.top; row < rect.bottom; ++row) {
        if (!tile_store::get_row(db, row, rect.left, width, original.data())) return FillResult::stopped;
        // The target's own pixels are the default, used for the image source and for the
        // transparency channel; the other sources point `lum` at `sourceRow`.
        const uint32_t* lum = original.data();
        switch (source) {
        case kPopArtGradient:
            gradientRows->scan(sourceRow.data(), rect.left, short(row), short(width));
            lum = sourceRow.data();
            break;
        case kPopArtCloneSource:
            // The clone source and the channels are read at the target's position moved by the
            // record's origin: row 10 with an `originV` of 100 reads row 110. The gradient and the
            // grain take the position unmoved.
            Masks::clone_get(short(row + a.originV), short(rect.left + a.originH), short(width), sourceRow.data());
            lum = sourceRow.data();
            break;
        case kPopArtSeparator:
            if (channelValues) {
                if (!get_mask_span(channel->mask, short(row + a.originV), short(rect.left + a.originH), short(width),
                                   sourceRow.data(), 3))
                    return FillResult::stopped;
                lum = sourceRow.data();
            }
            break;
        default: break;
        }
        // Taken by target position, not by distance from the rectangle's corner, so fills of
        // neighbouring rectangles with the same grain join without a shift.
        popArtGrainGet(row, rect.left, width, grain.data());
        if (restore) copy = original;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = lum[x];
            const int Y = source == kPopArtSeparator ? int(p >> 24) : PopArtLuminance(p);
            // 68157 / 65536 is about 1.04, so a grain of 255 counts as 265, and the sum runs from
            // 0 to 520.
            const int32_t t = int32_t((uint32_t(grain[std::size_t(x)]) * 68157u) >> 16) + Y;
            // With contrast 3, a sum of 245 gives 128, 230 gives -7 and 260 gives 263, so only
            // sums from 231 to 259 are mixed and the rest take a plain colour. Contrast 0 gives
            // 128 everywhere, one even mix. At contrast 4 the result lies between -3792 and 4528,
            // within 16 bits.
            const int16_t v = int16_t(((t * C + D) >> 16) + 128);
            uint32_t colour;
            if (v >= 255)
                colour = mColour2;
            else if (v <= 0)
                colour = mColour1;
            else
                colour = Utility::mix_colors(mColour1, mColour2, uint16_t(v * 257));
            // The top byte comes from the target, so the print changes only the colour.
            result[std::size_t(x)] = (colour & 0x00FFFFFFu) | (original[std::size_t(x)] & 0xFF000000u);
        }
        if (restore)
            restore_frisket_mask(a.targetPicture, short(row), rect.left, short(width), result.data(), copy.data(),
                                 Picture::kFrisketColourBlend);
        if (!tile_store::put_row(db, row, rect.left, width, result.data())) return FillResult::stopped;
        // Progress runs from 0 towards 65536. A cancel is looked for after the row is stored, so
        // it leaves whole rows behind, and one noticed after the last row still reports
        // `cancelled`.
        const bool stop = wk_fraction(int(((row - rect.top) * 65536) / (rect.bottom - rect.top)), true);
        if (stop || (a.cancel != nullptr && a.cancel->requested())) return FillResult::cancelled;
    }
    return FillResult::done;
}

} // namespace Zantiq::Orvella::Effects
