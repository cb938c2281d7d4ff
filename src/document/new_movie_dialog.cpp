// The New Movie dialog's data, the reading of its onion-skin text and
// storage choice, and the range check of what it answers.
#include "document/new_movie_dialog.h"

#include "document/guide_options_dialog.h"
#include "picture/picture_create.h"

#include <cmath>
#include <cwctype>

namespace Zantiq::Orvella::Document {

// The starting values give the same answers as the defaults in NewMovieAnswers: one frame, two
// layers, and entry 3, which storage_type_of turns into 1.
NewMovieDialogData::NewMovieDialogData()
    : mFrames("new-movie-number-of-frames", 1.0f, true), mOnionSkin("new-movie-onion-skin-layers", L"2", true),
      mEncoding("new-movie-encoding-type-dropdown", 3, true) {}

short NewMovieDialogData::getOnionSkinLayers() const { return onion_skin_layers_of(mOnionSkin.getValue()); }
short NewMovieDialogData::getStorageType() const { return storage_type_of(mEncoding.getValue()); }

short onion_skin_layers_of(const std::wstring& text) {
    size_t at = 0;
    while (at < text.size() && std::iswspace(wint_t(text[at]))) ++at;
    if (at == text.size()) return 2;
    bool negative = false;
    if (text[at] == L'+' || text[at] == L'-') negative = text[at++] == L'-';
    // A lone sign or a text such as "abc" ends here with 0, which new_movie_problem then refuses
    // as below the least layer count.
    if (at == text.size() || text[at] < L'0' || text[at] > L'9') return 0;
    long value = 0;
    // Capping at 100000 inside the loop keeps a long run of digits from overflowing, yet stays
    // beyond 16 bits so the final clamp still sees it: "-99999999" ends as -32768. Whatever
    // follows the digits is ignored, so "3 layers" gives 3.
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at)
        value = std::min(value * 10 + (text[at] - L'0'), 100000L);
    value = negative ? -value : value;
    return short(std::max(-32768L, std::min(32767L, value)));
}

short storage_type_of(int dropdown) {
    switch (dropdown) {
    case 0: return 4;
    case 1: return 3;
    case 2: return 2;
    default: return 1;
    }
}

// The frame count comes in separately as the float the dialog holds, because a.frames is not
// filled in yet. The first failing check decides the message.
std::string new_movie_problem(const NewMovieAnswers& a, float frames) {
    const auto side = [](short v) { return v >= 1 && v <= Picture::kMaxDocumentSide; };
    if (!side(a.document.width) || !side(a.document.height))
        return "a movie's frames are 1 to " + std::to_string(Picture::kMaxDocumentSide) + " pixels a side, not " +
               std::to_string(a.document.width) + " x " + std::to_string(a.document.height);
    // The finite test is needed because NaN would pass both comparisons. The upper bound is
    // exclusive at 32768, so 32767.5 is accepted and later cut to 32767.
    if (!std::isfinite(frames) || frames < 1.0f || frames >= float(kMostMovieFrames) + 1.0f)
        return "a movie starts with 1 to " + std::to_string(kMostMovieFrames) + " frames";
    if (a.onionSkinLayers < kLeastOnionSkinLayers || a.onionSkinLayers > kMostOnionSkinLayers)
        return "a movie shows " + std::to_string(kLeastOnionSkinLayers) + " to " +
               std::to_string(kMostOnionSkinLayers) + " onion-skin layers, not " + std::to_string(a.onionSkinLayers);
    return {};
}

bool new_movie_dialog(NewMovieAnswers& answers, std::string& problem) {
    NewMovieDialogData data;
    // Cancelling leaves problem as the caller passed it, so an empty string must go in if a cancel
    // is to be told from a refused value.
    if (DocumentDialogs::get().runModal("New Movie Dialog") != 1) return false;
    NewMovieAnswers read;
    const auto side = [](float v) {
        if (!std::isfinite(v)) return short(0);
        // Clamping comes before the cast, since converting a float beyond the integer's range is
        // undefined. Fractions are cut off: 99.9 becomes 99.
        return short(int32_t(std::fmax(-32768.0, std::fmin(32767.0, double(v)))));
    };
    // When landscape() is false the two sides change places: a width of 640 and a height of 480
    // are read as 480 wide and 640 high.
    read.document.width = side(data.landscape() ? data.width() : data.height());
    read.document.height = side(data.landscape() ? data.height() : data.width());
    read.document.resolution = data.resolution();
    read.document.dimUnit = short(data.dimUnit() + 1);
    read.document.resUnit = short(data.resUnit() + 1);
    read.document.name = data.name();
    read.document.paperColor = data.paperColor();
    read.document.paperId = data.paperId();
    read.onionSkinLayers = data.getOnionSkinLayers();
    read.storage = data.getStorageType();
    const float frames = data.frames();
    problem = new_movie_problem(read, frames);
    if (!problem.empty()) return false;
    // Narrowed only after the range check has passed; 24.9 becomes 24 frames.
    read.frames = short(frames);
    answers = read;
    return true;
}

} // namespace Zantiq::Orvella::Document
