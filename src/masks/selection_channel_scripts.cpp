// The script lines of the selection and channel transfers: each token read
// against its header's length before it is printed, listed or played.
#include "masks/selection_channel_scripts.h"

#include <cstdio>

#include "masks/channel_list.h"
#include "masks/selection_transfer.h"
#include "picture/canvas.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"

namespace masks {

namespace {

constexpr short kLoadToken = 271, kSaveToken = 272, kFromLayerToken = 333;
constexpr uint32_t kLoadLength = 14, kSaveLength = 16, kFromLayerLength = 10;
constexpr short kKindLabel = 428, kIndexLabel = 429, kOperationLabel = 430;

struct Fields {
    int16_t kind = 0, index = 0, op = 0, with_name = 0;
};

void PutHeader(session_channel* channel, short token, uint32_t length) {
    const token_header header{uint16_t(token), 0, length};
    if (channel != nullptr)
        token_put_inner(channel, reinterpret_cast<const char*>(&header), 8, 6);
    else
        token_put(reinterpret_cast<const char*>(&header), 8, 6);
}

void PutShorts(session_channel* channel, const int16_t* values, short count) {
    const auto* bytes = reinterpret_cast<const char*>(values);
    if (channel != nullptr)
        token_put_inner(channel, bytes, short(count * 2), 1);
    else
        token_put(bytes, short(count * 2), 1);
}

void PutBytes(session_channel* channel, const std::string& bytes) {
    if (bytes.empty()) return;
    if (channel != nullptr)
        token_put_inner(channel, bytes.data(), short(bytes.size()), 0);
    else
        token_put(bytes.data(), short(bytes.size()), 0);
}

void PutSave(session_channel* channel, const Fields& f, const std::string& name_bytes) {
    const std::string bytes = f.with_name ? name_bytes : std::string();
    PutHeader(channel, kSaveToken, uint32_t(kSaveLength + bytes.size()));
    const int16_t values[4] = {f.kind, f.index, f.op, f.with_name};
    PutShorts(channel, values, 4);
    PutBytes(channel, bytes);
}

void PutFromLayer(session_channel* channel, int16_t op) {
    PutHeader(channel, kFromLayerToken, kFromLayerLength);
    PutShorts(channel, &op, 1);
}

bool ReadShort(session_channel* channel, int16_t& value) {
    return session_get_bytes(channel, reinterpret_cast<char*>(&value), 2, 1) == 0;
}

// The fields of a load or save token; false when the token is shorter than
// its fields or its header says another length.
bool ReadFields(session_channel* channel, const token_header* header, bool save, Fields& f, std::string* name) {
    const uint32_t length = header != nullptr ? header->length : (save ? kSaveLength : kLoadLength);
    if (length < (save ? kSaveLength : kLoadLength)) return false;
    if (!ReadShort(channel, f.kind) || !ReadShort(channel, f.index) || !ReadShort(channel, f.op)) return false;
    if (!save) return length == kLoadLength;
    if (!ReadShort(channel, f.with_name)) return false;
    if (f.with_name == 0) return length == kSaveLength;
    if (f.with_name != 1) return false;
    std::string bytes;
    if (session_get_pstring2(channel, bytes) != 0) return false;
    // What was read must be exactly the rest of the token.
    const size_t padded = (1 + bytes.size() + 1) / 2 * 2;
    if (length != kSaveLength + padded) return false;
    if (name != nullptr) *name = bytes;
    return true;
}

TKvoStringUTF8 NameOf(const std::string& bytes) {
    unsigned char pascal[256] = {};
    const size_t n = std::min<size_t>(bytes.size(), 255);
    pascal[0] = uint8_t(n);
    std::copy(bytes.begin(), bytes.begin() + long(n), pascal + 1);
    TKvoStringUTF8 name;
    name.FromPPtr(pascal);
    return name;
}

// The name as a quoted text can hold it: quotes and line ends left out.
std::string PrintableName(const TKvoStringUTF8& name) {
    std::string text;
    for (const char* p = name.GetUTF8(); p != nullptr && *p != '\0'; ++p)
        if (*p != '"' && *p != '\r' && *p != '\n') text.push_back(*p);
    return text;
}

// The entry a played line names: walking the main canvas's list, the
// counter starts at the index, drops at each entry of the kind and is
// looked at after every entry, so index 0 names the first entry.
mask_entry* FindPlayedEntry(canvas* main, short kind, short index) {
    if (main == nullptr || main->channels.next == nullptr) return nullptr;
    int counter = index;
    for (queue* q = main->channels.next; q != &main->channels; q = q->next) {
        mask_entry* e = mask_entry::FromLink(q);
        if (e->type == kind) --counter;
        if (counter == 0) return e;
    }
    return nullptr;
}

// A save records -1 for a channel that was not in the list; its line reads
// back as recorded (and plays as no entry) rather than as a new channel.
bool ParseKindIndexOp(char** text, Fields& f, short lowest_index) {
    return kw_short(text, "mask_type", &f.kind, kFirstScriptMaskKind, kLastScriptMaskKind) &&
           kw_short(text, "index", &f.index, lowest_index, kLargestScriptMaskIndex) && kw_short(text, "op", &f.op, 0, 3);
}

bool ValidPlayed(const Fields& f) {
    return f.kind >= kFirstScriptMaskKind && f.kind <= kLastScriptMaskKind && f.op >= 0 && f.op <= 3;
}

void ListKindIndexOp(session_channel* channel) {
    int16_t skipped = 0;
    add_sl_short(kKindLabel, get_session_offset(channel), kFirstScriptMaskKind, kLastScriptMaskKind);
    (void)ReadShort(channel, skipped);
    add_sl_short(kIndexLabel, get_session_offset(channel), 0, kLargestScriptMaskIndex);
    (void)ReadShort(channel, skipped);
    add_sl_radio_buttons(kOperationLabel, get_session_offset(channel), 4);
    (void)ReadShort(channel, skipped);
}

// "load_selection mask_type K index I op O": the entry's pixels made the
// selection. The script list shows every control, whatever the token holds.
Zantiq::Orvella::Script::TokenDescriptor<Fields> LoadSelectionDescriptor() {
    namespace S = Zantiq::Orvella::Script;
    S::TokenDescriptor<Fields> d{
        kLoadToken,
        "load_selection",
        {{"mask_type", &Fields::kind, {kFirstScriptMaskKind, kLastScriptMaskKind}, S::kAnyValue, "%d",
          S::ShortValue(kKindLabel, kFirstScriptMaskKind, kLastScriptMaskKind)},
         {"index", &Fields::index, {0, kLargestScriptMaskIndex}, S::kAnyValue, "%d",
          S::ShortValue(kIndexLabel, 0, kLargestScriptMaskIndex)},
         {"op", &Fields::op, {0, 3}, S::kAnyValue, "%d", S::RadioButtons(kOperationLabel, 4)}}};
    d.length_check = S::LengthCheck::kExact;
    d.lists_unread = true;
    return d;
}
const auto kLoadSelectionLine = LoadSelectionDescriptor();

bool PlayLoadSelection(const Fields& f) {
    if (!ValidPlayed(f)) return false;
    canvas* main = canvas::GetCanvasMainBuffer();
    mask_entry* entry = FindPlayedEntry(main, f.kind, f.index);
    if (entry == nullptr) return false;
    // The first entry (index 0) is the composite image: nothing to load.
    if (entry->type == mask_composite) return true;
    return load_mask_to_selection(main, entry, f.op);
}

} // namespace

std::string recorded_name_bytes(const TKvoStringUTF8& name) {
    unsigned char pascal[256] = {};
    std::string bytes;
    if (name.ToPPtr(pascal)) {
        bytes.assign(reinterpret_cast<const char*>(pascal + 1), pascal[0]);
    } else {
        // Character by character: what the encoding holds, up to 255 bytes.
        for (unsigned long i = 0; i < name.Length(); ++i) {
            unsigned char one[256] = {};
            if (!name.SubString(i, 1).ToPPtr(one) || one[0] == 0) continue;
            if (bytes.size() + one[0] > 255) break;
            bytes.append(reinterpret_cast<const char*>(one + 1), one[0]);
        }
    }
    std::string out(1, char(uint8_t(bytes.size())));
    out += bytes;
    if (out.size() % 2) out.push_back('\0');
    return out;
}

void rec_load_selection(short kind, short index, short op) {
    Zantiq::Orvella::Script::PutToken(kLoadSelectionLine, nullptr, Fields{kind, index, op, 0});
}

void rec_save_selection(short kind, short index, short op, bool with_name, const TKvoStringUTF8& name) {
    PutSave(nullptr, Fields{kind, index, op, int16_t(with_name ? 1 : 0)},
            with_name ? recorded_name_bytes(name) : std::string());
}

void rec_load_selection_from_layer(short op) { PutFromLayer(nullptr, op); }

bool proc_load_selection(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kLoadSelectionLine, PlayLoadSelection, request, channel, header, text);
}

