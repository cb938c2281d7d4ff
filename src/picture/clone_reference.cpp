// The clone reference document: opening, refreshing and closing it, its
// window placement, and committing or discarding the edits made in it.
#include "picture/clone_reference.h"

#include <cstdio>
#include <string>

#include "picture/canvas.h"
#include "picture/clone_reference_neighbour.h"
#include "picture/clone_sources.h"
#include "picture/document_windows_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/picture_create.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/ui_neighbour.h"
#include "picture/undo.h"
#include "platform/strings/string_table.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

// Runs a second document, the reference, in which the owner's current clone source image is shown
// and can be edited. Owner and reference point at each other; both links are set once the
// reference has a window and cleared together when it closes. Opening creates the document and
// then copies the image's pixels in. Edits show in the reference's changes flag, and closing or
// syncing asks whether to add them as a new image, replace the current one or drop them. The
// window placement kept here is shared by all canvases.
Rect CloneReferenceStoredBounds = {0, 0, 0, 0};
// While true, the next new reference overwrites the stored bounds with a place beside its owner's
// window.
bool CloneReferenceInitialOpen = true;

namespace {

// TilesFor's counts are subtracted from the tile store's own, so this has to equal the side of its
// tiles.
constexpr int kRefTileSide = 240;
constexpr int kRefWindowOffset = 40;

ICloneReferenceWindows& RefWindows() {
    return Registered<ICloneReferenceWindows>::get();
}

// The owner's window frame moved 40 pixels right and down.
Rect NextToWindow(const canvas& c) {
    Rect frame = Registered<IDocumentWindows>::get().getContentFrame(c.window);
    return {int16_t(frame.top + kRefWindowOffset), int16_t(frame.left + kRefWindowOffset),
            int16_t(frame.bottom + kRefWindowOffset), int16_t(frame.right + kRefWindowOffset)};
}

std::wstring WithFile(std::wstring text, const std::wstring& file) {
    const std::wstring key = L"{file}";
    // The search resumes behind the inserted name, so a file name that itself contains {file}
    // isn't expanded again and the loop ends.
    for (size_t at = text.find(key); at != std::wstring::npos; at = text.find(key, at + file.size()))
        text.replace(at, key.size(), file);
    return text;
}

// Rounds up: 240 pixels need one tile, 241 need two, 0 need none.
int TilesFor(int pixels) { return (pixels + kRefTileSide - 1) / kRefTileSide; }

// Removes the owner's current image to make room for the edited reference.
// The reference is unlinked meanwhile: removal refreshes an open reference
// from the next image (which would overwrite the edits about to be kept) and
// closes it with the last one.
void RemoveCurrentKeepingReference(canvas& owner) {
    canvas* ref = owner.clone_reference;
    owner.clone_reference = nullptr;
    RemoveCurrentCloneSource(owner, false);
    // The link returns even if no image is left, as the caller still has the reference's pixels to
    // hand over. The reference's own link to the owner stays in place throughout.
    owner.clone_reference = ref;
}

} // namespace

bool CloneReferenceIsOpen(const canvas& c) { return c.clone_reference != nullptr; }
// The same test as CloneReferenceIsOpen: a canvas counts as a clone source here while it has a
// reference.
bool IsCloneSourceCanvas(const canvas& c) { return c.clone_reference != nullptr; }
bool IsCloneReferenceCanvas(const canvas& c) { return c.clone_reference_owner != nullptr; }

// Takes the owner, not the reference, and overwrites the reference's pixels without asking, so
// edits worth keeping must be handed over first. It does nothing without a linked reference, a
// current image or a valid pixel database.
void CloneSourceReferenceLoad(canvas& c) {
    canvas* ref = c.clone_reference;
    if (ref == nullptr || ref->clone_reference_owner == nullptr) return;
    canvas& owner = *ref->clone_reference_owner;
    CloneSourceImage* image = CloneSourceImageFind(owner);
    if (image == nullptr || !ref->pixel_db.valid()) return;
    const bool resized = ref->height != image->height || ref->width != image->width;
    if (resized) {
        RIP::IPictureDatabase* db = ref->pixel_db.get();
        // Differences in whole tiles, negative when the image is smaller. Going from 250 to 470
        // rows changes nothing, as both take two tiles. If the store can't be resized, the
        // reference keeps its old size and pixels.
        const int rows = TilesFor(image->height) - tile_store::tiles_down(db);
        const int columns = TilesFor(image->width) - tile_store::tiles_across(db);
        if ((rows != 0 || columns != 0) && !tile_store::resize(db, 0, 0, rows, columns)) return;
        ref->height = image->height;
        ref->width = image->width;
        ref->bounds.bottom = int16_t(ref->bounds.top + image->height);
        ref->bounds.right = int16_t(ref->bounds.left + image->width);
    }
    copy_centred(image->pixels.get(), image->height, image->width, ref->pixel_db.get(), ref->height,
                 ref->width, owner.paper_color);
    if (resized) {
        // Follows the new height and width set above, because the window calls are given nothing
        // but the reference.
        RefWindows().resize_window(ref);
        RefWindows().set_view_transform(ref);
    }
    ref->Invalidate();
    ref->name = owner.clone_prefs.current_name;
    ref->file_name = owner.clone_prefs.current_name;
    ref->UpdateWindowTitle();
    // Cleared last, so that filling the reference doesn't count as an edit and bring up the
    // question on closing.
    ref->changes = false;
}

