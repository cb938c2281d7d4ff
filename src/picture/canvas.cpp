// The document object: construction and tear-down, the current document,
// window and edit-area forwarding, file name and folder, the window frame
// text, duplication through the native format, papers and the list of
// selected layers.
#include "picture/canvas.h"

#include <cstdio>
#include <sstream>

#include "picture/clone_reference.h"
#include "picture/clone_source_neighbour.h"
#include "picture/display_pyramid.h"
#include "picture/document_parts_neighbour.h"
#include "picture/document_windows_neighbour.h"
#include "picture/emap.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/picture_fill.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "platform/classic/memory.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Zantiq::Orvella::Picture {

// The destructor clears each of these two pointers if it still names the canvas being destroyed.
canvas* canvas::main_buffer = nullptr;
canvas* main_drawing_buffer = nullptr;

CChangesBool& CChangesBool::operator=(const bool& value) {
    setChangeStatus(value, false);
    return *this;
}

// Only the clone source warning is left out; the title and the thumbnails follow as they do on
// plain assignment.
void CChangesBool::setSilently(bool value) { setChangeStatus(value, true); }

void CChangesBool::setChangeStatus(bool value, bool silently) {
    const bool was = mValue;
    // Stored before anything is called, so whatever runs below already sees the new state.
    mValue = value;
    if (!mOwner) return;
    // The window's title marks unsaved changes.
    if (was != value) mOwner->UpdateWindowTitle();
    // Setting true again does not touch the title, but it still gives the warning and tells the
    // thumbnails: every marked change counts, not only the first.
    if (!value) return;
    if (!silently && IsCloneReferenceCanvas(*mOwner)) (void)CloneSourceReferenceModifiedWarningDialog(*mOwner);
    Registered<IDocumentParts>::get().thumbnails_changed(mOwner);
}

canvas::canvas(bool colour_managed) : changes(this) {
    // The list heads must be set up before anything links to or walks them. The current undo and
    // redo pointers then start on the canvas's own two lists.
    initqueue(&undo_queue);
    initqueue(&redo_queue);
    initqueue(&mosaic_tiles);
    initqueue(&mosaic_attributes);
    initqueue(&channels);
    initqueue(&edges);
    current_undo_list = &undo_queue;
    current_redo_list = &redo_queue;
    update_transforms();
    IDocumentParts& parts = Registered<IDocumentParts>::get();
    autopaint = parts.CreateAutoPaintingSettings();
    file_type = parts.new_file_type();
    if (colour_managed) cm_document = parts.createNewCMDocument();
}

// Shared pointers to the canvas are cleared first, then its parts go back to the services that
// made them. The inner block runs for document canvases only; guides, ruler and clone links are
// released for any canvas.
canvas::~canvas() {
    IDocumentParts& parts = Registered<IDocumentParts>::get();
    parts.delete_autopaint_settings(autopaint);
    autopaint = nullptr;
    if (main_drawing_buffer == this) main_drawing_buffer = nullptr;
    if (main_buffer == this) main_buffer = nullptr;
    delete impasto; // the lighting is the canvas's own, scratch canvas or not
    impasto = nullptr;
    // A grouped undo still open when the canvas goes is discarded.
    while (meta_undo_depth > 0) finalizeMetaUndo(false);
    if (document_canvas) {
        if (clone_picture) clone_picture->Dispose();
        clone_picture = nullptr;
        destroy_ghost_info(this);
        Registered<ISelections>::get().destroy_wand_info(this);
        parts.destroy_crop_info(this);
        dispose_undo_queue(&undo_queue, false);
        dispose_undo_queue(&redo_queue, true);
        parts.free_mosaic(this);
        Registered<IMasks>::get().cleanup_edges(this);
        // The channel list goes while this is still a canvas (the picture's
        // own destructor sees a picture only).
        Registered<IMasks>::get().dispose_mask_params(this);
        parts.delete_thumbnails(thumbnails);
        thumbnails = nullptr;
        Registered<ISelections>::get().delete_frisket_backup(selection_backup);
        selection_backup = nullptr;
        parts.delete_file_type(file_type);
        file_type = nullptr;
        parts.delete_paper(paper);
        paper = nullptr;
    }
    parts.delete_cm_document(cm_document);
    cm_document = nullptr;
    if (guides) {
        // Each guide is a block of its own whose first member is its link.
        for (Utility::queue* head : {&guides->horizontal, &guides->vertical}) {
            if (emptyqueue(head)) continue;
            for (Utility::queue* q = head->next; q != head;) {
                // The next link is read before its block is disposed of. Both list heads lie
                // inside the guides block, so that block goes last.
                Utility::queue* next = q->next;
                DisposePtr(reinterpret_cast<Ptr>(q));
                q = next;
            }
        }
        DisposePtr(reinterpret_cast<Ptr>(guides));
    }
    if (ruler) DisposePtr(reinterpret_cast<Ptr>(ruler));
    guides = nullptr;
    ruler = nullptr;
    window = nullptr;
    // A clone pair points at each other from both ends. Each partner's pointer back to this canvas
    // is cleared here, or it would be left pointing at a destroyed object.
    if (clone_reference_owner) clone_reference_owner->clone_reference = nullptr;
    if (clone_reference) clone_reference->clone_reference_owner = nullptr;
    clone_reference_owner = clone_reference = nullptr;
}

