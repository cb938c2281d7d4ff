// The registry of media tool instances: one table of tool instances per
// painting thread, indexed by tool kind, made once at engine start-up, and
// the record the instances share. Tools are made through a factory per
// kind, which the media tools register; a kind with no factory has an empty
// entry, so the variants of that dab type select no tool and set up nothing.
#pragma once

#include "brush/engine/cbrush.h"

// Makes a new instance of a tool kind with the shared record.
using CBrushFactory = CBrush* (*)(CBrushType type, CBrushGlobals* globals);

// Sets (null: clears) the factory of one kind; takes effect at the next
// CBrushInit.
void register_brush_factory(CBrushType type, CBrushFactory factory);
CBrushFactory brush_factory(CBrushType type);

// The kind serving a media dab type, or -1 for dab types no tool serves.
int brush_type_for_dab_type(int dab_type);

// kBrushThreadSlots tables of kBrushTypeCount instances (null where no
// factory is registered or the factory made none); null before CBrushInit.
extern CBrush*** pfBrushes;
extern CBrushGlobals* pfBrushGlobals;
// The address of pfBrushGlobals once the registry exists, else null.
extern CBrushGlobals** glbCBrush;

// Builds the registry (a registry built before is disposed of first);
// false, with nothing left built, when memory runs out.
bool CBrushInit();
// Deletes every instance, the tables and the shared record.
void CBrushDispose();

// The media tools as one: selects the instance of each painting thread for
// the current dab type and sets the selected instances up.
class CBrushInterface {
public:
    static CBrushInterface& instance();
    // SetUp on the tool selected in each slot, skipping empty slots; the
    // first non-zero result stops and is returned.
    int SetUpAllBrushes();
    // Selects, for every painting-thread slot, the instance serving the
    // media dab type (none for other dab types).
    void rendered_brush_update(int dab_type, unsigned flags);
};
