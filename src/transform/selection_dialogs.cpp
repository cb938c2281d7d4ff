// The Rotate Selection and Scale Selection dialogs and the flips of an open
// transform, and the Orientation menu's items that run them.
#include "transform/selection_dialogs.h"

#include <cmath>

#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "transform/transform_script.h"
#include "transform/transform_session.h"

namespace Zantiq::Orvella::Transform {

namespace {

const DataBinding::TypedDataSource<float>* floatSource(const DataBinding::IDataSource* source) {
    return dynamic_cast<const DataBinding::TypedDataSource<float>*>(source);
}

bool validTarget(const TransformSession* session) { return session != nullptr && session->IsOpen(); }

// Before a change the area of the previous preview is kept, and the frame
// goes back to where it was when the dialog opened.
void restoreFrame(TransformSession& session) {
    CHandles& h = session.Handles();
    if (Document::EditArea* area = Document::EditArea::GetCurrent()) h.CapturePreviousRect(area);
    h.RestoreNodes();
}

// A float that differs from another, either not being a number counting as
// different.
bool differs(float a, float b) { return std::isnan(a) || std::isnan(b) || a != b; }

} // namespace

RotateSelectDialog::RotateSelectDialog(TransformSession* session) : mSession(session) {}

int RotateSelectDialog::execute() {
    mAngleBinding.bind(&angle, this, &RotateSelectDialog::onAngleRotateChanged, false);
    return TransformDialogHost::get().run_dialog(kRotateSelectionLayout);
}

void RotateSelectDialog::onAngleRotateChanged(const DataBinding::IDataSource* source) {
    const auto* typed = floatSource(source);
    if (typed == nullptr || !validTarget(mSession)) return;
    const double value = double(typed->getValue());
    if (!std::isfinite(value)) return; // no angle: the frame stays
    restoreFrame(*mSession);
    mSession->Rotate(value);
}

ScaleSelectDialog::ScaleSelectDialog(TransformSession* session) : mSession(session) {}

void ScaleSelectDialog::attach() {
    if (mAttached) return;
    mAttached = true;
    mHorizontalBinding.bind(&horizontal, this, &ScaleSelectDialog::onHorizontalScaleChanged, false);
    mVerticalBinding.bind(&vertical, this, &ScaleSelectDialog::onVerticalScaleChanged, false);
}

int ScaleSelectDialog::execute() {
    attach();
    return TransformDialogHost::get().run_dialog(kScaleSelectionLayout);
}

void ScaleSelectDialog::executeHorizontalFlip() {
    attach();
    if (ratio.getValue()) ratio.setValue(false, nullptr);
    if (horizontal.getValue() != -1.0f) horizontal.setValue(-1.0f, nullptr);
    if (vertical.getValue() != 1.0f) vertical.setValue(1.0f, nullptr);
}

void ScaleSelectDialog::executeVerticalFlip() {
    attach();
    if (ratio.getValue()) ratio.setValue(false, nullptr);
    if (horizontal.getValue() != 1.0f) horizontal.setValue(1.0f, nullptr);
    if (vertical.getValue() != -1.0f) vertical.setValue(-1.0f, nullptr);
}

void ScaleSelectDialog::onHorizontalScaleChanged(const DataBinding::IDataSource* source) {
    const auto* typed = floatSource(source);
    if (typed == nullptr) return;
    const float h = typed->getValue();
    // Tied factors: the vertical one follows and its change scales the frame.
    if (ratio.getValue() && differs(vertical.getValue(), h)) {
        vertical.setValue(h, nullptr);
        return;
    }
    scaleFrame();
}

void ScaleSelectDialog::onVerticalScaleChanged(const DataBinding::IDataSource* source) {
    const auto* typed = floatSource(source);
    if (typed == nullptr) return;
    const float v = typed->getValue();
    if (ratio.getValue() && differs(horizontal.getValue(), v)) {
        horizontal.setValue(v, nullptr);
        return;
    }
    scaleFrame();
}

void ScaleSelectDialog::scaleFrame() {
    if (!validTarget(mSession)) return;
    const double h = double(horizontal.getValue()), v = double(vertical.getValue());
    if (!std::isfinite(h) || !std::isfinite(v)) return; // no factor: the frame stays
    restoreFrame(*mSession);
    CHandles& handles = mSession->Handles();
    const double cx = handles.centre.x, cy = handles.centre.y;
    CHandles::CNode corners[4];
    for (int i = 0; i < 4; ++i) {
        corners[i] = handles.corners[i];
        corners[i].x = (corners[i].x - cx) * h + cx;
        corners[i].y = (corners[i].y - cy) * v + cy;
    }
    mSession->SetFrame(corners, handles.centre);
}

namespace {

enum class DialogKind { rotate, scale, flipHorizontal, flipVertical };

// Opens the transform, runs the dialog or the flip on it and, when the
// transform is the dialogs' own to commit, commits it on OK (cancels it
// otherwise) as one undo step.
void runOnOpenTransform(DialogKind kind) {
    ITransformPlayback& open = Registered<ITransformPlayback>::get();
    TransformSession* session = open.OpenTransform();
    if (session == nullptr) return;
    session->Handles().BackupNodes();
    int answer = 1;
    switch (kind) {
    case DialogKind::rotate: answer = RotateSelectDialog(session).execute(); break;
    case DialogKind::scale: answer = ScaleSelectDialog(session).execute(); break;
    case DialogKind::flipHorizontal: ScaleSelectDialog(session).executeHorizontalFlip(); break;
    case DialogKind::flipVertical: ScaleSelectDialog(session).executeVerticalFlip(); break;
    }
    if (open.DialogsCommit() && session->IsOpen()) {
        if (answer != 1 || !session->Apply()) session->Cancel();
    }
    open.Applied(*session);
}

void RotateDialogCommand(const CMDParams&) { runOnOpenTransform(DialogKind::rotate); }
void ScaleDialogCommand(const CMDParams&) { runOnOpenTransform(DialogKind::scale); }
void FlipHorizontalCommand(const CMDParams&) { runOnOpenTransform(DialogKind::flipHorizontal); }
void FlipVerticalCommand(const CMDParams&) { runOnOpenTransform(DialogKind::flipVertical); }

} // namespace

void AttachSelectionDialogCommands() {
    attach_command("MenuOrientation|RotateDlg", &RotateDialogCommand, nullptr);
    attach_command("MenuOrientation|ScaleDlg", &ScaleDialogCommand, nullptr);
    attach_command("MenuOrientation|FlipHorizontalTransform", &FlipHorizontalCommand, nullptr);
    attach_command("MenuOrientation|FlipVerticalTransform", &FlipVerticalCommand, nullptr);
}

} // namespace Zantiq::Orvella::Transform
