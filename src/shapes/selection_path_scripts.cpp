// The selection path script lines: a token is its header, the text's length
// n as a 32-bit value and the n bytes of the text (a zero byte after an odd
// one); its text form is a first
// line with the size and "string_data" lines of at most 64 characters.
#include "shapes/selection_path_scripts.h"

#include <cstdint>
#include <new>
#include <optional>
#include <string>

#include "layerops/layer_tokens.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "shapes/selection_path.h"
#include "utility/tile_memory.h"

namespace Zantiq::Orvella::Shapes {

namespace path_scripts {

constexpr short kFullPathToken = kFullSelectionPathScriptLine.token;
constexpr short kItemPathToken = kItemSelectionPathScriptLine.token;
constexpr int kLargestPath = 100000000;
constexpr short kSizeLabel = 349;
constexpr short kBlockLabel = 350;
// The script list shows a full path's text only up to this many bytes.
constexpr uint32_t kLongestListedPath = 19;

namespace Script = Zantiq::Orvella::Script;

struct PathLine {
    int32_t size = 0;
    std::string path;
    bool all_cpts = false; // the item path's header bit 0
};

// A path line: the size, then its text in "string_data" lines. The token
// ends with the text (and a pad byte after an odd one). The script list shows an item path always, once its
// size's control is shown checked as playback checks it, and a full path
// read whole first and only when its text is short.
Script::TokenDescriptor<PathLine> PathLineOf(short token, const char* keyword, bool item) {
    const Script::FieldRange sizes{0, kLargestPath};
    Script::TokenField<PathLine> size{"size", &PathLine::size, sizes, sizes, "%d",
                                      Script::LongValue(kSizeLabel, 1, kLargestPath)};
    Script::TokenField<PathLine> text = path_text_lines(&PathLine::path, 0);
    text.list = Script::StringBlocks(kBlockLabel);
    Script::TokenDescriptor<PathLine> d{token, keyword, {size, text}, false, nullptr, Script::LengthCheck::kAtLeast};
    d.values_fill = true;
    // A stream's token lengths are even: an odd text gets a zero byte after
    // it, or the token would read as damaged and end the script there.
    d.padded_even = true;
    if (item) {
        d.alternate = &PathLine::all_cpts;
        d.alternate_word = "all_cpts";
        d.lists_checked = true;
    } else {
        d.lists_read = true;
        d.lists_most_length = 12 + kLongestListedPath;
    }
    return d;
}

const Script::TokenDescriptor<PathLine> kFullPathLine = PathLineOf(kFullPathToken, "full_selection_path", false);
const Script::TokenDescriptor<PathLine> kItemPathLine = PathLineOf(kItemPathToken, "item_selection_path", true);

// Puts the token to the channel, or to the current recording for null.
void put_path_token(session_channel* channel, const Script::TokenDescriptor<PathLine>& line, bool all_cpts,
                    const std::string& text) {
    Script::PutToken(line, channel, PathLine{int32_t(text.size()), text, all_cpts});
}

// The line's requests; a text whose room cannot be had is refused with
// alert 11.
template <class Play>
bool path_request(const Script::TokenDescriptor<PathLine>& line, Play play, short request, session_channel* channel,
                  token_header* header, char** text) {
    // Every request but reading a line needs the token's header.
    if (request != kRequestParse && header == nullptr) return false;
    const bool reads_text = request == kRequestWrite || request == kRequestReplay;
    if (reads_text && header->length > 12 &&
        !Zantiq::Orvella::Utility::TileMemoryPrep((unsigned long long)(header->length - 12))) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    try {
        return Script::HandleTokenWith(
            line, [&play](const PathLine& r, const playback_state*) { return play(r); }, request, channel, header,
            text);
    } catch (const std::bad_alloc&) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
}

void make_no_layer_current() {
    if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer())
        Registered<Picture::ILayersModel>::get().set_floating_picture(c, nullptr, false, true);
}

} // namespace path_scripts

using namespace path_scripts;

// A text that cannot be built for want of memory is not recorded.
void rec_full_selection_path() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    try {
        put_path_token(nullptr, kFullPathLine, false, create_full_selection_path(c));
    } catch (const std::bad_alloc&) {
    }
}

namespace {

void record_item_selection_path(Picture::canvas* c, bool all_cpts, session_channel* channel = nullptr) {
    try {
        const std::optional<std::string> path = create_item_selection_path(c);
        if (path) put_path_token(channel, kItemPathLine, all_cpts, *path);
    } catch (const std::bad_alloc&) {
    }
}

// The layer operations record the user's layer selections as item paths.
class ItemPathRecorder : public Zantiq::Orvella::LayerOps::ILayerSelectionRecorder {
public:
    void record_layer_selection(Picture::canvas* c, bool all_points) override { record_item_selection_path(c, all_points); }
};

} // namespace

void rec_item_selection_path(bool all_cpts) { record_item_selection_path(Picture::canvas::GetCanvasMainBuffer(), all_cpts); }

void rec_item_selection_path_direct(session_channel* channel, bool all_cpts) {
    record_item_selection_path(Picture::canvas::GetCanvasMainBuffer(), all_cpts, channel);
}

bool proc_full_selection_path(short request, session_channel* channel, token_header* header, char** text, bool) {
    return path_request(
        kFullPathLine,
        [](const PathLine& r) {
            put_path_token(nullptr, kFullPathLine, false, r.path);
            return interpret_full_selection_path(Picture::canvas::GetCanvasMainBuffer(), r.path);
        },
        request, channel, header, text);
}

bool proc_item_selection_path(short request, session_channel* channel, token_header* header, char** text, bool) {
    return path_request(
        kItemPathLine,
        [](const PathLine& r) {
            make_no_layer_current();
            put_path_token(nullptr, kItemPathLine, r.all_cpts, r.path);
            make_no_layer_current();
            return interpret_item_selection_path(Picture::canvas::GetCanvasMainBuffer(), r.path, r.all_cpts);
        },
        request, channel, header, text);
}

void attach_selection_path_scripts(bool attach) {
    attach_script_handler("proc_full_selection_path", attach ? proc_full_selection_path : nullptr);
    attach_script_handler("proc_item_selection_path", attach ? proc_item_selection_path : nullptr);
    static ItemPathRecorder recorder;
    Zantiq::Orvella::LayerOps::LayerSelectionRecorder::set(attach ? &recorder : nullptr);
}

} // namespace Zantiq::Orvella::Shapes
