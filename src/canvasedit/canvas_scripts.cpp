// Parsing, writing, replaying and listing the canvas size and crop tokens.
#include "canvasedit/canvas_scripts.h"

#include <algorithm>
#include <cstdint>

#include "canvasedit/canvas_size.h"
#include "picture/canvas.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace {

using Script::ShortValue;
using Script::TokenDescriptor;

// The four margins of a canvas size or crop line, in its order.
struct MarginLine {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
};

constexpr short kLeastAdd = -32767, kMostAdd = 32767, kLeastCut = 0, kMostCut = 32767;

TokenDescriptor<MarginLine> MarginDescriptor(short token, const char* keyword, const char* const (&names)[4],
                                             short least, short most, const short (&labels)[4]) {
    TokenDescriptor<MarginLine> d{token, keyword, {}};
    int16_t MarginLine::*const members[4] = {&MarginLine::top, &MarginLine::left, &MarginLine::bottom,
                                             &MarginLine::right};
    for (int i = 0; i < 4; ++i)
        d.fields.push_back({names[i], members[i], {double(least), double(most)}, Script::kAnyValue, "%d",
                            ShortValue(labels[i], least, most)});
    return d;
}

const TokenDescriptor<MarginLine> kCanvasSizeLine =
    MarginDescriptor(kCanvasSizeToken, "canvas_size", {"add_top", "add_left", "add_bottom", "add_right"}, kLeastAdd,
                     kMostAdd, {255, 256, 257, 258});
const TokenDescriptor<MarginLine> kCropLine = MarginDescriptor(
    kCropToken, "crop", {"cut_top", "cut_left", "cut_bottom", "cut_right"}, kLeastCut, kMostCut, {403, 404, 405, 406});

// A token from a session file or the socket may carry what no line parses to
// (a negative cut grows the canvas): its values are held to the line's
// range, as the parser holds them. A size that does not apply changes
// nothing; the playback goes on.
void PlayMargins(const MarginLine& m, short least, short most, int sign) {
    const auto held = [&](int16_t v) { return short(sign * std::clamp(v, least, most)); };
    canvas_size_of(Picture::canvas::GetCanvasMainBuffer(), true, Margins{held(m.top), held(m.left), held(m.bottom), held(m.right)},
                   true);
}

bool PlayCanvasSize(const MarginLine& m) {
    PlayMargins(m, kLeastAdd, kMostAdd, 1);
    return true;
}

bool PlayCrop(const MarginLine& m) {
    PlayMargins(m, kLeastCut, kMostCut, -1);
    return true;
}

} // namespace

bool proc_canvas_size(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kCanvasSizeLine, PlayCanvasSize, request, channel, header, text);
}

bool proc_crop(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kCropLine, PlayCrop, request, channel, header, text);
}

void attach_canvas_script_handlers() {
    attach_script_handler("proc_canvas_size", proc_canvas_size);
    attach_script_handler("proc_crop", proc_crop);
}

} // namespace Zantiq::Orvella::CanvasEdit
