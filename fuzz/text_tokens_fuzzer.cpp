// Fuzz target: the text tool's script lines ("text_parameter_change" with its
// continuation lines and quoted font name, the typing lines "text_char",
// "text_delete", "text_cut", "text_clear" and "text_paste", the curve line
// "text_curve_change" with a continuation line per piece, and the layer lines
// "text_create", "delete_text_character" and "type_text_character"). The input
// is read both as script text (read into a session, written back and read
// again) and as a session of binary tokens, each written as text and played
// back (without a document no layer is made or changed). Any input must end
// in a result, never a crash or a hang.
#include "script_fuzz_support.h"

#include "script/vocabulary.h"
#include "text/text_curve_tokens.h"
#include "text/text_layer_lines.h"
#include "text/text_tokens.h"

#include <cstdint>

namespace Text = Zantiq::Orvella::Text;

namespace {

script_handler text_handler(uint16_t token) {
    switch (token) {
    case Text::kTextParameterToken: return Text::proc_text_parameter_change;
    case 310: return Text::proc_text_char;
    case 311: return Text::proc_text_delete;
    case 316: return Text::proc_text_cut;
    case 317: return Text::proc_text_paste;
    case 318: return Text::proc_text_clear;
    case Text::kTextCurveToken: return Text::proc_text_curve_change;
    case Text::kTextCreateToken: return Text::proc_text_create;
    case Text::kDeleteTextCharacterToken: return Text::proc_delete_text_character;
    case Text::kTypeTextCharacterToken: return Text::proc_type_text_character;
    default: return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    script_fuzz::setUpOnce();
    static const bool attached = [] {
        Text::attach_text_scripts(true);
        return true;
    }();
    (void)attached;
    if (size == 0) return 0;
    script_fuzz::textRoundTrip(reinterpret_cast<const char*>(data), size, true);
    script_fuzz::binaryTokens(data, size, text_handler);
    return 0;
}
