// The area's registrations, in the order the shell makes them.
#include "autopaint/autopaint_startup.h"

#include "autopaint/clone_documents.h"
#include "autopaint/clone_points.h"

namespace Zantiq::Orvella::AutoPaint {

void AttachAutoPainting() {
    AttachClonePoints();
    AttachCloneDocuments();
}

void DetachAutoPainting() {
    DetachCloneDocuments();
    DetachClonePoints();
}

} // namespace Zantiq::Orvella::AutoPaint