void CloneReferenceUpdate(canvas& c) { CloneSourceReferenceLoad(c); }

// The load finds the reference through the link that the first call sets; if that call fails there
// is no link and the load does nothing.
void CloneReferenceOpen(canvas& c) {
    if (c.clone_reference != nullptr) return;
    CloneSourceReferenceNew(c);
    CloneSourceReferenceLoad(c);
}

// Creates the document at the image's size and gives it a window, but copies no pixels. On failure
// the owner stays unlinked, so a later call can try again.
void CloneSourceReferenceNew(canvas& c) {
    if (c.clone_reference != nullptr) return;
    CloneSourceImage* image = CloneSourceImageFind(c);
    if (image == nullptr) return;
    ICloneReferenceWindows& windows = RefWindows();
    windows.set_single_document_view(false);
    TKvoStringUTF8 name = windows.content_folder();
    name += image->name;
    canvas* ref = windows.new_canvas(image->width, image->height, 72.0f, 0xFFFFFF, name);
    if (ref == nullptr) return;
    // Later openings reuse the stored bounds, wherever the last reference window was remembered.
    if (CloneReferenceInitialOpen) CloneReferenceStoredBounds = NextToWindow(c);
    CloneReferenceInitialOpen = false;
    const Rect& at = CloneReferenceStoredBounds;
    char placement[64];
    // The stored bounds describe the window's content, while the placement's top includes the
    // structure above it: content at 140 under a 20 pixel structure is passed as 120.
    std::snprintf(placement, sizeof placement, "%d %d %d %d", at.left,
                  at.top - windows.window_top_structure_height(), at.right, at.bottom);
    if (!windows.make_edit_window(ref, placement, true)) {
        // Nothing is linked, and the document that has no window goes.
        dispose_picture(ref);
        return;
    }
    c.clone_reference = ref;
    ref->clone_reference_owner = &c;
    ref->changes = false;
    // Reads back where the window really went. It has to follow the linking, since it reaches the
    // reference through c.
    CloneReferenceRememberWindow(c);
    ref->UpdateWindowTitle();
}

// Keeps the earlier bounds when there is no window or its bounds can't be read.
void CloneReferenceRememberWindow(canvas& c) {
    canvas* ref = c.clone_reference;
    if (ref == nullptr || ref->window == nullptr) return;
    int left = 0, top = 0, width = 0, height = 0;
    if (!RefWindows().window_bounds(ref, left, top, width, height)) return;
    // The bounds come in local coordinates and are stored in global ones. A Point takes v first: a
    // global origin of v 100, h 60 with width 300 and height 200 is stored as {100, 60, 300, 360}.
    Point origin = {int16_t(top), int16_t(left)};
    Registered<IDocumentWindows>::get().LocalToGlobal(ref->window, &origin);
    CloneReferenceStoredBounds = {origin.v, origin.h, int16_t(origin.v + height),
                                  int16_t(origin.h + width)};
}

void CloneSourceReferenceInitialLayout(canvas& c) { CloneReferenceStoredBounds = NextToWindow(c); }

// Doesn't look at the changes flag: unless CloneReferenceCanUserClose has asked before, edits go
// with the window.
void CloneReferenceClose(canvas& c) {
    canvas* ref = c.clone_reference;
    if (ref == nullptr || ref->window == nullptr) return;
    // The links go before the window does, so that closing doesn't ask.
    c.clone_reference = nullptr;
    ref->clone_reference_owner = nullptr;
    RefWindows().close_file(ref);
    RefWindows().make_buffer_active(&c);
}

