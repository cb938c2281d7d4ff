// The shared form of the item body tokens, made from one descriptor per kind.
#include "script/item_body_tokens.h"

#include "platform/strings/string_conversions.h"
#include "resources/alerts.h"
#include "script/token_descriptor.h"

namespace Zantiq::Orvella::Script::ScriptContent {

namespace {

namespace Script = Zantiq::Orvella::Script;

// The bytes a body line may carry.
constexpr uint32_t kMostBodyBytes = 1000000;

// A body line's values: the library and item names, and the item's bytes.
struct ItemBodyLine {
    std::string library, item, bytes;
};

// A parsed line of the kind (the descriptor's context): bytes the kind
// refuses are out of range; the names are kept in their recorded form.
bool TakeItemBody(ItemBodyLine& line, const void* context) {
    const ItemBodyKind& kind = *static_cast<const ItemBodyKind*>(context);
    if (kind.accepts && !kind.accepts(line.bytes)) return script_parse_fail(kErrOutOfRange);
    line.library = w_to_utf8(kind.recordedLibraryName(utf8_to_w(line.library)));
    line.item = w_to_utf8(utf8_to_w(line.item));
    return true;
}

// "KEYWORD "library" "item" size N" and its hex_data lines: two quoted names
// of at most 255 bytes, then an even count of bytes in the kind's stream
// form.
Script::TokenDescriptor<ItemBodyLine> ItemBodyLineOf(const ItemBodyKind& kind) {
    const Script::FieldRange names{0, 255};
    const bool refused = true; // a longer name refuses the line
    Script::TokenDescriptor<ItemBodyLine> d{
        kind.token,
        kind.keyword,
        {{"", &ItemBodyLine::library, names, Script::kAnyValue, "%d", Script::PascalString(kind.libraryLabel), false,
          refused},
         {"", &ItemBodyLine::item, names, Script::kAnyValue, "%d", Script::PascalString(kind.itemLabel), false,
          refused}}};
    d.body = &ItemBodyLine::bytes;
    d.body_form.most = kMostBodyBytes;
    d.body_form.kind = kind.byteKind;
    d.body_form.even = true;
    d.body_form.makes_room = true;
    d.taken = TakeItemBody;
    d.context = &kind;
    return d;
}

} // namespace

bool ItemBodyProc(const ItemBodyKind& kind, short request, session_channel* channel,
                  token_header* header, char** text) {
    bool played = false;
    const bool handled = Script::HandleTokenWith(
        ItemBodyLineOf(kind),
        [&kind, &played](const ItemBodyLine& line, const playback_state*) {
            played = true;
            if (kind.accepts) return kind.accepts(line.bytes);
            // The item is only looked up; a missing one is no error.
            kind.replay(utf8_to_w(line.library), utf8_to_w(line.item));
            return true;
        },
        request, channel, header, text);
    // A token that could not be read alerts, unless the kind is quiet about it.
    const bool read = request == kRequestWrite || request == kRequestReplay || request == kRequestList;
    if (read && !handled && !played && !kind.quietWhenDamaged) (void)stop_alert(kOutOfMemoryAlert);
    return handled;
}

} // namespace Zantiq::Orvella::Script::ScriptContent
