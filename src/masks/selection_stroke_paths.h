// What Stroke Selection reads of the selection: the canvas's selection mask
// traced into outlines (and their holes), handed to the strokes as paths,
// while the document's own path selections stay exactly as they were.
#pragma once

#include <vector>

#include "picture/picture_forward.h"
#include "script/stroke_selection.h"

struct frisket;

namespace Zantiq::Orvella::Masks {

// The strokes' view of a path selection and of what it holds.
selection_path selection_path_of(const frisket& f);

class SelectionStrokePaths : public ISelectionPaths {
public:
    bool HasPathSelection(Picture::canvas* c) override;
    // Traced with the canvas's path selections set aside, so that tracing
    // neither sees nor removes them; they are back when this returns.
    std::vector<selection_path> TraceSelection(Picture::canvas* c) override;
    void SelectionRestored(Picture::canvas* c) override;
};

// Registers it for the strokes.
void install_selection_stroke_paths();

} // namespace Zantiq::Orvella::Masks
