// Row and eye clicks of the channel list, "select_mask" and
// "mask_attributes" with their recording, text and playback, the Channel
// Attributes dialog and command, and the list's scroll metrics.
#include "masks/channel_attributes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/menu_refresh.h"
#include "databinding/data_source.h"
#include "masks/channel_command_seams.h"
#include "masks/channel_commands.h"
#include "masks/channel_list.h"
#include "masks/channel_view.h"
#include "picture/canvas.h"
#include "picture/neighbour.h"
#include "picture/picture.h"
#include "picture/picture_fill.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_masks.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"

namespace {

constexpr short kAttributesUndoAlert = 249;
constexpr short kEntryKindLabel = 428, kEntryIndexLabel = 429, kColorLabel = 65, kOpacityLabel = 62,
                kVisibilityLabel = 434, kViewMaskedLabel = 505, kNameLabel = 124;
// Fields after the header, before the name: kind, index, colour (32-bit),
// opacity, visibility, viewMasked, enabled.
constexpr uint32_t kAttributeFieldBytes = 16;
constexpr uint32_t kNoColor = 0xFFFF0000u;

canvas* ListCanvas() {
    return canvas::GetCanvasMainBuffer();
}

// The values "mask_attributes" carries.
struct Attributes {
    int16_t kind = 0, index = 0;
    uint32_t color = kNoColor;
    int16_t opacity = 0, visibility = 0, view_masked = -1, enabled = 1;
    std::string name; // UTF-8, at most 255 bytes
};

// The name as a length-prefixed string: at most 255 bytes, padded to an even size.
std::string StoredName(const std::string& name) {
    std::string out;
    const size_t n = std::min<size_t>(name.size(), 255);
    out.push_back(char(n));
    out.append(name, 0, n);
    if (out.size() % 2) out.push_back('\0');
    return out;
}

std::string NameOf(const TKvoStringUTF8& name) {
    unsigned char buffer[256] = {};
    if (!name.ToPPtr(buffer)) return std::string(name.GetUTF8()).substr(0, 255);
    return std::string(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
}

template <class Put> void PutAttributes(Put put, const Attributes& a) {
    const std::string name = StoredName(a.name);
    const token_header h{uint16_t(kMaskAttributesToken), 0,
                         uint32_t(8 + kAttributeFieldBytes + name.size())};
    put(reinterpret_cast<const char*>(&h), 8, 6);
    put(reinterpret_cast<const char*>(&a.kind), 2, 1);
    put(reinterpret_cast<const char*>(&a.index), 2, 1);
    put(reinterpret_cast<const char*>(&a.color), 4, 3);
    put(reinterpret_cast<const char*>(&a.opacity), 2, 1);
    put(reinterpret_cast<const char*>(&a.visibility), 2, 1);
    put(reinterpret_cast<const char*>(&a.view_masked), 2, 1);
    put(reinterpret_cast<const char*>(&a.enabled), 2, 1);
    put(name.data(), short(name.size()), 0);
}

// Reads a token's values (with the session offsets of each for the script
// editor); false for a token shorter than what it holds.
bool ReadAttributes(session_channel* channel, token_header* header, Attributes& a,
                    int* offsets = nullptr) {
    if (header != nullptr && header->length < 8 + kAttributeFieldBytes + 2) return false;
    struct Field {
        void* at;
        short size, code;
    } const fields[] = {{&a.kind, 2, 1},    {&a.index, 2, 1},      {&a.color, 4, 3},
                        {&a.opacity, 2, 1}, {&a.visibility, 2, 1}, {&a.view_masked, 2, 1},
                        {&a.enabled, 2, 1}};
    int k = 0;
    for (const Field& f : fields) {
        if (offsets != nullptr) offsets[k++] = get_session_offset(channel);
        if (session_get_bytes(channel, static_cast<char*>(f.at), f.size, f.code) != 0) return false;
    }
    if (offsets != nullptr) offsets[k] = get_session_offset(channel);
    if (session_get_pstring2(channel, a.name) != 0) return false;
    return header == nullptr ||
           header->length >= 8 + kAttributeFieldBytes + StoredName(a.name).size();
}

Attributes AttributesOf(mask_entry* e) {
    Attributes a;
    a.kind = e->type;
    a.index = get_mask_script_index(e);
    a.visibility = masks::mask_is_visible(e) ? 1 : 0;
    a.name = NameOf(e->name);
    if (e->mask != nullptr && e->type == mask_channel) {
        a.color = e->mask->color;
        a.opacity = int16_t(e->mask->opacity);
        a.view_masked = e->mask->represents ? 1 : 0;
    } else if (e->mask != nullptr && e->type == mask_layer_mask) {
        a.color = e->mask->color;
        a.opacity = int16_t(e->mask->opacity);
        a.enabled =
            Neighbour<IChannels>::get().layer_mask_flag(static_cast<layer_mask*>(e->mask)) ? 1 : 0;
    }
    return a;
}

void WriteAttributes(const Attributes& a) {
    char line[kMaxScriptLine + 64];
    std::snprintf(line, sizeof line,
                  "mask_attributes \"%s\" mask_type %d index %d red %u green %u blue %u opacity %u "
                  "visibility %d "
                  "viewMasked %d enabled %d\n",
                  a.name.c_str(), a.kind, a.index, unsigned(a.color >> 16) & 0xFFu,
                  unsigned(a.color >> 8) & 0xFFu, unsigned(a.color) & 0xFFu,
                  unsigned(uint16_t(a.opacity)), a.visibility ? 1 : 0, a.view_masked, a.enabled);
    script_output(line);
}

bool ParseAttributes(session_channel* channel, char** text) {
    Attributes a;
    TKvoStringUTF8 name;
    short red = 0, green = 0, blue = 0, visibility = 0, view_masked = 0, enabled = 0;
    int opacity = 0;
    if (!input_qstring(text, name) || !kw_short(text, "mask_type", &a.kind, 0, 3) ||
        !kw_short(text, "index", &a.index, 0, 32) || !kw_short(text, "red", &red, 0, 255) ||
        !kw_short(text, "green", &green, 0, 255) || !kw_short(text, "blue", &blue, 0, 255) ||
        !kw_int(text, "opacity", &opacity, 1, 0) ||
        !kw_short(text, "visibility", &visibility, 0, 1) ||
        !kw_short(text, "viewMasked", &view_masked, 0, 1) ||
        !kw_short(text, "enabled", &enabled, 0, 1) || !assure_eol(text))
        return false;
    // The opacity is a 16-bit value, written unsigned; older lines wrote it signed.
    if (opacity < -32768 || opacity > 65535) return script_parse_fail(kErrOutOfRange);
    a.name = NameOf(name);
    a.color = uint32_t(red) * 65536u + uint32_t(green) * 256u + uint32_t(blue);
    a.opacity = int16_t(uint16_t(opacity));
    a.visibility = visibility, a.view_masked = view_masked, a.enabled = enabled;
    PutAttributes([channel](const char* d, short n, short k) { token_put_inner(channel, d, n, k); },
                  a);
    return true;
}

void ListAttributes(const int* offsets, const Attributes& a) {
    add_sl_short(kEntryKindLabel, offsets[0], 0, 3);
    add_sl_short(kEntryIndexLabel, offsets[1], 0, 32);
    add_sl_Pixel(kColorLabel, offsets[2]);
    add_sl_short(kOpacityLabel, offsets[3], 1, 0);
    add_sl_short(kVisibilityLabel, offsets[4], 0, 1);
    add_sl_short(kViewMaskedLabel, offsets[5], 0, 1);
    add_sl_pascal_string(kNameLabel, offsets[7], short(StoredName(a.name).size()));
}

// Opens a "channel attributes" undo entry holding what the mask has now;
// false (after alert 249) when none can be had, and nothing may change.
bool OpenAttributesUndo(canvas* c, user_mask* mask, bool layer_mask_entry,
                        const TKvoStringUTF8* name) {
    if (!init_other_undo(c, undo_op::channel_attributes, kMaskAttributesToken, false)) {
        stop_alert(kAttributesUndoAlert);
        return false;
    }
    undo_stack_entry* e = newest_undo_entry(c);
    if (e == nullptr) return false;
    IChannels& channels = Neighbour<IChannels>::get();
    e->canvas_ = c;
    e->saved_mask_parameters = channels.mask_parameters(mask);
    if (name != nullptr) e->saved_mask_parameters.name = *name;
    if (layer_mask_entry) {
        e->layer_mask_target = mask;
        e->saved_mask_flag = channels.layer_mask_flag(static_cast<layer_mask*>(mask));
    } else {
        e->mask_target = mask;
    }
    return true;
}

// Turns every value of a canvas-sized channel over (255 - v).
void InvertValues(canvas* c, user_mask* m) {
    if (m->database.valid() && !tile_store::invert_mask(m->database.get(), c->height, c->width))
        stop_alert(11);
}

void RefreshList(canvas* c) {
    IChannelListViews& views = ChannelListViews::get();
    views.mask_list_changed();
    views.reload_panel(c);
}

void InvalidateCanvas(canvas* c) {
    c->Invalidate();
    Rect whole{0, 0, c->height, c->width};
    inval_picture_rect(c, &whole);
}

} // namespace

// ---------------------------------------------------------------- clicks

void handle_item_click(mask_entry* entry, bool eye) {
    canvas* c = ListCanvas();
    if (c == nullptr || entry == nullptr) return;
    if (eye) {
        masks::set_mask_visibility(c, entry, !masks::mask_is_visible(entry));
        rec_mask_attributes(entry);
        return;
    }
    if (entry->selected) return;
    if (!masks::mask_is_visible(entry)) {
        if (entry->type == mask_composite || entry->type == mask_channel)
            for (queue* q = c->channels.next; q != &c->channels; q = q->next)
                if (mask_entry* e = mask_entry::FromLink(q); e->type == mask_channel)
                    masks::set_mask_visibility(c, e, false);
        if (entry->type == mask_channel) {
            // The channel is shown alone.
            masks::set_mask_visibility(c, entry, true);
            masks::set_mask_visibility(c, get_nth_mask(c, 0), false);
        } else if (entry->type == mask_layer_channel || entry->type == mask_layer_mask) {
            masks::set_mask_visibility(c, entry, true);
        }
    }
    select_mask(c, entry, false);
    rec_select_mask(c, entry);
}

// ---------------------------------------------------------------- recording

void rec_select_mask(picture* p, mask_entry* entry) {
    if (p == nullptr || p != ListCanvas() || entry == nullptr) return;
    const short index = get_mask_script_index(entry);
    if (index == -1) return;
    const int16_t fields[] = {int16_t(entry->type), index};
    masks::record_short_token(kSelectMaskToken, fields, 2);
}

void rec_mask_attributes(mask_entry* entry) {
    if (entry == nullptr || get_mask_script_index(entry) == -1) return;
    PutAttributes([](const char* d, short n, short k) { token_put(d, n, k); }, AttributesOf(entry));
}

// ---------------------------------------------------------------- script handlers

namespace {

struct SelectMaskLine {
    int16_t mask_type = 0, index = 0;
};

const Zantiq::Orvella::Script::TokenDescriptor<SelectMaskLine> kSelectMaskLine{
    kSelectMaskToken,
    "select_mask",
    {{"mask_type", &SelectMaskLine::mask_type, {0, 3}, Zantiq::Orvella::Script::kAnyValue, "%d", Zantiq::Orvella::Script::ShortValue(kEntryKindLabel, 0, 3)},
     {"index", &SelectMaskLine::index, {0, 32}, Zantiq::Orvella::Script::kAnyValue, "%d", Zantiq::Orvella::Script::ShortValue(kEntryIndexLabel, 0, 32)}},
    false,
    nullptr,
    Zantiq::Orvella::Script::LengthCheck::kAtLeast};

bool PlaySelectMask(const SelectMaskLine& l) {
    canvas* c = ListCanvas();
    mask_entry* e = get_scripted_mask(l.mask_type, l.index);
    if (c == nullptr || e == nullptr) return true;
    handle_item_click(e, false);
    // The click may have rebuilt nothing: the entry is still in the list.
    rec_select_mask(c, e);
    RefreshList(c);
    return true;
}

} // namespace

bool proc_select_mask(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Zantiq::Orvella::Script::HandleToken(kSelectMaskLine, PlaySelectMask, request, channel, header, text);
}

bool proc_mask_attributes(short request, session_channel* channel, token_header* header,
                          char** text, bool) {
    switch (request) {
    case kRequestParse:
        return ParseAttributes(channel, text);
    case kRequestWrite: {
        Attributes a;
        if (!ReadAttributes(channel, header, a)) return false;
        WriteAttributes(a);
        return true;
    }
    case kRequestList: {
        Attributes a;
        int offsets[8] = {};
        if (!ReadAttributes(channel, header, a, offsets)) return false;
        ListAttributes(offsets, a);
        return true;
    }
    case kRequestReplay:
        break;
    default:
        return true;
    }
    Attributes a;
    if (!ReadAttributes(channel, header, a)) return false;
    canvas* c = ListCanvas();
    mask_entry* e = get_scripted_mask(a.kind, a.index);
    if (c == nullptr || e == nullptr) return true;
    if ((a.visibility != 0) != masks::mask_is_visible(e)) handle_item_click(e, true);
    TKvoStringUTF8 name;
    name.FromUTF8(a.name.c_str());
    if (e->type == mask_channel && e->mask != nullptr) {
        user_mask* m = e->mask;
        if (!OpenAttributesUndo(c, m, false, nullptr)) {
            aborted = true; // the script stops: nothing may change without undo
            return false;
        }
        m->color = a.color;
        m->opacity = uint16_t(a.opacity);
        m->name = name;
        const bool represents = a.view_masked != 0;
        if (represents != m->represents) InvertValues(c, m);
        m->represents = represents;
        done_with_undo();
    } else if (e->type == mask_layer_mask && e->mask != nullptr) {
        if (!OpenAttributesUndo(c, e->mask, true, nullptr)) {
            aborted = true; // the script stops: nothing may change without undo
            return false;
        }
        e->mask->color = a.color;
        e->mask->opacity = uint16_t(a.opacity);
        done_with_undo();
    }
    e->name = name;
    rec_mask_attributes(e);
    if (e->type == mask_layer_channel) {
        Rect r{0, 0, c->height, c->width};
        inval_picture_rect(c, &r);
    } else {
        InvalidateCanvas(c);
    }
    if (e->type != mask_layer_mask) RefreshList(c);
    c->changes = true;
    return true;
}

// ---------------------------------------------------------------- the command and its dialog

bool do_mask_attr_dialog(TKvoStringUTF8& name, user_mask* channel) {
    canvas* c = ListCanvas();
    if (c == nullptr || channel == nullptr) return false;
    using DataBinding = Zantiq::Orvella::DataBinding::DataSource<std::wstring>;
    Zantiq::Orvella::DataBinding::DataSource<std::wstring> nameSource(kChannelNameSource,
                                                                      std::wstring(name), false);
    Zantiq::Orvella::DataBinding::DataSource<unsigned int> colorSource(
        kChannelColorSource, channel->color & 0x00FFFFFFu, false);
    Zantiq::Orvella::DataBinding::DataSource<float> opacitySource(
        kChannelOpacitySource, float(channel->opacity) / 65536.0f, false);
    DataBinding representsSource(kChannelRepresentsSource, channel->represents ? L"2" : L"1",
                                 false);
    if (ChannelDialogs::get().run_dialog(kChannelAttributesLayout) != 1) return false;
    // The attributes change only with an undo step to take them back.
    if (!OpenAttributesUndo(c, channel, false, &name)) return false;
    name = TKvoStringUTF8(nameSource.getValue());
    channel->color = colorSource.getValue() & 0x00FFFFFFu;
    const double opacity = double(opacitySource.getValue()) * 65536.0 + 0.5;
    // A value below 0 (or none at all) gives 0, one of 1 or more 65535.
    channel->opacity =
        std::isfinite(opacity) ? uint16_t(std::clamp(std::trunc(opacity), 0.0, 65535.0)) : 0;
    const bool represents = representsSource.getValue() == L"2";
    if (represents != channel->represents) InvertValues(c, channel);
    channel->represents = represents;
    c->changes = true;
    done_with_undo();
    return true;
}

void do_mask_options() {
    canvas* c = ListCanvas();
    mask_entry* e = c != nullptr ? c->current_mask : nullptr;
    if (e == nullptr || (e->type != mask_channel && e->type != mask_layer_channel) ||
        e->mask == nullptr)
        return;
    user_mask* channel = e->mask;
    const bool changed = do_mask_attr_dialog(e->name, channel);
    channel->name = e->name;
    if (changed) rec_mask_attributes(e);
    mask_list_reset();
    InvalidateCanvas(c);
    c->changes = true;
    menu_update();
}

void layer_mask_options() {}

// ---------------------------------------------------------------- scroll metrics

void set_mask_list_height(int16_t pixels) {
    channel_list_state().list_height = std::max<int16_t>(pixels, 0);
}

int mask_list_rows(int entries) {
    const int height = channel_list_state().list_height;
    if (height <= 0) return std::max(entries, 0);
    const int row = ChannelListViews::get().mask_thumbnail_size() + 6;
    return row > 0 ? height / row : std::max(entries, 0);
}

void mask_scroll_metrics(scroll_bar_object*, unsigned long* minimum, unsigned long* entries,
                         unsigned long* top, unsigned long* rows) {
    canvas* c = ListCanvas();
    const int n = c != nullptr ? num_masks(c) : 0;
    if (minimum != nullptr) *minimum = 0;
    if (entries != nullptr) *entries = (unsigned long)n;
    if (top != nullptr) *top = c != nullptr ? (unsigned long)std::max<int>(c->mask_list_top, 0) : 0;
    if (rows != nullptr) *rows = (unsigned long)mask_list_rows(n);
}
