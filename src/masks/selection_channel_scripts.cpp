// The script lines of the selection and channel transfers: each token read
// against its header's length before it is printed, listed or played.
#include "masks/selection_channel_scripts.h"

#include <cstdio>

#include "masks/channel_commands.h"
#include "masks/channel_list.h"
#include "masks/selection_transfer.h"
#include "picture/canvas.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Masks {

namespace {

constexpr short kLoadToken = kLoadSelectionScriptLine.token,
                kSaveToken = kSaveSelectionScriptLine.token,
                kFromLayerToken = kLoadSelectionFromLayerScriptLine.token;
constexpr uint32_t kLoadLength = 14, kSaveLength = 16, kFromLayerLength = 10;
constexpr short kOperationLabel = 430;

struct Fields {
    int16_t kind = 0, index = 0, op = 0, with_name = 0;
    std::string name; // a save's, in the system encoding
};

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
mask_entry* FindPlayedEntry(Picture::canvas* main, short kind, short index) {
    if (main == nullptr || main->channels.next == nullptr) return nullptr;
    int counter = index;
    for (Utility::queue* q = main->channels.next; q != &main->channels; q = q->next) {
        mask_entry* e = mask_entry::FromLink(q);
        if (e->type == kind) --counter;
        if (counter == 0) return e;
    }
    return nullptr;
}

bool ValidPlayed(const Fields& f) {
    return f.kind >= kFirstScriptMaskKind && f.kind <= kLastScriptMaskKind && f.op >= 0 && f.op <= 3;
}

// "load_selection mask_type K index I op O": the entry's pixels made the
// selection. The script list shows every control, whatever the token holds.
Zantiq::Orvella::Script::TokenDescriptor<Fields> LoadSelectionDescriptor() {
    namespace S = Zantiq::Orvella::Script;
    S::TokenDescriptor<Fields> d{
        kLoadToken,
        "load_selection",
        {{"mask_type", &Fields::kind, {kFirstScriptMaskKind, kLastScriptMaskKind}, S::kAnyValue, "%d",
          S::ShortValue(kMaskKindLabel, kFirstScriptMaskKind, kLastScriptMaskKind)},
         {"index", &Fields::index, {0, kLargestScriptMaskIndex}, S::kAnyValue, "%d",
          S::ShortValue(kMaskIndexLabel, 0, kLargestScriptMaskIndex)},
         {"op", &Fields::op, {0, 3}, S::kAnyValue, "%d", S::RadioButtons(kOperationLabel, 4)}}};
    d.length_check = S::LengthCheck::kExact;
    d.lists_unread = true;
    return d;
}
const auto kLoadSelectionLine = LoadSelectionDescriptor();

std::string recorded_name_of(const TKvoStringUTF8& name) {
    const std::string bytes = recorded_name_bytes(name);
    return bytes.substr(1, uint8_t(bytes[0]));
}

// A line's name kept as the recorder keeps it; one the recorded form
// cannot hold is refused, not changed.
bool KeepSavedName(char** text, std::string& kept) {
    TKvoStringUTF8 name;
    if (!input_qstring(text, name)) return false;
    unsigned char pascal[256] = {};
    if (!name.IsEmpty() && !name.ToPPtr(pascal)) return script_parse_fail(kErrOutOfRange);
    kept = recorded_name_of(name);
    return true;
}

std::string WrittenSavedName(const std::string& kept) { return "\"" + PrintableName(NameOf(kept)) + "\""; }

// "save_selection mask_type K index I op O record_name_code N ["name"]":
// the selection saved into the entry (a new channel for the composite),
// named when N is 1; the token holds the name then only. A save records -1
// for a channel that was not in the list; its line reads back as recorded
// (and plays as no entry) rather than as a new channel. The script list
// shows the entry's controls alone, whatever the token holds.
Zantiq::Orvella::Script::TokenDescriptor<Fields> SaveSelectionDescriptor() {
    namespace S = Zantiq::Orvella::Script;
    S::TokenDescriptor<Fields> d = LoadSelectionDescriptor();
    d.token = kSaveToken;
    d.keyword = "save_selection";
    d.fields[1].text.least = -1;
    d.fields.push_back({"record_name_code", &Fields::with_name, {0, 1}, {0, 1}});
    S::TokenField<Fields> name{"", &Fields::name};
    name.when_field = 3;
    name.when_value = 1;
    name.when_in_token = true;
    name.text_read = KeepSavedName;
    name.text_written = WrittenSavedName;
    d.fields.push_back(name);
    d.length_check = S::LengthCheck::kAtLeastPlayed;
    d.values_fill = true;
    return d;
}
const auto kSaveSelectionLine = SaveSelectionDescriptor();

// An index that names no entry saves nowhere: the step fails.
bool PlaySaveSelection(const Fields& f) {
    if (!ValidPlayed(f)) return false;
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    mask_entry* entry = FindPlayedEntry(main, f.kind, f.index);
    if (entry == nullptr) return false;
    if (entry->type == mask_composite) entry = nullptr; // a new channel
    const TKvoStringUTF8 name = f.with_name ? NameOf(f.name) : TKvoStringUTF8();
    return save_mask_from_selection(main, entry, f.op, name);
}

bool PlayLoadSelection(const Fields& f) {
    if (!ValidPlayed(f)) return false;
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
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
    Zantiq::Orvella::Script::PutToken(kLoadSelectionLine, nullptr, Fields{kind, index, op, 0, {}});
}

void rec_save_selection(short kind, short index, short op, bool with_name, const TKvoStringUTF8& name) {
    Zantiq::Orvella::Script::PutToken(kSaveSelectionLine, nullptr,
                                      Fields{kind, index, op, int16_t(with_name ? 1 : 0),
                                             with_name ? recorded_name_of(name) : std::string()});
}


bool proc_load_selection(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kLoadSelectionLine, PlayLoadSelection, request, channel, header, text);
}

bool proc_save_selection(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kSaveSelectionLine, PlaySaveSelection, request, channel, header, text);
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
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    Picture::picture* layer = main != nullptr ? dynamic_cast<Picture::picture*>(main->selected_cruiser) : nullptr;
    // Without a current layer there is nothing to load.
    if (main == nullptr || layer == nullptr) return true;
    (void)load_layer_to_selection(main, layer, l.op);
    return true;
}

} // namespace

void rec_load_selection_from_layer(short op) {
    Zantiq::Orvella::Script::PutToken(kFromLayerLine, nullptr, FromLayerLine{op});
}

bool proc_load_selection_from_layer(short request, session_channel* channel, token_header* header, char** text,
                                    bool) {
    return Zantiq::Orvella::Script::HandleToken(kFromLayerLine, PlayFromLayer, request, channel, header, text);
}

void attach_selection_channel_scripts(bool attach) {
    attach_script_handler("proc_load_selection", attach ? proc_load_selection : nullptr);
    attach_script_handler("proc_save_selection", attach ? proc_save_selection : nullptr);
    attach_script_handler("proc_load_selection_from_layer", attach ? proc_load_selection_from_layer : nullptr);
}

} // namespace Zantiq::Orvella::Masks