namespace {

// Unlinks and disposes of every member of a list, members of members first
// (whatever the kind of the item holding them).
void DisposeLayerTree(Utility::queue* members) {
    // Takes the first member until none is left, so nothing holds a link across a disposal. For a
    // list of group G (holding a and b) and layer c, the order is a, b, G, c. A null next link
    // covers a head that was never set up.
    while (members->next != nullptr && !emptyqueue(members)) {
        Utility::queue* first = members->next;
        remqueue(first);
        first->next = first->prev = nullptr;
        cruiser* item = cruiser::FromLink(first);
        if (auto* holder = dynamic_cast<cruiser_group*>(item)) DisposeLayerTree(&holder->children);
        // The layers panel lets go of the layer's row first.
        Registered<ILayersModel>::get().DisposeWrapperForCruiser(item);
        dispose_cruiser(item);
    }
}

} // namespace

void canvas::Dispose() {
    canvas* self = this;
    // The last holder takes the document's layers with it.
    if (use_count <= 1) {
        // Cleared first, so that the canvas does not point at a layer while the layers are being
        // disposed of.
        selected_cruiser = nullptr;
        DisposeLayerTree(&children);
    }
    picture::Dispose();
    // Only the pointer is passed on: the canvas may be gone by now.
    Registered<ILayersModel>::get().RunClear(self);
}

// The canvas's own flag counts only while no layer is current; with one the answer is false.
bool canvas::GetFloatingOrSelected() const {
    if (selected_cruiser) return false;
    return selected;
}

// Null without a window; callers test the result and skip the window work.
Zantiq::Orvella::Document::EditArea* canvas::GetEditArea() const {
    if (window == nullptr) return nullptr;
    return Registered<IDocumentWindows>::get().GetEditArea(window);
}

// The menu is rebuilt even when the canvas has no edit area.
void canvas::UpdateWindowTitle() {
    if (auto* area = GetEditArea()) Registered<IDocumentWindows>::get().UpdateWindowTitle(area);
    // The Window menu lists documents by name.
    Registered<ICloneSourceServices>::get().redo_windows_menu();
}

// Switching on twice keeps the existing levels; switching off frees them.
void canvas::keep_display_levels(bool on) {
    if (!on)
        shown_levels.reset();
    else if (!shown_levels)
        shown_levels = std::make_unique<display_pyramid>();
}

// The canvas takes ownership of the levels passed in, and the caller gets the previous ones.
// Passing null takes the levels out and leaves none.
std::unique_ptr<display_pyramid> canvas::exchange_display_levels(std::unique_ptr<display_pyramid> levels) {
    shown_levels.swap(levels);
    return levels;
}

void canvas::Invalidate() {
    if (auto* area = GetEditArea()) Registered<IDocumentWindows>::get().invalidate(area);
}

