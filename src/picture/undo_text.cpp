// Undo of text layers, reached through ITextLayers until that area is built:
// the change records of text put into or taken out of a layer (types 9 and
// 10) and of its parameters (11, 12), their adders, replay and freeing.
#include "picture/undo_kinds.h"
#include "picture/undo_records.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Picture {

namespace {

void AddTextRecord(undo_change_type type, cruiser* text_layer, short position, short end,
                   const TKvoStringUTF8& text) {
    undo_stack_entry* entry = undo_records_entry(nullptr);
    if (entry == nullptr) return;
    auto* r = new (std::nothrow) undo_change_text{};
    if (r == nullptr) return;
    r->text = new (std::nothrow) TKvoStringUTF8(text);
    if (r->text == nullptr) {
        delete r;
        return;
    }
    r->position = position;
    r->end = end;
    append_undo_change(entry, r, type, text_layer);
}

// The text code's record of a text layer's parameters, kept in a change
// record; nothing is recorded when either cannot be made.
void AddTextParametersRecord(undo_change_type type, cruiser* text_layer) {
    if (undo_records_entry(nullptr) == nullptr) return;
    ITextLayers& text = Registered<ITextLayers>::get();
    auto* t = dynamic_cast<text_cruiser*>(text_layer);
    const bool curve = type == undo_change_type::text_curve_parameters;
    void* saved = curve ? text.save_text_curve_parameters(t) : text.save_text_parameters(t);
    if (saved == nullptr) return;
    if (auto* r = append_new_undo_change<undo_change_text_parameters>(type, text_layer))
        r->saved = saved;
    else if (curve)
        text.free_text_curve_parameters(saved);
    else
        text.free_text_parameters(saved);
}

// Inserted text is taken out again; the record becomes text_deleted.
void ReplayTextInserted(undo_change& record, undo_replay&) {
    auto* t = static_cast<undo_change_text*>(&record);
    if (t->text == nullptr) return;
    const auto length = short(t->text->Length());
    if (auto* layer_text = dynamic_cast<text_cruiser*>(t->object)) {
        ITextLayers& text = Registered<ITextLayers>::get();
        text.SetSelection(layer_text, t->position, short(t->position + length));
        text.DeleteSelection(layer_text);
        text.update_text_layer_name(layer_text);
    }
    t->end = short(t->position + length);
    t->type = undo_change_type::text_deleted;
}

// Deleted text goes back in; the record becomes text_inserted.
void ReplayTextDeleted(undo_change& record, undo_replay&) {
    auto* t = static_cast<undo_change_text*>(&record);
    if (t->text == nullptr) return;
    if (auto* layer_text = dynamic_cast<text_cruiser*>(t->object)) {
        ITextLayers& text = Registered<ITextLayers>::get();
        text.SetCaretPos(layer_text, t->position);
        const unsigned long length = t->text->Length();
        for (unsigned long i = 0; i < length; ++i)
            text.InsertCharacter(layer_text, t->text->GetChar(i), false);
        text.update_text_layer_name(layer_text);
    }
    t->end = -1;
    t->type = undo_change_type::text_inserted;
}

void FreeTextEdit(undo_change* record) {
    auto* r = static_cast<undo_change_text*>(record);
    delete r->text;
    delete r;
}

// Types 11 and 12: the layer's parameters change places with the record's.
void ReplayTextParameters(undo_change& record, undo_replay&) {
    auto* layer_text = dynamic_cast<text_cruiser*>(record.object);
    void* saved = static_cast<undo_change_text_parameters&>(record).saved;
    if (layer_text == nullptr || saved == nullptr) return;
    ITextLayers& text = Registered<ITextLayers>::get();
    if (record.type == undo_change_type::text_parameters)
        text.swap_text_parameters(layer_text, saved);
    else
        text.swap_text_curve_parameters(layer_text, saved);
    text.TotalUpdate(layer_text);
}

void FreeTextParameters(undo_change* record) {
    auto* r = static_cast<undo_change_text_parameters*>(record);
    if (r->saved) {
        ITextLayers& text = Registered<ITextLayers>::get();
        if (r->type == undo_change_type::text_parameters)
            text.free_text_parameters(r->saved);
        else
            text.free_text_curve_parameters(r->saved);
    }
    delete r;
}

} // namespace

void add_undo_text_insert(cruiser* text_layer, short position, const TKvoStringUTF8& text) {
    AddTextRecord(undo_change_type::text_inserted, text_layer, position, -1, text);
}

void add_undo_text_delete(cruiser* text_layer, short position, short end,
                          const TKvoStringUTF8& text) {
    AddTextRecord(undo_change_type::text_deleted, text_layer, position, end, text);
}

void add_undo_text_parameters(cruiser* text_layer) {
    AddTextParametersRecord(undo_change_type::text_parameters, text_layer);
}

void add_undo_text_curve_parameters(cruiser* text_layer) {
    AddTextParametersRecord(undo_change_type::text_curve_parameters, text_layer);
}

void register_text_undo_records(undo_record_table& records) {
    records.set(undo_change_type::text_inserted,
                {"text inserted", ReplayTextInserted, FreeTextEdit});
    records.set(undo_change_type::text_deleted, {"text deleted", ReplayTextDeleted, FreeTextEdit});
    records.set(undo_change_type::text_parameters,
                {"text parameters", ReplayTextParameters, FreeTextParameters});
    records.set(undo_change_type::text_curve_parameters,
                {"text curve parameters", ReplayTextParameters, FreeTextParameters});
}

} // namespace Zantiq::Orvella::Picture
