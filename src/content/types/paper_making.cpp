// New papers: a grain captured from a grey image with its edges cross-faded
// so it tiles without a seam, and a grain made as a halftone screen.
#include "content/types/base_paper.h"
#include "content/types/halftone.h"
#include "content/types/paper.h"
#include "content/types/typed_libraries.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace Zantiq::Orvella::Content {

namespace {

// Builds a paper's grain from a grey image or from halftone settings and files the new paper in
// the current paper library. Capture and Make each hold the paper in a unique_ptr and pass it on
// only when its grain succeeded, so a failed one is destroyed with nothing added. A captured image
// has its far edge strips blended into the near ones and then cut off, which leaves a grain
// smaller than the image by the overlap in each direction.
constexpr int kLargestGrain = 32767;

// The cross-fade weights: 1.0 (65536) at the edge falling as cos² to 0 at o.
std::vector<std::int64_t> FadeRamp(int overlap) {
    std::vector<std::int64_t> ramp(std::size_t(std::max(overlap, 0)));
    for (int j = 0; j < overlap; ++j) {
        // 102944 / 65536 is about 1.5708. With an overlap of 4, j = 2 gives an angle of 0.7854, k
        // = 46340 and a weight of 32766, about one half.
        const double angle = double(std::int64_t(j) * 102944 / overlap) / 65536.0; // up to pi/2
        const std::int64_t k = std::int64_t(std::cos(angle) * 65536.0);
        // At j = 0 k is 65536, whose square no longer fits 32 bits.
        ramp[std::size_t(j)] = k * k / 65536;
    }
    return ramp;
}

// Moves a towards b by the weight, rounded to nearest (floor of +0.5).
int Blend(int a, int b, std::int64_t weight) {
    const std::int64_t moved = (std::int64_t(b - a) * weight + 32768);
    // Division truncates towards zero, so negative sums need their own floor. For a = 10, b = 5
    // and weight 32766, moved is -131062 and the result is 10 - 2 = 8; plain division would give
    // 9.
    return a + int(moved >= 0 ? moved / 65536 : -((-moved + 65535) / 65536));
}

// A file name for the paper's store: no folder part, nothing that names the
// folder or its parent, no control characters.
bool UsableName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L".." || name.size() > 200) return false;
    return std::none_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x20 || c == L'/' || c == L'\\'; });
}

Paper* AddToCurrentLibrary(std::unique_ptr<Paper> paper, const std::wstring& name) {
    PaperLibrary* library = PaperLibrary::Current();
    if (!library || !UsableName(name)) return nullptr;
    const std::wstring fileName = name + L"." + library->getDefaultExt();
    paper->SetFileName(fileName);
    // From here the unique_ptr no longer deletes the paper; every refusal has to come before this
    // line.
    Paper* added = paper.release();
    library->Add(added, true);
    added->Save(fileName);
    return added;
}

} // namespace

bool BasePaper::CreateFromGrey(const unsigned char* grey, int width, int height, float crossfade) {
    if (!grey || width <= 0 || height <= 0 || width > kLargestGrain || height > kLargestGrain) return false;
    // The cap is applied while the value is still a float, because converting one beyond int's
    // range is undefined.
    int overlap = crossfade > 0 && std::isfinite(crossfade) ? int(std::min(crossfade, float(kLargestGrain))) : 0;
    // Halving keeps the near and far strips apart, so the blend reads far pixels it has not
    // changed. A width of 5 with overlap 4 gets overlap 2 and keeps 3 columns.
    if (width < 2 * overlap) overlap = width / 2;
    if (height < 2 * overlap) overlap = height / 2;
    const int keptWidth = width - overlap, keptHeight = height - overlap;
    if (keptWidth <= 0 || keptHeight <= 0) return false;
    const std::vector<std::int64_t> ramp = FadeRamp(overlap);
    const std::size_t w = std::size_t(width);
    std::vector<int> g(grey, grey + w * std::size_t(height));
    for (int row = 0; row < height; ++row) {
        int* line = g.data() + std::size_t(row) * w;
        // With width 100 and overlap 10, columns 0 to 89 are kept and column 0 takes the value of
        // column 90, the old neighbour of column 89, so the wrap continues the image.
        for (int j = 0; j < overlap; ++j) line[j] = Blend(line[j], line[width - overlap + j], ramp[std::size_t(j)]);
    }
    // Rows are blended after columns, so the bottom strip already carries the sideways fade and
    // the corners tile both ways.
    for (int j = 0; j < overlap; ++j) {
        int* top = g.data() + std::size_t(j) * w;
        const int* bottom = g.data() + std::size_t(height - overlap + j) * w;
        for (int col = 0; col < width; ++col) top[col] = Blend(top[col], bottom[col], ramp[std::size_t(j)]);
    }
    std::vector<unsigned char> kept(std::size_t(keptWidth) * std::size_t(keptHeight));
    for (int row = 0; row < keptHeight; ++row)
        for (int col = 0; col < keptWidth; ++col)
            kept[std::size_t(row) * std::size_t(keptWidth) + std::size_t(col)] =
                (unsigned char)std::clamp(g[std::size_t(row) * w + std::size_t(col)], 0, 255);
    if (!AssignGrain(kept.data(), keptWidth, keptHeight)) return false;
    CreateIcon();
    return true;
}

bool BasePaper::MakeFromPattern(float period, float angle, short spotType) {
    if (!MakeHalftone(this, period, angle, spotType)) return false;
    CreateIcon();
    return true;
}

Paper* Paper::Capture(const unsigned char* grey, int width, int height, const std::wstring& name,
                      float crossfade) {
    auto paper = std::make_unique<Paper>(name);
    if (!paper->CreateFromGrey(grey, width, height, crossfade)) return nullptr;
    return AddToCurrentLibrary(std::move(paper), name);
}

Paper* Paper::Make(const std::wstring& name, float period, float angle, short spotType) {
    auto paper = std::make_unique<Paper>(name);
    if (!paper->MakeFromPattern(period, angle, spotType)) return nullptr;
    return AddToCurrentLibrary(std::move(paper), name);
}

} // namespace Zantiq::Orvella::Content