void canvas::Invalidate(const Rect& r) {
    // The window service wants origin and size, not corners: left 10 and right 50 become x 10 and
    // width 40.
    if (auto* area = GetEditArea())
        Registered<IDocumentWindows>::get().invalidate(area, r.left, r.top, r.right - r.left,
                                                       r.bottom - r.top);
}

void canvas::set_selected_cruiser(cruiser* c) {
    selected_cruiser = c;
    // The type is kept beside the pointer and refreshed with it; a null layer is put to the layers
    // model as well.
    selected_cruiser_type = Registered<ILayersModel>::get().GetCruiserType(c);
}

// Snapping happens in picture coordinates, and the result is converted back, so window_point and
// fixed both end on the grid. Both arrays need room for two values; fixed_copy may be null and
// receives the snapped position.
void canvas::SnapToGrid(Point* window_point, int* fixed, int* fixed_copy) {
    transforms.window_point_to_picture_fixed(window_point, fixed);
    Registered<IDocumentWindows>::get().snap_point_to_grid(fixed);
    if (fixed_copy) {
        fixed_copy[0] = fixed[0];
        fixed_copy[1] = fixed[1];
    }
    transforms.picture_fixed_to_window_point(fixed, window_point);
}

base_undo_stack_entry* canvas::get_latest_undo() {
    if (current_undo_list == nullptr || emptyqueue(current_undo_list)) return nullptr;
    // The newest entry is the one right after the list head.
    return base_undo_stack_entry::FromLink(current_undo_list->next);
}

void canvas::setPathPOSIX(const TKvoStringUTF8& folder) {
    // Keeps the rule that path_posix is either empty or ends in a slash: "/art" is stored as
    // "/art/", and anything shorter than two counts as no folder.
    if (folder.Length() < 2) {
        path_posix = TKvoStringUTF8();
        return;
    }
    path_posix = folder;
    if (!folder.IsCharAt(folder.Length() - 1, TKvoStringUTF8("/"))) path_posix += '/';
}

void canvas::setFullPathPOSIX(const TKvoStringUTF8& path) {
    const unsigned long slash = path.FindPosFromRight(TKvoStringUTF8("/"));
    if (slash == TKvoStringUTF8::kNotFound) {
        // A bare file name has no folder part.
        setPathPOSIX(TKvoStringUTF8());
        file_name = path;
        return;
    }
    // For "/art/cat.rif" the last slash is at 4: the folder is the first 5 characters, "/art/",
    // and the name is the remaining 12 - 4 - 1 = 7, "cat.rif".
    setPathPOSIX(path.SubString(0, slash + 1));
    file_name = path.SubString(slash + 1, path.Length() - slash - 1);
}

TKvoStringUTF8 canvas::getWindowFrameString() const {
    // The commas do not match the spaced form written below: decodeWindowFrameString reads one
    // number from this text, not four, and so answers the empty Rect.
    if (window == nullptr) return TKvoStringUTF8("0,0,0,0");
    const Rect frame = Registered<IDocumentWindows>::get().getContentFrame(window);
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d", frame.left, frame.top, frame.right,
                  frame.bottom);
    return TKvoStringUTF8(text);
}

Rect canvas::decodeWindowFrameString(TKvoStringUTF8 text) const {
    int left = 0, top = 0, right = 0, bottom = 0;
    Rect r = {0, 0, 0, 0};
    // Building a std::string from a null pointer is undefined, so a null text is read as an empty
    // one.
    const std::string utf8 = text.GetUTF8() ? text.GetUTF8() : "";
    if (std::sscanf(utf8.c_str(), "%d %d %d %d", &left, &top, &right, &bottom) != 4) return r;
    // Tested before the narrowing below, where 40000 would turn into -25536.
    auto fits = [](int value) { return value >= -32768 && value <= 32767; };
    // Numbers that do not fit a Rect are unreadable too.
    if (!fits(left) || !fits(top) || !fits(right) || !fits(bottom)) return r;
    r.left = int16_t(left);
    r.top = int16_t(top);
    r.right = int16_t(right);
    r.bottom = int16_t(bottom);
    return r;
}

