#include "document_qt/idle_work.h"

#include "document/doc_window.h"
#include "document/edit_area.h"
#include "document/overlay.h"
#include "document/pointer_entry.h"
#include "document_qt/edit_area_view.h"
#include "document_qt/qt_doc_window.h"
#include "document_qt/qt_edit_area.h"
#include "picture/canvas.h"
#include "platform/timer/idle_table.h"

namespace Zantiq::Orvella::Document::QtUi {

using Platform::IdleReceiver;
using Platform::ZelvIdleTable;

void EditAreaIdle::Register(EditAreaView* view) { Register(view, ZelvIdleTable::globalIdleTable()); }

void EditAreaIdle::Register(EditAreaView* view, ZelvIdleTable& table) {
    const IdleReceiver receiver{view, "EditAreaView"};
    table.registerDelayedActivity("handleIdleWetData:", receiver,
                                  [view](int32_t t) { return view->handleIdleWetData(t); }, 0);
    table.registerDelayedActivity("handleIdleLongTime:", receiver,
                                  [view](int32_t t) { return view->handleIdleLongTime(t); }, kLongIdleDelay);
    table.registerDelayedActivity("handleIdleDiskErr:", receiver,
                                  [view](int32_t t) { return view->handleIdleDiskErr(t); }, kDiskErrorDelay);
    table.registerRegularInterval("handleIdleSelectionMarquee", receiver,
                                  [view] { return view->handleIdleSelectionMarquee(); }, 4);
    table.registerRegularInterval("handleIdleCursor", receiver, [view] { return view->handleIdleCursor(); }, 34);
}

void EditAreaIdle::Unregister(EditAreaView* view) { ZelvIdleTable::globalIdleTable().unregisterObject(view); }

void EditAreaIdle::UserEvent(int eventType) {
    if (eventType == 0)
        ZelvIdleTable::globalIdleTable().eventReceived();
    else
        ZelvIdleTable::globalIdleTable().eventReceived(eventType);
}

int EditAreaView::handleIdleSelectionMarquee() {
    int answer = -1;
    if (mArea == nullptr) return answer;
    auto* window = dynamic_cast<QtUi::DocWindow*>(mArea->GetDocWindow());
    if (window == nullptr || !window->isActive()) return answer;
    IEditAreaIdleHost& host = EditAreaIdleHost::get();
    Picture::canvas* c = mArea->GetCanvas();
    if (host.hasSelection(c) && !g_bSkipAnimatingSelection) {
        host.marqueeCheckAnim(c);
        answer = 1;
    }
    if (mArea->IsCurrent()) {
        if (DocumentTool::get().number() == kCropToolNumber) {
            if (host.cropRectShown(c)) {
                host.animateCrop(c);
                answer = 1;
            }
        } else {
            host.removeCropRect(c);
        }
    }
    return answer;
}

int EditAreaView::handleIdleCursor() {
    Picture::canvas* main = Picture::canvas::GetCanvasMainBuffer();
    if (main == nullptr || DocumentTool::get().number() != kTextToolNumber) return -1;
    EditAreaIdleHost::get().textLoop(main);
    return 1;
}

int EditAreaView::handleIdleWetData(int idleTicks) {
    IEditAreaIdleHost& host = EditAreaIdleHost::get();
    const int wait = host.wetTimeout();
    if (idleTicks < wait) return wait - idleTicks;
    if (!host.handleWetData()) return -1;
    return host.animationStep() != 0 ? ZelvIdleTable::kMagicDelay : 0;
}

// Recomputed bounds may leave more to free or recompute: again at once.
// Otherwise the work is done and the handler parks until the next user
// event (answering 0 there would ask for a tick at once, forever).
int EditAreaView::handleIdleLongTime(int) {
    IEditAreaIdleHost& host = EditAreaIdleHost::get();
    const bool freed = host.resumeMemory();
    if (host.recomputeMaskBounds()) return 0;
    if (freed && host.tempFileOverflow()) {
        host.clearTempFileOverflow();
        host.stopAlert(74);
    }
    return -1;
}

// The tile store touches the disk only for the user's work and for the
// long-idle housekeeping: once that has run and been looked after, nothing
// new can fail until the next event, so the handler parks rather than wake
// the program four times a second.
int EditAreaView::handleIdleDiskErr(int idleTicks) {
    IEditAreaIdleHost& host = EditAreaIdleHost::get();
    if (host.diskError()) {
        host.stopAlert(75);
        host.clearDiskError();
    }
    return idleTicks >= kLongIdleDelay + kDiskErrorPeriod ? -1 : kDiskErrorPeriod;
}

} // namespace Zantiq::Orvella::Document::QtUi