bool proc_save_selection(short request, session_channel* channel, token_header* header, char** text, bool) {
    switch (request) {
    case kRequestParse: {
        Fields f;
        if (!ParseKindIndexOp(text, f, -1) || !kw_short(text, "record_name_code", &f.with_name, 0, 1)) return false;
        std::string bytes;
        if (f.with_name) {
            TKvoStringUTF8 name;
            if (!input_qstring(text, name)) return false;
            // A name the recorded form cannot hold is refused, not changed.
            unsigned char pascal[256] = {};
            if (!name.IsEmpty() && !name.ToPPtr(pascal)) return script_parse_fail(kErrOutOfRange);
            bytes = recorded_name_bytes(name);
        }
        if (!assure_eol(text)) return false;
        PutSave(channel, f, bytes);
        return true;
    }
    case kRequestWrite: {
        Fields f;
        std::string bytes;
        if (!ReadFields(channel, header, true, f, &bytes)) return false;
        char line[96];
        std::snprintf(line, sizeof line, "save_selection mask_type %d index %d op %d record_name_code %d", f.kind,
                      f.index, f.op, f.with_name);
        std::string out = line;
        if (f.with_name) out += " \"" + PrintableName(NameOf(bytes)) + "\"";
        out += "\n";
        script_output(out.c_str());
        return true;
    }
    case kRequestReplay: {
        Fields f;
        std::string bytes;
        if (!ReadFields(channel, header, true, f, &bytes) || !ValidPlayed(f)) return false;
        canvas* main = canvas::GetCanvasMainBuffer();
        mask_entry* entry = FindPlayedEntry(main, f.kind, f.index);
        // An index that names no entry saves nowhere: the step fails.
        if (entry == nullptr) return false;
        if (entry->type == mask_composite) entry = nullptr; // a new channel
        const TKvoStringUTF8 name = f.with_name ? NameOf(bytes) : TKvoStringUTF8();
        return save_mask_from_selection(main, entry, f.op, name);
    }
    case kRequestList:
        // The name is not offered for editing.
        ListKindIndexOp(channel);
        return true;
    default:
        return true;
    }
}