// Writes the document into a memory stream and opens it again from there, so the copy has what
// write_RIFF stored. A failed write answers null.
canvas* canvas::duplicate() {
    IDocumentParts& parts = Registered<IDocumentParts>::get();
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    if (parts.write_RIFF(&stream, this, true, false) != 0) return nullptr;
    stream.seekg(0);
    return parts.open_RIFF(stream, TKvoStringUTF8());
}

void canvas::setPaperFrom(const Zantiq::Orvella::Content::Paper& from) {
    IDocumentParts& parts = Registered<IDocumentParts>::get();
    // The old paper goes in and the returned one replaces it, so a pointer to the old paper must
    // not be kept across this call. The id is taken from the source paper.
    paper = parts.copy_paper(paper, from);
    paper_id = parts.paper_id(from);
}

void canvas::setFlowMapFrom(const Zantiq::Orvella::Content::FlowMap& from) {
    // Only the id is kept; the canvas stores no copy of the flow map here.
    flow_map_id = Registered<IDocumentParts>::get().flow_map_id(from);
}

namespace {

// A group for the selected-layer walk: kind 1, or an image layer with children.
bool IsGroup(cruiser* c) {
    if (c->kind == kCruiserGroup) return true;
    // An image layer without children is an ordinary layer and gets listed itself.
    if (c->kind == kCruiserImage)
        if (auto* group = dynamic_cast<cruiser_group*>(c)) return !emptyqueue(&group->children);
    return false;
}

template <class Visit> void ForEachMember(Utility::queue* list, Visit visit) {
    // The link is read after the visit, so a visitor must not unlink or dispose of the member it
    // is given.
    for (Utility::queue* q = list->next; q != list && q != nullptr; q = q->next)
        visit(cruiser::FromLink(q));
}

} // namespace

// Rebuilds the list on every call and returns the member itself, so a later call changes what an
// earlier caller still refers to. Groups are never listed, only the layers in them: a selected
// group holding a and a plain group with b gives a, b.
std::vector<cruiser*>& canvas::GetSelectedLayers() {
    selected_layers.clear();
    ForEachMember(&children, [&](cruiser* member) {
        if (member->selected) {
            if (IsGroup(member))
                SelectAllInsideGroup(static_cast<cruiser_group*>(member));
            else
                selected_layers.push_back(member);
        } else if (IsGroup(member)) {
            LookInsideGroup(static_cast<cruiser_group*>(member));
        }
    });
    return selected_layers;
}

// The members' own selected flags are ignored, since the group's selection covers them. An image
// layer with children met in here is passed over together with its children.
void canvas::SelectAllInsideGroup(cruiser_group* group) {
    ForEachMember(&group->children, [&](cruiser* member) {
        if (IsGroup(member)) {
            if (member->kind == kCruiserGroup)
                SelectAllInsideGroup(static_cast<cruiser_group*>(member));
        } else {
            selected_layers.push_back(member);
        }
    });
}

void canvas::LookInsideGroup(cruiser_group* group) {
    ForEachMember(&group->children, [&](cruiser* member) {
        if (member->selected) {
            if (IsGroup(member)) {
                if (member->kind == kCruiserGroup)
                    SelectAllInsideGroup(static_cast<cruiser_group*>(member));
            } else {
                selected_layers.push_back(member);
            }
        } else if (IsGroup(member)) {
            // An unselected group may still hold selected layers, so the search goes deeper at any
            // level.
            LookInsideGroup(static_cast<cruiser_group*>(member));
        }
    });
}

// Appends to the list as it stands, without clearing it or looking for duplicates, so adding a
// layer twice lists it twice. A group adds its layers whether or not it is selected.
void canvas::AddToLayerList(cruiser* c) {
    if (c == nullptr) return;
    if (IsGroup(c)) {
        SelectAllInsideGroup(static_cast<cruiser_group*>(c));
        return;
    }
    selected_layers.push_back(c);
}

} // namespace Zantiq::Orvella::Picture
