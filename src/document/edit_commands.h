// Document commands of the edit module that have no better home: deleting
// the selected pixels or layers, clearing the canvas, the script pause and
// mask-view tokens, the tracing-paper and impasto display switches, the
// remembered selection modes and the single-document view.
#pragma once

#include <cstdint>
#include <vector>

#include "databinding/data_source.h"
#include "picture/clone_source_panel.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "script/session_channel.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kBackspaceScriptLine{"proc_backspace", 13, "delete", 0, "delete_btn", 1, 49, 0x000A, 0, -1, false, nullptr};
inline constexpr ScriptLineRow kDelayScriptLine{"proc_delay", 13, "delay", -1, nullptr, -1, -1, 0x0000, 0, 51, false, nullptr};
inline constexpr ScriptLineRow kViewMaskScriptLine{"proc_view_mask", 13, "view_mask", -1, nullptr, -1, 219, 0x0002, 0, -1, false, nullptr};

namespace Zantiq::Orvella::Document {

// What the edit commands ask of the selections, layers, masks, wet media and
// palettes built above this library; the program registers its own
// (app/edit_command_host.h). The headless default answers as a document with
// no selection, no floating layer and no clone source.
class IEditCommandHost {
public:
    virtual ~IEditCommandHost() = default;
    // The canvas's selection: false when there is none, else its bounds in
    // picture coordinates and whether it is a plain rectangle.
    virtual bool selection(Picture::canvas*, Rect* /*bounds*/, bool* /*rectangle*/) { return false; }
    virtual void selectAll(Picture::canvas*) {}
    // The selection goes (its marquee too).
    virtual void dropSelection(Picture::canvas*) {}
    // Whether anything is selected at all: a selection or a layer.
    virtual bool anythingSelected(Picture::canvas*) { return false; }
    // The watercolour simulation finishes without rendering.
    virtual void finishWatercolor() {}
    // The preserve-transparency preference.
    virtual bool preserveTransparency() { return false; }
    // The kind of the edit target's mask entry: 0 the pixels themselves,
    // 1 the selected layer's mask, 2 to 4 a channel or mask.
    virtual int editedMaskKind(Picture::canvas*) { return 0; }
    // Clears the selected part of the mask being edited (kind as above),
    // its undo saved under `code`; false when nothing could be cleared.
    virtual bool clearSelectedMask(Picture::canvas*, int /*kind*/, const Rect& /*bounds*/, short /*code*/) {
        return false;
    }
    // Fills the selected part of `target` through a selection that is not a
    // plain rectangle (bounds in the target's own coordinates); false when
    // nothing was filled.
    virtual bool fillThroughSelection(Picture::canvas*, Picture::picture* /*target*/, const Rect& /*bounds*/,
                                      uint32_t /*colour*/, bool /*wholePixels*/) {
        return false;
    }
    // A layer's mask bounds after its pixels changed.
    virtual void recomputeMaskBounds(Picture::cruiser*) {}
    // Floating layers: whether the canvas has any, the selected ones, and
    // removing one with its undo saved into the open entry.
    virtual bool hasFloatingLayers(Picture::canvas*) { return false; }
    virtual std::vector<Picture::cruiser*> selectedFloatingLayers(Picture::canvas*) { return {}; }
    virtual void killFloater(Picture::canvas*, Picture::cruiser*) {}
    virtual void resetFloatingPicture(Picture::canvas*) {}
    // Masks, floating-layer lists and thumbnails follow changed pixels.
    virtual void layersChanged(Picture::canvas*) {}
    virtual void menuUpdate() {}
    // Menu update category and a dispatcher item's state.
    virtual void updateMenuCategory(int /*category*/) {}
    virtual void boolDispatcher(int /*item*/, bool /*value*/) {}
    // Tracing paper: whether the canvas has a clone source it can show; the
    // embedded clone source brought up to date; the auto-painting and
    // clone-source palettes told the state (the opacity shown is 1 - weight).
    // By default the clone-source panel answers and is told.
    virtual bool canUseTracingPaper(Picture::canvas* c) { return Picture::CloneSourcePanel::get().canUseTracingPaper(c); }
    virtual void updateEmbeddedCloneSource(Picture::canvas*) {}
    virtual void tracingPaperShown(bool on, float opacityShown) {
        Picture::CloneSourcePanel::get().tracingPaperShown(on, opacityShown);
    }
    // Every open document is redrawn (by default each open document's views
    // are invalidated).
    virtual void invalidateAllBuffers();
    // Impasto: the lighting object made (false when it could not be), marked
    // for recomputation, and the switch recorded into the running script.
    // The defaults ask the picture's media services (the wet area).
    virtual bool createImpasto(Picture::canvas*);
    virtual void impastoLightingChanged(Picture::canvas*) {}
    virtual void recordImpastoToggle(bool on);
    // Playback pauses this many ticks (60 a second); headless it sleeps.
    virtual void delayTicks(int ticks);
};

using EditCommandHost = Registered<IEditCommandHost>;

// Undo code and script token of the Delete command.
constexpr short kDeleteCode = 49;
constexpr short kDeleteToken = kBackspaceScriptLine.token;
constexpr short kDelayParameter = kDelayScriptLine.parameter;
constexpr short kViewMaskToken = kViewMaskScriptLine.token;

// Deletes what is selected of the canvas: the selected part of the mask
// being edited, or of the selected pixel layer (made transparent, or paper
// coloured with preserve transparency on), or of the canvas (paper
// coloured); without a selection the selected floating layers. With
// `floatersOnly`, or with `oldScript` while the canvas has floating layers,
// only floating layers go. Each change saves its undo first; when the undo
// cannot be saved nothing changes. False when nothing was deleted.
bool do_pixel_delete(Picture::canvas* c, bool floatersOnly, bool oldScript);
// Records the Delete token (flag 1: the button form).
void rec_backspace(bool button);
void rec_delay(short seconds);

// Script handlers of "delete"/"delete_btn", "delay" and "view_mask".
bool proc_backspace(short request, session_channel*, token_header*, char** text, bool alternate);
bool proc_delay(short request, session_channel*, token_header*, char** text, bool alternate);
bool proc_view_mask(short request, session_channel*, token_header*, char** text, bool alternate);
// Attaches these handlers, and grid paper's, to the program's script
// vocabulary.
void attach_document_script_handlers();

// Selects all, dries the digital-wet paint, fills the canvas with its paper
// colour and drops the selection. Nothing for null.
void canvas_clear(Picture::canvas* c);

// Tracing paper of the current document: `set` false toggles it, else it is
// set to `value`. False (nothing changed) when the document has no clone
// source to trace.
bool toggle_tracing_paper(bool set, bool value);
bool is_tracing_paper_on();
// Shows or hides the current document's impasto.
void toggle_impasto();

// The mode of the rectangle, oval and lasso selection tools and that of the
// magic wand (the selection tools' mode numbers); 2 at start.
short GetSelectionMode();
// Stores the mode and shows it on dispatcher item 297.
void SetSelectionMode(short mode);
short GetWandSelectionMode();
void SetWandSelectionMode(short mode);
constexpr int kSelectionModeDispatcher = 297;

// "in-single-document-view": whether the current document's window fills the
// screen without its controls. Made on first use; its listener applies the
// value to the current window.
DataBinding::DataSource<bool>& single_document_view_source();
void toggle_sinle_document_view();

} // namespace Zantiq::Orvella::Document
