// The thumbnails' side of a document's change flag: raising it marks the
// touched thumbnails dirty and tells the main loop, whose idle step asks for
// the deferred refresh; and the start-up that registers the thumbnail cache
// with the picture model, the tools and the layers panel's rows.
#pragma once

#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Palettes {

// A raised flag of the document: its combined thumbnail and the thumbnails
// (and layer caches) of exactly the layers, or the mask, that the change can
// have touched go dirty; the main loop hears of a change.
void RaiseChangeFlag(Picture::canvas* document);
// The canvas's own pixels changed while it may not be the current picture
// (an undo or redo of its pixels, a drop and its undo, a flip): its image
// and the document's go, and the layers panel hears of its row.
void CanvasThumbnailDirty(Picture::canvas* document);

// Some document's flag was raised since the idle step last ran.
bool MainLoopChange();
// A brush stroke began since then.
bool WasTracking();
void NoteStrokeBegan();
// Whether a tool holds the mouse down.
bool MouseHeld();
// Whether a change still waits for its thumbnails: the idle step or the
// deferred pass is due, or the pass has notices left.
bool ThumbnailRefreshPending();

// The main loop's idle step for thumbnails: while a change waits and the
// mouse is up, refreshes the panels that follow the document (not after a
// stroke), asks for the deferred thumbnail refresh and clears both flags.
// Answers whether it did so.
bool update_thumbnails();

// Registers, once for the process, the cache as the documents' thumbnails,
// the tools' mouse hooks, the layers panel's image source and the forgetting
// of destroyed owners (the registrations made before answer the calls that
// are not ours), and makes the navigator sources.
void InstallThumbnails();
// Stops the timers, lets the navigator sources go and clears the flags.
void FinalizeThumbnails();

} // namespace Zantiq::Orvella::Palettes
