// The undo tables of the process: made on first use with the picture model's
// own kinds and the stand-ins of the areas not built yet.
#include "picture/undo_kinds.h"

namespace Zantiq::Orvella::Picture {

namespace {

struct UndoTables {
    undo_kind_table kinds;
    undo_record_table records;

    UndoTables() {
        register_pixel_undo_kinds(kinds);
        register_canvas_undo_kinds(kinds);
        register_operation_undo_kinds(kinds);
        // Until their areas land and register their own.
        register_mask_undo_kinds(kinds);
        register_mosaic_undo_kinds(kinds);
        register_shape_undo_kinds(kinds, records);
        register_plugin_undo_records(records);
        register_text_undo_records(records);
    }
};

UndoTables& Tables() {
    static UndoTables tables;
    return tables;
}

} // namespace

undo_kind_table& undo_kinds() { return Tables().kinds; }
undo_record_table& undo_record_kinds() { return Tables().records; }

const char* undo_kind_name(undo_op op) {
    const undo_kind_handler* h = undo_kinds().find(op);
    return h ? h->name : "unknown";
}

undo_refresh undo_kind_refresh(undo_op op) {
    const undo_kind_handler* h = undo_kinds().find(op);
    return h ? h->area : undo_refresh::none;
}

} // namespace Zantiq::Orvella::Picture
