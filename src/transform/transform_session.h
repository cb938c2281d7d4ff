// An open transform of a document: the selected layers (or the canvas) lifted
// into previews inside one frame, dragged through the frame's drag
// operations, and then committed into the document as one undo step or
// thrown away. The transform tool drives a session; so do the selection
// dialogs and the transform script line.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "picture/picture_forward.h"
#include "layerops/reference_layers.h"
#include "transform/transform_drags.h"
#include "transform/transform_handles.h"
#include "transform/transform_preview.h"

namespace Zantiq::Orvella::Document {
class EditArea;
}

namespace Zantiq::Orvella::Transform {

// The undo code of a transform.
inline constexpr short kTransformUndoCode = LayerOps::kCommitTransformUndo;

class TransformSession {
public:
    struct Options {
        bool duplicate = false;       // the sources are not lifted
        unsigned threads = 0;         // 0: every OpenMP thread
        RowMemory* memory = nullptr;  // null: the heap
        // false: the previews are not rendered into the document while the
        // frame changes (a screen preview shows them); only the commit
        // renders.
        bool fullPreview = true;
    };

    TransformSession();
    ~TransformSession();
    TransformSession(const TransformSession&) = delete;
    TransformSession& operator=(const TransformSession&) = delete;

    // Lifts the canvas's selected layers (the canvas itself when none is
    // selected), or only their selected part, into previews inside a frame
    // round the selection or the layers, and opens the transform undo entry.
    // False, after an alert, when nothing can be transformed (a locked or
    // special layer, nothing selected to move) or a preview cannot hold its
    // pixels: the document is then as it was.
    bool Open(Picture::canvas* c, Document::EditArea* area);
    bool Open(Picture::canvas* c, Document::EditArea* area, const Options& options);
    // A frame whose commit reads the layers into planes has their memory
    // made on a thread of the transform's own as it is first set or dragged:
    // waits until that thread has none to make, at most `seconds` (true when
    // it has none); the processor seconds it has used.
    static bool WaitForPlanesAhead(double seconds);
    static double PlanesAheadSeconds();
    // The planes commits and previews have read the layers into so far.
    static uint64_t PlanesRead();
    bool IsOpen() const { return mOpen; }
    bool IsDirty() const { return mDirty; }

    CHandles& Handles() { return mHandles; }
    const CHandles& Handles() const { return mHandles; }
    const std::vector<std::unique_ptr<CPreview>>& Previews() const { return mPreviews; }

    // A drag: BeginDrag at the mouse-down keeps the frame; every step
    // reshapes it from there and redraws the previews. False when the drag
    // does not apply to what was hit (nothing changes).
    // The steps of a drag draw a draft of the full preview at the view's
    // scale; EndDrag at the mouse-up draws it
    // again at full resolution.
    void BeginDrag();
    void EndDrag();
    bool Dragging() const { return mDragging; }
    bool DragTo(DragKind kind, const DragRoles& roles, uint32_t modifiers, const CHandles::CNode& start,
                const CHandles::CNode& current, bool edge);
    // Turns the whole frame about its centre (radians).
    void Rotate(double angle);
    // Puts the frame's corners (and centre) where they are given, as a
    // replayed transform does; a frame that is its start moved by whole
    // pixels commits as a plain copy.
    void SetFrame(const CHandles::CNode (&corners)[4], const CHandles::CNode& centre);
    // Redraws every preview through the frame as it is now; without the
    // full preview it only lifts the sources not lifted yet.
    void Redraw();
    // Whether the previews are rendered into the document as the frame
    // changes; turning it off clears what they hold.
    void SetFullPreview(bool full);
    bool FullPreview() const { return mFullPreview; }

    // Renders every source through the frame at full resolution and puts the
    // results in the document in one undo step. False when nothing was
    // committed: out of memory (after the memory alert) or a cancelled
    // progress; the transform then stays open with every layer as it was.
    bool Apply();
    // Puts every source back and discards the undo entry.
    void Cancel();

private:
    struct Result;
    bool Fail(short alert);
    bool BuildResult(CPreview& preview, Result& out, Picture::picture* selectionScratch);
    // A lifted layer's mask given to its result, moved through the frame as
    // its pixels were (kept where it was when only a selection moved or a
    // duplicate was moved); false when memory ran out. Nothing to do for a
    // layer without a mask.
    bool CarryLayerMask(CPreview& preview, Result& out, bool selection);
    // The result into the document; false (the canvas put back as the
    // transform found it) when a canvas row could not be written.
    bool CommitResult(CPreview& preview, Result& result, Picture::picture* selectionScratch);
    // The transformed selection of transformed layers into the canvas's
    // mask; false (the mask put back as it was) when a row could not be
    // written.
    bool CommitSelection(Picture::picture* selectionScratch);
    void Close();
    // Asks for the planes the commit of the frame as it is now reads.
    void PreparePlanesAhead();
    // Lowers the document's change mark again when it was down before the
    // transform opened.
    void KeepUnchanged();

    Picture::canvas* mCanvas = nullptr;
    Document::EditArea* mArea = nullptr;
    CHandles mHandles;
    std::vector<std::unique_ptr<CPreview>> mPreviews;
    std::vector<std::pair<Picture::cruiser*, bool>> mTargets;
    bool mOpen = false;
    bool mDirty = false;
    bool mUndoOpen = false;
    // Whether the document was changed before the transform opened.
    bool mChangedBefore = false;
    bool mFullPreview = true;
    // Between BeginDrag and EndDrag; mDrafted: a draft is shown.
    bool mDragging = false;
    bool mDrafted = false;
};

} // namespace Zantiq::Orvella::Transform
