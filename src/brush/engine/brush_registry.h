// The registry of media tool instances: one table of tool instances per
// painting thread, indexed by tool kind, made once at engine start-up, and
// the record the instances share. Tools are made through a factory per
// kind, which the media tools register; a kind with no factory has an empty
// entry, so the variants of that dab type select no tool and set up nothing.
#pragma once

#include "brush/engine/cbrush.h"

namespace Zantiq::Orvella::Brush {

// Makes a new instance of a tool kind with the shared record.
using CBrushFactory = CBrush* (*)(CBrushType type, CBrushGlobals* globals);

struct brush_engine;

// Sets (null: clears) the factory of one kind in engine `e`; takes effect at
// the next CBrushInit.
void register_brush_factory(brush_engine& e, CBrushType type, CBrushFactory factory);
CBrushFactory brush_factory(const brush_engine& e, CBrushType type);

// The kind serving a media dab type, or -1 for dab types no tool serves.
int brush_type_for_dab_type(int dab_type);

// kBrushThreadSlots tables of kBrushTypeCount instances (null where no
// factory is registered or the factory made none); null before CBrushInit.
extern CBrush*** pfBrushes;
extern CBrushGlobals* pfBrushGlobals;
// The address of pfBrushGlobals once the registry exists, else null.
extern CBrushGlobals** glbCBrush;

// The generator the tools share (the registry's), or the own generator of
// `engine` before the registry exists: what the tools' noise draws from.
Zantiq::Orvella::Utility::CRandom& tools_random(brush_engine& engine);

// Builds the registry from the factories of engine `e` (a registry built
// before is disposed of first), its shared record carrying e's point set;
// false, with nothing left built, when memory runs out.
bool CBrushInit(const brush_engine& e);
// Deletes every instance, the tables and the shared record.
void CBrushDispose();

// The media tools as one: selects the tool of each symmetry copy for the
// current dab type and sets the selected tools up with a brush. The engine
// holds one (brush_engine::brushes).
class CBrushInterface {
public:
    // The tools of `engine`, which holds the interface.
    explicit CBrushInterface(brush_engine& engine) : engine_(&engine) {}
    virtual ~CBrushInterface() = default;
    // SetUp with `brush` on the tool selected for each copy, skipping empty
    // slots; the first non-zero result stops and is returned.
    int SetUpAllBrushes(ActiveBrush& brush);
    // SetUp with `brush` on copy 0's tool, when there is one.
    void SetUpFirstBrush(ActiveBrush& brush);
    // Copy 0's feature size (bristle spacing and the like) for variant
    // `brush` and a size; 0 without a tool.
    float GetAdjustedFeatureBySize(const brush_def_record& brush, float a, float b);
    // The seed of the tools' shared generator (0 before the registry
    // exists), and setting it (scripts play strokes back with it).
    int get_new_brush_seed();
    void set_new_brush_seed(int seed);
    // After a change to `brush`: for every copy, selects the instance
    // serving media dab type `dab_type` (a dab type no kind serves leaves a
    // selected tool in place and fills an empty slot with kind 0), hands the
    // tools `color` and sets each up with `brush`, stopping at the first copy
    // whose set-up fails.
    void rendered_brush_update(ActiveBrush& brush, int dab_type, unsigned color);

private:
    brush_engine* engine_;
};

} // namespace Zantiq::Orvella::Brush
