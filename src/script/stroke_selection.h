// Stroke Selection: paints along the outline of the document's selection
// with the current brush, as if the user had traced it with the pen (full
// pressure, no tilt, one point per outline vertex). Every rendered path is
// one stroke, each of its sub-paths another; all strokes are recorded like
// hand-drawn ones and form one undoable step. The document's own selection
// is left as it was.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"

// One path of the selection as the strokes read it.
struct selection_path {
    std::vector<std::pair<int32_t, int32_t>> points; // 16.16 document pixels, the closing point included
    bool rendered = false;                           // drawn into the selection mask
    bool group = false;                              // a group: its members are `children`
    std::vector<selection_path> children;            // sub-paths, or a group's members
};

// What the strokes ask of the selection model, which registers itself
// (masks/selection_stroke_paths.h); the headless default has no selection.
class ISelectionPaths {
public:
    virtual ~ISelectionPaths() = default;
    // The document has a selection of paths to stroke.
    virtual bool HasPathSelection(Zantiq::Orvella::Picture::canvas*) { return false; }
    // The selection mask traced into paths, without changing the document.
    virtual std::vector<selection_path> TraceSelection(Zantiq::Orvella::Picture::canvas*) { return {}; }
    // The strokes are done (or refused): the selection shows as before.
    virtual void SelectionRestored(Zantiq::Orvella::Picture::canvas*) {}
};
using SelectionPaths = Registered<ISelectionPaths>;

void stroke_all_selections();
// Strokes the rendered paths of a list, descending into groups.
void stroke_sel_queue(const std::vector<selection_path>& paths);
// Strokes one path, then each of its sub-paths.
void stroke_selection(const selection_path& path);
