// What the document window, the brush options and the edit area ask of the
// clone-source panel above them: following the current document, point-to-
// point cloning, the source type and tracing paper. The headless default
// does nothing and answers "off"; the panels register their own.
#pragma once

#include "platform/core/registered.h"

namespace Zantiq::Orvella::Picture {

class canvas;

class ICloneSourcePanel {
public:
    virtual ~ICloneSourcePanel() = default;
    // The whole panel follows a document.
    virtual void updateToBuffer(canvas&) {}
    // No document is left: the panel shows none.
    virtual void noDocument() {}
    // Point-to-point cloning (sampling an open document at an offset).
    virtual bool pointToPointCloning() { return false; }
    virtual void enablePointToPointCloning() {}
    virtual void disablePointToPointCloning() {}
    // The clone source is shown through the clone reference document.
    virtual bool isImageCloningOn() { return false; }
    // The source type is the embedded image ("Image").
    virtual bool imageIsSource() { return false; }
    // Whether the document can show tracing paper of its clone source.
    virtual bool canUseTracingPaper(canvas*) { return false; }
    // Tracing paper is shown in the current document.
    virtual bool tracingPaperOn() { return false; }
    // The edit area showed or hid tracing paper, at that opacity.
    virtual void tracingPaperShown(bool /*on*/, float /*opacity*/) {}
    // Whether the tracing-paper controls can be used.
    virtual void setTracingPaperEnabled(bool) {}
    // Flipped by every tracing-paper event of the panel.
    virtual bool tracingPaperToggled() { return false; }
};

using CloneSourcePanel = Registered<ICloneSourcePanel>;

// A switch of the current document (null: none) as the panel follows it:
// point-to-point cloning stays on for the new document, otherwise the panel
// shows the document.
inline void CloneSourcePanelFollow(canvas* c) {
    ICloneSourcePanel& panel = CloneSourcePanel::get();
    if (panel.pointToPointCloning()) panel.enablePointToPointCloning();
    else if (c != nullptr) panel.updateToBuffer(*c);
}

} // namespace Zantiq::Orvella::Picture
