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
#include "picture/picture.h"
#include "picture/picture_fill.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_masks.h"
#include "platform/core/registered.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Masks = Zantiq::Orvella::Masks;

namespace {

constexpr short kAttributesUndoAlert = 249;
constexpr short kColorLabel = 65, kOpacityLabel = 62,
                kVisibilityLabel = 434, kViewMaskedLabel = 505, kNameLabel = 124;
// Fields after the header, before the name: kind, index, colour (32-bit),
// opacity, visibility, viewMasked, enabled.
constexpr uint32_t kAttributeFieldBytes = 16;
// Stays in the record when the entry has no mask to take a colour from, or is neither a channel
// nor a layer mask.
constexpr uint32_t kNoColor = 0xFFFF0000u;

Picture::canvas* ListCanvas() {
    return Picture::canvas::GetCanvasMainBuffer();
}

// The values "mask_attributes" carries.
struct Attributes {
    // The defaults matter: AttributesOf overwrites only what the entry's kind has, and the rest is
    // recorded as it stands here.
    int16_t kind = 0, index = 0;
    uint32_t color = kNoColor;
    int16_t opacity = 0, visibility = 0, view_masked = -1, enabled = 1;
    std::string name; // UTF-8, at most 255 bytes
};

// The name as a length-prefixed string: at most 255 bytes, padded to an even size.
std::string StoredName(const std::string& name) {
    // The count byte leaves out the padding. "Red" takes 1 + 3 = 4 bytes and needs none; "Blue"
    // takes 1 + 4 = 5 and is padded to 6, with a count of 4.
    std::string out;
    const size_t n = std::min<size_t>(name.size(), 255);
    out.push_back(char(n));
    out.append(name, 0, n);
    if (out.size() % 2) out.push_back('\0');
    return out;
}

std::string NameOf(const TKvoStringUTF8& name) {
    unsigned char buffer[256] = {};
    // ToPPtr fills a length-prefixed string, so 256 bytes hold the count and up to 255 bytes of
    // name. If the conversion fails, the first 255 bytes of the UTF-8 text are used instead.
    if (!name.ToPPtr(buffer)) return std::string(name.GetUTF8()).substr(0, 255);
    return std::string(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
}

namespace script = Zantiq::Orvella::Script;

// A stored token holds its whole name.
bool HoldsName(const Attributes& a, uint32_t length) {
    // The name varies in length, so the size needed depends on the record itself. For "Red" it is
    // 8 bytes of header + 16 of fields + 4 of name = 28; a longer token passes as well.
    return length >= 8 + kAttributeFieldBytes + StoredName(a.name).size();
}

script::TokenDescriptor<Attributes> AttributesLine() {
    using Field = script::TokenField<Attributes>;
    // The field is a signed 16-bit member holding an unsigned opacity, so the range admits both
    // spellings of the same bits: 40000 and -25536 mean the same value.
    Field opacity{"opacity", &Attributes::opacity, {-32768, 65535}, script::kAnyValue, "%d",
                  script::ShortValue(kOpacityLabel, 1, 0)};
    // Written unsigned; older lines wrote it signed.
    opacity.wide_number = opacity.refuses_outside = opacity.unsigned_text = true;
    Field visibility{"visibility", &Attributes::visibility, {0, 1}, script::kAnyValue, "%d",
                     script::ShortValue(kVisibilityLabel, 0, 1)};
    visibility.written_as_truth = true;
    script::TokenDescriptor<Attributes> d{
        kMaskAttributesToken,
        "mask_attributes",
        {{"mask_type", &Attributes::kind, {mask_composite, mask_layer_mask}, script::kAnyValue, "%d",
          script::ShortValue(kMaskKindLabel, mask_composite, mask_layer_mask)},
         {"index", &Attributes::index, {0, 32}, script::kAnyValue, "%d", script::ShortValue(kMaskIndexLabel, 0, 32)},
         {"red green blue", &Attributes::color, {0, 255}, script::kAnyValue, "%d", script::Pixel(kColorLabel)},
         opacity,
         visibility,
         {"viewMasked", &Attributes::view_masked, {0, 1}, script::kAnyValue, "%d",
          script::ShortValue(kViewMaskedLabel, 0, 1)},
         {"enabled", &Attributes::enabled, {0, 1}},
         {"", &Attributes::name, script::kAnyValue, script::kAnyValue, "%d", script::PascalString(kNameLabel)}},
        false,
        nullptr,
        script::LengthCheck::kAtLeast};
    // These numbers are positions in the field list above. The name is stored last, as field 7,
    // but comes first in the text; adding or moving a field means renumbering here.
    d.text_order = {7, 0, 1, 2, 3, 4, 5, 6};
    d.lists_read = true;
    d.holds = HoldsName;
    return d;
}

const script::TokenDescriptor<Attributes> kAttributesLine = AttributesLine();

// Takes a snapshot of the entry as it is now, so a caller that records a change must make the
// change first. A layer mask has no viewMasked value and a channel no enabled flag; those keep
// their defaults.
Attributes AttributesOf(mask_entry* e) {
    Attributes a;
    a.kind = e->type;
    a.index = get_mask_script_index(e);
    a.visibility = Masks::mask_is_visible(e) ? 1 : 0;
    a.name = NameOf(e->name);
    if (e->mask != nullptr && e->type == mask_channel) {
        a.color = e->mask->color;
        // The cast keeps the 16 bits, so an opacity above 32767 turns negative here.
        // PlayAttributes casts back to uint16_t and gets the same value.
        a.opacity = int16_t(e->mask->opacity);
        a.view_masked = e->mask->represents ? 1 : 0;
    } else if (e->mask != nullptr && e->type == mask_layer_mask) {
        a.color = e->mask->color;
        a.opacity = int16_t(e->mask->opacity);
        a.enabled =
            Registered<Picture::IChannels>::get().layer_mask_flag(static_cast<layer_mask*>(e->mask)) ? 1 : 0;
    }
    return a;
}

// Opens a "channel attributes" undo entry holding what the mask has now;
// false (after alert 249) when none can be had, and nothing may change.
bool OpenAttributesUndo(Picture::canvas* c, user_mask* mask, bool layer_mask_entry,
                        const TKvoStringUTF8* name) {
    Picture::undo_stack_entry* e = OpenChannelUndoEntry(c, Picture::undo_op::channel_attributes,
                                                        kMaskAttributesToken, kAttributesUndoAlert);
    if (e == nullptr) return false;
    Picture::IChannels& channels = Registered<Picture::IChannels>::get();
    // The entry copies the present values, so it has to be opened before the first change. A
    // caller that gets true makes its changes and then calls done_with_undo.
    e->saved_mask_parameters = channels.mask_parameters(mask);
    // The dialog edits the name of the list entry, which is kept apart from the mask's own, so the
    // caller can pass the name to save.
    if (name != nullptr) e->saved_mask_parameters.name = *name;
    if (layer_mask_entry) {
        // A layer mask goes into its own target field and has its flag saved too; the cast is
        // valid only because the caller vouches for the kind through `layer_mask_entry`.
        e->layer_mask_target = mask;
        e->saved_mask_flag = channels.layer_mask_flag(static_cast<layer_mask*>(mask));
    } else {
        e->mask_target = mask;
    }
    return true;
}

// Turns every value of a canvas-sized channel over (255 - v).
void InvertValues(Picture::canvas* c, user_mask* m) {
    // A value of 40 becomes 215, and a second pass makes it 40 again, so callers must invert only
    // when `represents` really changes. A channel without a valid database is passed over; a
    // failed inversion raises alert 11.
    if (m->database.valid() && !tile_store::invert_mask(m->database.get(), c->height, c->width))
        stop_alert(11);
}

void RefreshList(Picture::canvas* c) {
    IChannelListViews& views = ChannelListViews::get();
    views.mask_list_changed();
    views.reload_panel(c);
}

void InvalidateCanvas(Picture::canvas* c) {
    c->Invalidate();
    // Rect runs top, left, bottom, right, which is why the height comes before the width.
    Rect whole{0, 0, c->height, c->width};
    Picture::inval_picture_rect(c, &whole);
}

} // namespace

// ---------------------------------------------------------------- clicks

void handle_item_click(mask_entry* entry, bool eye) {
    Picture::canvas* c = ListCanvas();
    if (c == nullptr || entry == nullptr) return;
    if (eye) {
        // An eye click flips visibility and leaves the selection alone. It is recorded after the
        // flip, because the record reads the entry's current state.
        Masks::set_mask_visibility(c, entry, !Masks::mask_is_visible(entry));
        rec_mask_attributes(entry);
        return;
    }
    // A click on the selected entry ends here, with no visibility change and nothing recorded.
    if (entry->selected) return;
    if (!Masks::mask_is_visible(entry)) {
        // Choosing a hidden composite or channel first hides every channel, so that none shown
        // earlier stays on beside the new choice.
        if (entry->type == mask_composite || entry->type == mask_channel)
            for (Utility::queue* q = c->channels.next; q != &c->channels; q = q->next)
                if (mask_entry* e = mask_entry::FromLink(q); e->type == mask_channel)
                    Masks::set_mask_visibility(c, e, false);
        if (entry->type == mask_channel) {
            // The channel is shown alone.
            Masks::set_mask_visibility(c, entry, true);
            // Entry 0 is not reached by the loop above unless it is a channel, so it is hidden
            // separately.
            Masks::set_mask_visibility(c, get_nth_mask(c, 0), false);
        } else if (entry->type == mask_layer_channel || entry->type == mask_layer_mask) {
            // Layer channels and layer masks are shown in addition to whatever is visible already;
            // nothing else is hidden for them.
            Masks::set_mask_visibility(c, entry, true);
        }
    }
    select_mask(c, entry, false);
    rec_select_mask(c, entry);
}

// ---------------------------------------------------------------- recording

void rec_select_mask(Picture::picture* p, mask_entry* entry) {
    // Only selections on the list's own canvas are recorded, since playback looks the entry up
    // there.
    if (p == nullptr || p != ListCanvas() || entry == nullptr) return;
    const short index = get_mask_script_index(entry);
    // An index of -1 marks an entry that a script has no number for, so there is nothing to
    // record.
    if (index == -1) return;
    // Type then index, the same order as the fields of kSelectMaskLine, which reads the token
    // back.
    const int16_t fields[] = {int16_t(entry->type), index};
    Masks::record_short_token(kSelectMaskToken, fields, 2);
}

void rec_mask_attributes(mask_entry* entry) {
    if (entry == nullptr || get_mask_script_index(entry) == -1) return;
    script::PutToken(kAttributesLine, nullptr, AttributesOf(entry));
}

// ---------------------------------------------------------------- script handlers

namespace {

struct SelectMaskLine {
    int16_t mask_type = 0, index = 0;
};

const Zantiq::Orvella::Script::TokenDescriptor<SelectMaskLine> kSelectMaskLine{
    kSelectMaskToken,
    "select_mask",
    {{"mask_type", &SelectMaskLine::mask_type, {mask_composite, mask_layer_mask}, Zantiq::Orvella::Script::kAnyValue,
      "%d", Zantiq::Orvella::Script::ShortValue(kMaskKindLabel, mask_composite, mask_layer_mask)},
     {"index", &SelectMaskLine::index, {0, 32}, Zantiq::Orvella::Script::kAnyValue, "%d", Zantiq::Orvella::Script::ShortValue(kMaskIndexLabel, 0, 32)}},
    false,
    nullptr,
    Zantiq::Orvella::Script::LengthCheck::kAtLeast};

bool PlaySelectMask(const SelectMaskLine& l) {
    Picture::canvas* c = ListCanvas();
    mask_entry* e = get_scripted_mask(l.mask_type, l.index);
    // A line naming an entry that is not there is skipped and still returns true, unlike the false
    // that PlayAttributes returns along with `aborted`.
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

namespace {

bool PlayAttributes(const Attributes& a) {
    Picture::canvas* c = ListCanvas();
    mask_entry* e = get_scripted_mask(a.kind, a.index);
    if (c == nullptr || e == nullptr) return true;
    // The eye click toggles, so it is made only when the wanted visibility differs from the
    // present one. With both visible, a click would hide the entry.
    if ((a.visibility != 0) != Masks::mask_is_visible(e)) handle_item_click(e, true);
    TKvoStringUTF8 name;
    name.FromUTF8(a.name.c_str());
    if (e->type == mask_channel && e->mask != nullptr) {
        user_mask* m = e->mask;
        // Null for the name: the mask's own saved parameters are used, without a replacement from
        // the list entry.
        if (!OpenAttributesUndo(c, m, false, nullptr)) {
            aborted = true; // the script stops: nothing may change without undo
            return false;
        }
        m->color = a.color;
        m->opacity = uint16_t(a.opacity);
        m->name = name;
        const bool represents = a.view_masked != 0;
        // Compared before `represents` is overwritten below; the other way round the two would
        // always match and the values would never be turned over.
        if (represents != m->represents) InvertValues(c, m);
        m->represents = represents;
        Picture::done_with_undo();
    } else if (e->type == mask_layer_mask && e->mask != nullptr) {
        if (!OpenAttributesUndo(c, e->mask, true, nullptr)) {
            aborted = true; // the script stops: nothing may change without undo
            return false;
        }
        e->mask->color = a.color;
        e->mask->opacity = uint16_t(a.opacity);
        Picture::done_with_undo();
    }
    // The list entry keeps a name besides the one in the mask, so it is set here for every kind,
    // including entries that have no mask.
    e->name = name;
    rec_mask_attributes(e);
    // For a layer channel only the picture area is invalidated; the other kinds invalidate the
    // canvas itself as well.
    if (e->type == mask_layer_channel) {
        Rect r{0, 0, c->height, c->width};
        Picture::inval_picture_rect(c, &r);
    } else {
        InvalidateCanvas(c);
    }
    if (e->type != mask_layer_mask) RefreshList(c);
    c->changes = true;
    return true;
}

} // namespace

bool proc_mask_attributes(short request, session_channel* channel, token_header* header,
                          char** text, bool) {
    return script::HandleToken(kAttributesLine, PlayAttributes, request, channel, header, text);
}

// ---------------------------------------------------------------- the command and its dialog

bool do_mask_attr_dialog(TKvoStringUTF8& name, user_mask* channel) {
    Picture::canvas* c = ListCanvas();
    if (c == nullptr || channel == nullptr) return false;
    using DataBinding = Zantiq::Orvella::DataBinding::DataSource<std::wstring>;
    // The dialog works on these sources and not on the channel, so leaving it without accepting
    // changes nothing. They are locals and must stay alive while run_dialog runs.
    Zantiq::Orvella::DataBinding::DataSource<std::wstring> nameSource(kChannelNameSource,
                                                                      std::wstring(name), false);
    Zantiq::Orvella::DataBinding::DataSource<unsigned int> colorSource(
        kChannelColorSource, channel->color & 0x00FFFFFFu, false);
    // Opacity is shown as a fraction of 65536: 32768 becomes 0.5, and the highest stored value,
    // 65535, falls just short of 1.
    Zantiq::Orvella::DataBinding::DataSource<float> opacitySource(
        kChannelOpacitySource, float(channel->opacity) / 65536.0f, false);
    DataBinding representsSource(kChannelRepresentsSource, channel->represents ? L"2" : L"1",
                                 false);
    if (ChannelDialogs::get().run_dialog(kChannelAttributesLayout) != 1) return false;
    // The attributes change only with an undo step to take them back.
    if (!OpenAttributesUndo(c, channel, false, &name)) return false;
    name = TKvoStringUTF8(nameSource.getValue());
    channel->color = colorSource.getValue() & 0x00FFFFFFu;
    // Adding 0.5 before the truncation rounds to nearest: 0.5 gives 32768.5 and is stored as
    // 32768, while 1.0 gives 65536.5 and is held to 65535.
    const double opacity = double(opacitySource.getValue()) * 65536.0 + 0.5;
    // A value below 0 (or none at all) gives 0, one of 1 or more 65535.
    channel->opacity =
        std::isfinite(opacity) ? uint16_t(std::clamp(std::trunc(opacity), 0.0, 65535.0)) : 0;
    // "2" stands for true, matching the value the source was started with above; any other text
    // counts as false.
    const bool represents = representsSource.getValue() == L"2";
    if (represents != channel->represents) InvertValues(c, channel);
    channel->represents = represents;
    c->changes = true;
    Picture::done_with_undo();
    return true;
}

void do_mask_options() {
    Picture::canvas* c = ListCanvas();
    mask_entry* e = c != nullptr ? c->current_mask : nullptr;
    // The dialog edits a mask's attributes, so an entry without a mask is refused, and so are the
    // composite and layer mask kinds.
    if (e == nullptr || (e->type != mask_channel && e->type != mask_layer_channel) ||
        e->mask == nullptr)
        return;
    user_mask* channel = e->mask;
    // The entry's name goes in by reference, so an accepted dialog has already renamed the entry;
    // the next line carries that name over to the mask.
    const bool changed = do_mask_attr_dialog(e->name, channel);
    channel->name = e->name;
    // Recorded only after an accepted dialog, and after the mask has its new name, so that the
    // record holds the final values.
    if (changed) rec_mask_attributes(e);
    mask_list_reset();
    InvalidateCanvas(c);
    c->changes = true;
    menu_update();
}

void layer_mask_options() {}

// ---------------------------------------------------------------- scroll metrics

void set_mask_list_height(int16_t pixels) {
    // Negative heights become 0, which mask_list_rows treats as no height being set.
    channel_list_state().list_height = std::max<int16_t>(pixels, 0);
}

// Counts whole rows only: with a thumbnail size of 32 a row takes 38 pixels, and a list 200 high
// holds 5. When the height or the row size is not positive, all entries count as fitting, which
// also avoids dividing by zero.
int mask_list_rows(int entries) {
    const int height = channel_list_state().list_height;
    if (height <= 0) return std::max(entries, 0);
    const int row = ChannelListViews::get().mask_thumbnail_size() + 6;
    return row > 0 ? height / row : std::max(entries, 0);
}

void mask_scroll_metrics(scroll_bar_object*, unsigned long* minimum, unsigned long* entries,
                         unsigned long* top, unsigned long* rows) {
    Picture::canvas* c = ListCanvas();
    const int n = c != nullptr ? num_masks(c) : 0;
    // Each output is optional. Without a canvas the entry count and top are 0, while the row count
    // still follows from the list height.
    if (minimum != nullptr) *minimum = 0;
    if (entries != nullptr) *entries = (unsigned long)n;
    // Clamped before the conversion, since a negative top would turn into a huge unsigned number.
    if (top != nullptr) *top = c != nullptr ? (unsigned long)std::max<int>(c->mask_list_top, 0) : 0;
    if (rows != nullptr) *rows = (unsigned long)mask_list_rows(n);
}
