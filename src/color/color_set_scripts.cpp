// The colour sets' script lines, each declared once as a token descriptor
// from which reading, the text form, the script list and the recording are
// made; playing them edits the current set as the panel does.
#include "color/color_set_scripts.h"

#include "color/color_set_storage.h"
#include "color/color_sets.h"
#include "content/types/color_set_library.h"
#include "platform/strings/string_conversions.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Color {

namespace {

namespace S = Script;

constexpr short kTokenOpenColorSet = kColorSetChangeScriptLine.token;
constexpr short kTokenNewColorSetLine = kNewColorSetScriptLine.token;
constexpr short kTokenAddColorLine = kAddColorToColorSetScriptLine.token;
constexpr short kTokenSquareStoreLine = kColorSetSquareStoreScriptLine.token;
// The script list's labels (string list 24).
constexpr short kOpenColorSetLabel = 38, kSquareStoreLabel = 70;

// "open_color_set "KEY"": the token's whole body is the key as a
// length-prefixed string.
struct OpenColorSetLine {
    std::string key;
};
const S::TokenDescriptor<OpenColorSetLine> kOpenColorSetLine = [] {
    S::TokenField<OpenColorSetLine> key{"", &OpenColorSetLine::key, {0, 255}, {0, 512}, "%d",
                                        S::PascalString(kOpenColorSetLabel)};
    key.fills_token = true;
    S::TokenDescriptor<OpenColorSetLine> d{kTokenOpenColorSet, "open_color_set", {key}};
    d.lists_read = true;
    return d;
}();

// "color_set_square_store index N": N in 0 to 255, nothing after it.
struct SquareStoreLine {
    int16_t index = 0;
};
const S::TokenDescriptor<SquareStoreLine> kSquareStoreLine = [] {
    S::TokenField<SquareStoreLine> index{"index", &SquareStoreLine::index, {0, 255}, S::kAnyValue, "%d",
                                         S::ShortValue(kSquareStoreLabel, 0, 10000)};
    index.refuses_outside = true;
    S::TokenDescriptor<SquareStoreLine> d{kTokenSquareStoreLine, "color_set_square_store", {index}};
    d.length_check = S::LengthCheck::kExact;
    return d;
}();

const S::TokenDescriptor<S::NoValues> kNewColorSetLine =
    S::BareLine(kTokenNewColorSetLine, "new_color_set", S::LengthCheck::kExact);
const S::TokenDescriptor<S::NoValues> kAddColorLine =
    S::BareLine(kTokenAddColorLine, "add_color", S::LengthCheck::kExact);

// Switches to the set of the key; a key no set has changes nothing and
// records nothing.
bool PlayOpenColorSet(const OpenColorSetLine& line) {
    const std::wstring key = utf8_to_w(line.key);
    auto* library = dynamic_cast<Content::ColorSetLibrary*>(Content::ColorSetLibrary::Collection().GetLibraryByKey(key));
    if (library == nullptr || !Content::ColorSetLibrary::SwitchTo(key, true)) return true;
    ColorSets& sets = ColorSets::instance();
    bool found = false;
    for (std::size_t i = 0; i < sets.sets.size() && !found; ++i)
        if (KeyOfSet(sets.sets[i]) == key) {
            sets.current = i;
            found = true;
        }
    if (found)
        sets.publish();
    else
        AdoptColorSetLibrary(*library);
    rec_open_color_set(KeyOfSet(sets.currentSet()));
    return true;
}

bool PlayNewColorSet() {
    (void)NewColorSet(std::wstring());
    return true;
}

// The main colour, whoever added a colour when the script was recorded.
bool PlayAddColor() {
    add_color_to_color_set();
    return true;
}

bool PlaySquareStore(const SquareStoreLine& line) {
    add_color_to_color_set_index(line.index);
    return true;
}

} // namespace

void rec_open_color_set(const std::wstring& key) {
    S::PutToken(kOpenColorSetLine, nullptr, OpenColorSetLine{w_to_utf8(key)});
}

void attach_color_set_script_handlers() {
    attach_script_handler("proc_color_set_change", proc_color_set_change);
    attach_script_handler("proc_new_color_set", proc_new_color_set);
    attach_script_handler("proc_add_color_to_color_set", proc_add_color_to_color_set);
    attach_script_handler("proc_color_set_square_store", proc_color_set_square_store);
}

} // namespace Zantiq::Orvella::Color

using namespace Zantiq::Orvella::Color;

bool proc_color_set_change(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kOpenColorSetLine, PlayOpenColorSet, request, channel, header, text);
}

bool proc_new_color_set(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleBareToken(kNewColorSetLine, PlayNewColorSet, request, channel, header, text);
}

bool proc_add_color_to_color_set(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleBareToken(kAddColorLine, PlayAddColor, request, channel, header, text);
}

bool proc_color_set_square_store(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kSquareStoreLine, PlaySquareStore, request, channel, header, text);
}