void CloneSourceReferenceClose(canvas& c) { CloneReferenceClose(c); }

// Accepts either side of the pair: a reference is asked about by its own file name, an owner by
// its current clone source's name.
int CloneSourceReferenceHandleModifiedDialog(canvas& c) {
    const TKvoStringUTF8& file =
        IsCloneReferenceCanvas(c) ? c.file_name : c.clone_prefs.current_name;
    const std::wstring shown = std::wstring(file);
    auto* table = Zantiq::Orvella::Platform::String::Table::instance();
    const std::wstring question = WithFile(table->getString(L"CommitCloneRef", L"Question"), shown);
    const std::wstring hint = WithFile(table->getString(L"CommitCloneRef", L"HelpfulHint"), shown);
    const int choice = RefWindows().commit_dialog(question, hint);
    // A range test, so the accepted answers must have consecutive values from kCloneRefKeepAsNew
    // to kCloneRefDiscard. Everything else counts as cancelled.
    return choice >= kCloneRefKeepAsNew && choice <= kCloneRefDiscard ? choice : kCloneRefCancelled;
}

// Returns 1 whatever the user answers; the answer itself reaches the caller through choice, which
// stays untouched if nothing was asked. The first part serves a reference being closed, the second
// an owner whose reference has edits.
int16_t CloneReferenceCanUserClose(canvas& c, int* choice) {
    ICloneReferenceWindows& windows = RefWindows();
    if (IsCloneReferenceCanvas(c) && c.changes) {
        const int answer = CloneSourceReferenceHandleModifiedDialog(c);
        if (choice) *choice = answer;
        canvas* owner = c.clone_reference_owner;
        // Replacing means removing the current image and then adding the reference as a new one;
        // keeping as new skips the removal.
        if (answer == kCloneRefReplace) RemoveCurrentKeepingReference(*owner);
        if (answer == kCloneRefReplace || answer == kCloneRefKeepAsNew)
            windows.CloneUsingCanvas(&c, owner);
        c.clone_reference_warned = false;
    }
    if (canvas* ref = c.clone_reference; ref != nullptr && ref->changes) {
        const int answer = CloneSourceReferenceHandleModifiedDialog(*ref);
        if (choice) *choice = answer;
        if (answer == kCloneRefReplace) RemoveCurrentKeepingReference(c);
        if (answer == kCloneRefReplace || answer == kCloneRefKeepAsNew) {
            windows.CloneUsingCanvas(ref, nullptr);
            // The owner's set of clone sources has changed, so the owner now counts as modified.
            c.changes = true;
        }
        ref->clone_reference_warned = false;
    }
    return 1;
}

// Returns true when the reference was reloaded, false when it had no edits or the user cancelled.
// Cancelling leaves the reference and its edits as they were.
bool CloneReferenceSync(canvas& c) {
    canvas* ref = c.clone_reference;
    if (ref == nullptr || !ref->changes) return false;
    const int answer = CloneSourceReferenceHandleModifiedDialog(c);
    if (answer == kCloneRefReplace) RemoveCurrentKeepingReference(c);
    if (answer == kCloneRefReplace || answer == kCloneRefKeepAsNew)
        RefWindows().CloneUsingCanvas(ref, nullptr);
    if (answer == kCloneRefCancelled) return false;
    // Selection, wet paint, impasto and undo steps belong to the old pixels. They go before the
    // reload, or an undo could bring parts of the old image into the new one.
    Registered<ISelections>::get().do_selection_remove(ref);
    Registered<ISelections>::get().drop_all(ref, false, false);
    Registered<IMediaState>::get().dry_all_digital_wet(ref);
    Registered<IMediaState>::get().clear_impasto(ref, false);
    ref->dispose_undo_redo();
    CloneSourceReferenceLoad(c);
    ref->clone_reference_warned = false;
    return true;
}

// Returns 1 only when the warning was shown and accepted. The flag then silences it until a sync
// or the closing question resets it.
int16_t CloneSourceReferenceModifiedWarningDialog(canvas& c) {
    IUserInterface& ui = Registered<IUserInterface>::get();
    if (ui.feature_enabled("AutoPaintingPresets") || RefWindows().do_not_warn() ||
        !IsCloneReferenceCanvas(c) || c.clone_reference_warned)
        return 0;
    // A dismissed dialog leaves the flag unset, so the next edit can warn again.
    if (ui.run_modal("Clone Reference Edit") == -1) return 0;
    c.clone_reference_warned = true;
    return 1;
}

} // namespace Zantiq::Orvella::Picture