namespace {

struct FromLayerLine {
    int16_t op = 0;
};

const Zantiq::Orvella::Script::TokenDescriptor<FromLayerLine> kFromLayerLine{
    kFromLayerToken,
    "load_selection_from_layer",
    {{"op", &FromLayerLine::op, {0, 3}, Zantiq::Orvella::Script::kAnyValue, "%d", Zantiq::Orvella::Script::RadioButtons(kOperationLabel, 4)}},
    false,
    nullptr,
    Zantiq::Orvella::Script::LengthCheck::kExact,
    true};

bool PlayFromLayer(const FromLayerLine& l) {
    if (l.op < 0 || l.op > 3) return false;
    canvas* main = canvas::GetCanvasMainBuffer();
    picture* layer = main != nullptr ? dynamic_cast<picture*>(main->selected_cruiser) : nullptr;
    // Without a current layer there is nothing to load.
    if (main == nullptr || layer == nullptr) return true;
    (void)load_layer_to_selection(main, layer, l.op);
    return true;
}

} // namespace

bool proc_load_selection_from_layer(short request, session_channel* channel, token_header* header, char** text,
                                    bool) {
    return Zantiq::Orvella::Script::HandleToken(kFromLayerLine, PlayFromLayer, request, channel, header, text);
}

void attach_selection_channel_scripts(bool attach) {
    attach_script_handler("proc_load_selection", attach ? proc_load_selection : nullptr);
    attach_script_handler("proc_save_selection", attach ? proc_save_selection : nullptr);
    attach_script_handler("proc_load_selection_from_layer", attach ? proc_load_selection_from_layer : nullptr);
}

} // namespace masks
