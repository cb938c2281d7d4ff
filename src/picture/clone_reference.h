// The clone reference document: a second document window showing the
// current embedded clone-source image of its owner at the image's own size.
// Owner and reference point at each other; the reference is refreshed when
// the owner's current image changes, and edits made in it are committed back
// as a clone source, replace the current one, or are thrown away.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Picture {

class canvas;

// Where the reference window opens next (global coordinates), and whether
// the next opening is the first since start-up.
extern Rect CloneReferenceStoredBounds;
extern bool CloneReferenceInitialOpen;

// Choices of the commit dialog.
enum : int {
    kCloneRefKeepAsNew = 0,
    kCloneRefReplace = 1,
    kCloneRefDiscard = 2,
    kCloneRefCancelled = -1,
};

bool CloneReferenceIsOpen(const canvas& c);
bool IsCloneSourceCanvas(const canvas& c);
bool IsCloneReferenceCanvas(const canvas& c);
void CloneReferenceOpen(canvas& c);
void CloneSourceReferenceNew(canvas& c);
// Refreshes the owner's reference from its current image.
void CloneSourceReferenceLoad(canvas& c);
void CloneReferenceUpdate(canvas& c);
void CloneReferenceClose(canvas& c);
void CloneSourceReferenceClose(canvas& c);
void CloneReferenceRememberWindow(canvas& c);
void CloneSourceReferenceInitialLayout(canvas& c);
// Always 1; `choice`, when given, receives the dialog's answer.
int16_t CloneReferenceCanUserClose(canvas& c, int* choice);
bool CloneReferenceSync(canvas& c);
int CloneSourceReferenceHandleModifiedDialog(canvas& c);
int16_t CloneSourceReferenceModifiedWarningDialog(canvas& c);

} // namespace Zantiq::Orvella::Picture
