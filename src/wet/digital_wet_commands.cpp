// The digital watercolour's drying and diffusion commands: the Layers menu's
// Dry Digital Watercolor and Diffuse Digital Watercolor, the "dry" and
// "diffuse" script lines, and the question asked before an operation that
// needs the paint dry.
#include "wet/digital_wet_commands.h"

#include <string>

#include "brush/engine/active_brush.h"
#include "brush/engine/chosen_brush.h"
#include "brush/media/digital_wet.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/media_neighbour.h"
#include "picture/selections_neighbour.h"
#include "picture/undo.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "wet/water_color_commands.h"

namespace Zantiq::Orvella::Wet {

namespace {

constexpr short kDryToken = kDryScriptLine.token;
constexpr short kDiffuseToken = kDiffuseWetLayerScriptLine.token;
// The undo kind of drying wet paint.
constexpr short kDryUndoCode = 65;
// The question asked before an operation that needs dry paint.
constexpr short kDryQuestionList = 222, kDryQuestionIndex = 146;

std::wstring DigitalWetText(const wchar_t* key, const wchar_t* fallback) {
    bool found = false;
    std::wstring text = Zantiq::Orvella::Platform::String::Table::instance()->getString(L"Str#", key, found);
    return found && !text.empty() ? text : std::wstring(fallback);
}

// Tells the user why a command did nothing.
void DigitalWetRefuse(const wchar_t* key, const wchar_t* fallback) {
    (void)stop_alert(1, 0, TKvoStringUTF8(DigitalWetText(key, fallback)), 0);
}

void RefuseNoDocument() { DigitalWetRefuse(L"DigitalWetNoDocument", L"There is no document to work on."); }
void RefuseNothingWet() {
    DigitalWetRefuse(L"DigitalWetNothingWet", L"The current layer holds no wet digital watercolour.");
}

// The pictures the commands work on: the current layer (any kind) when
// there is one, else the canvas; the undo-recording forms take the current
// layer only when it is an image layer.
Picture::picture* DigitalWetTarget(Picture::canvas* c) {
    if (c->selected_cruiser == nullptr) return c;
    return dynamic_cast<Picture::picture*>(c->selected_cruiser);
}
Picture::picture* DigitalWetUndoTarget(Picture::canvas* c) {
    Picture::cruiser* current = c->selected_cruiser;
    if (current != nullptr && current->kind == Picture::kCruiserImage)
        if (auto* p = dynamic_cast<Picture::picture*>(current)) return p;
    return c;
}

bool HasWetPaint(const Picture::picture* p) { return p != nullptr && p->digital_wet != nullptr; }

// Shows a picture of the canvas again after its pixels changed.
void ShowDriedPicture(Picture::canvas* c, Picture::picture* p) {
    if (p == c) {
        Rect whole{0, 0, c->height, c->width};
        Registered<Picture::IDocumentWindows>::get().inval_back(c, nullptr, &whole);
    } else if (auto* item = dynamic_cast<Picture::cruiser*>(p)) {
        Registered<Picture::ISelections>::get().inval_floating_selection(c, item, nullptr);
    }
}

// The "dry" line: the target's wet paint dried, without undo. No document or
// no wet paint is told and stops the script: a line that does nothing is not
// passed over as done.
bool PlayDigitalDry() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) {
        RefuseNoDocument();
        return false;
    }
    Picture::picture* target = DigitalWetTarget(c);
    if (!HasWetPaint(target)) {
        RefuseNothingWet();
        return false;
    }
    target->digital_wet->DryAll(target, Brush::global_wet_fringe);
    c->changes = true;
    ShowDriedPicture(c, target);
    return true;
}

// One diffusion pass on the target's wet paint, as one undo step.
bool DiffuseTarget(bool report) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) {
        if (report) RefuseNoDocument();
        return false;
    }
    Picture::picture* target = DigitalWetTarget(c);
    if (!HasWetPaint(target)) {
        if (report) RefuseNothingWet();
        return false;
    }
    target->digital_wet->PostDiffuse(Brush::ChosenBrush::get().definition(), target, c);
    c->changes = true;
    return true;
}

bool PlayDigitalDiffuse() { return DiffuseTarget(true); }

bool proc_dry(short request, session_channel* channel, token_header*, char** text, bool) {
    return keyword_command_request(request, channel, text, kDryToken, "dry", PlayDigitalDry);
}

bool proc_diffuse_wet_layer(short request, session_channel* channel, token_header*, char** text, bool) {
    return keyword_command_request(request, channel, text, kDiffuseToken, "diffuse", PlayDigitalDiffuse);
}

void MenuDryDigitalWatercolor(const CMDParams&) {
    if (DryDigitalWetWithUndo()) rec_dry();
}

void MenuDiffuseDigitalWatercolor(const CMDParams&) {
    if (DiffuseTarget(true)) rec_diffuse_wet_layer();
}

} // namespace

void rec_dry() { rec_token(kDryToken); }
void rec_diffuse_wet_layer() { rec_token(kDiffuseToken); }

bool DryDigitalWetWithUndo() {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) {
        RefuseNoDocument();
        return false;
    }
    Picture::picture* target = DigitalWetUndoTarget(c);
    // Nothing is opened for paint that is not there: an empty step would
    // pass for a change.
    if (!HasWetPaint(target)) {
        RefuseNothingWet();
        return false;
    }
    Rect bounds = c->bounds;
    const bool saved = target == c ? save_for_undo(c, &bounds, kDryUndoCode)
                                   : save_floating_for_undo_inner(c, dynamic_cast<Picture::cruiser*>(target), nullptr,
                                                                  false, kDryUndoCode);
    // The saver has told the user; paint that cannot be undone stays wet.
    if (!saved && !c->undo_suspended) return false;
    target->digital_wet->DryAll(target, Brush::global_wet_fringe);
    if (saved) Picture::done_with_undo();
    c->changes = true;
    ShowDriedPicture(c, target);
    return true;
}

bool dry_digital_wet_dialog(Picture::picture* p, bool& ask, bool with_undo) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (ask) {
        const std::wstring question =
            DigitalWetText(L"222_146_2", L"The wet digital watercolour is dried before this operation. Dry it now?");
        const short answer = caution_alert(kDryQuestionList, kDryQuestionIndex, TKvoStringUTF8(question), 1);
        ask = answer == 1;
        if (!ask) return false;
    }
    if (!HasWetPaint(p)) return true;
    if (with_undo) {
        // The step dries the current target picture, as the menu command does.
        (void)DryDigitalWetWithUndo();
        return true;
    }
    p->digital_wet->DryAll(p, Brush::global_wet_fringe);
    Registered<Picture::IMediaState>::get().delete_digital_wet(p->digital_wet);
    p->digital_wet = nullptr;
    return true;
}

void attach_digital_wet_commands() {
    attach_script_handler("proc_dry", proc_dry);
    attach_script_handler("proc_diffuse_wet_layer", proc_diffuse_wet_layer);
    attach_command("MenuLayers|Dry_Digital_Watercolor", &MenuDryDigitalWatercolor, &CMDDryCanvasUpdate);
    attach_command("MenuLayers|Diffuse_Digital_WC", &MenuDiffuseDigitalWatercolor, &CMDDiffuseDigitalWaterColorUpdate);
}

} // namespace Zantiq::Orvella::Wet
