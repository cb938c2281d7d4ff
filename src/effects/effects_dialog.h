// The base of every effect dialog: it owns the "preview" switch and the
// "onResetEffect" handler the dialog's layout binds to by name, checks the
// document and its layer, and drives the effects manager so that the effect
// shows on the document while the dialog is open, is applied and recorded on
// OK and is taken back on Cancel. The modal and semi-modal entry points run it.
#pragma once

#include <memory>
#include <string>

#include "databinding/data_source.h"
#include "platform/core/registered.h"
#include "databinding/reflect_binding.h"
#include "platform/binding/data_binding_events.h"
#include "platform/services/framework_forward.h"

namespace Zantiq::Orvella::Brush {
class IChosenBrush;
}

namespace Zantiq::Orvella::Platform {
class RunLoopTimer;
}
namespace Zantiq::Orvella::Document {
class DocEvent;
class EditArea;
class IOverlayContext;
} // namespace Zantiq::Orvella::Document

namespace Zantiq::Orvella::Effects {

class IEffectArguments;

// What a semi-modal host hands on to its hosted dialog besides OK and Cancel;
// a dialog that takes one of these declares its own kSemiModalHooks.
struct SemiModalHooks {
    bool libraryItem = false;
    bool colour = false;
    bool mouseDown = false;
    bool mouseUp = false;
    bool mouseMove = false;
    bool keyOnDialog = false;
    bool overlay = false;
};

// When a control's preview runs. The default runs it at once, as scripts and
// tests expect; the program on screen registers one that runs it from the
// event loop once the events waiting are handled, so that a slider dragged
// faster than the effect can run shows its latest value instead of every
// value on the way.
class IPreviewTiming {
public:
    virtual ~IPreviewTiming() = default;
    virtual bool deferred() { return false; }
};
using PreviewTiming = Registered<IPreviewTiming>;

// The library codes a dialog's onLibraryItemChanged comes with.
inline constexpr unsigned int kPaperLibraryCode = 0x4C425052;    // "LBPR"
inline constexpr unsigned int kPatternLibraryCode = 0x4C425054;  // "LBPT"
inline constexpr unsigned int kGradientLibraryCode = 0x4C424754; // "LBGT"

// Holds the framework dialog that shows the controls (not owned: the entry
// point or the semi-modal host releases it).
class EffectsDialogBase {
public:
    virtual ~EffectsDialogBase() = default;
    virtual Framework::IDialog* getDialog() { return dialog; }

    Framework::IDialog* dialog = nullptr;
    // The brush the command that opened the dialog was handed (null: none),
    // for the runs of an effect that paints with it.
    Brush::IChosenBrush* brush = nullptr;
};

class EffectsDialog : public EffectsDialogBase {
public:
    static constexpr const char* kPreviewName = "preview";
    static constexpr const char* kResetHandlerName = "onResetEffect";
    static constexpr SemiModalHooks kSemiModalHooks{};

    EffectsDialog();
    // Ends the run this dialog began with the manager (its undo entry stays
    // only when the document holds an application of the effect).
    ~EffectsDialog() override;
    EffectsDialog(const EffectsDialog&) = delete;
    EffectsDialog& operator=(const EffectsDialog&) = delete;

    // No document, a layer group or a refused commit of a layer that is not
    // made of pixels, or a failed setupEffect: false. Then binds the preview.
    virtual bool initialize();
    // Applies the effect when the preview did not, then records it.
    virtual void onOK();
    // Nothing; the entry point or the semi-modal host takes the preview back.
    virtual void onCancel() {}
    // The controls back to their defaults without a run each, then one run.
    virtual void onResetEffect(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    // Runs the effect with the current arguments while the preview is on.
    virtual void executeEffect();
    // Binds the dialog's own controls and begins the run (createEffect).
    virtual bool setupEffect() = 0;
    // The argument record, owned by the dialog.
    virtual IEffectArguments* getParams() = 0;
    // The preview switched: run the effect again or take the preview back.
    virtual void onPreviewChanged(const DataBinding::IDataSource* source);
    // The semi-modal hooks, called only for what kSemiModalHooks names.
    virtual void onLibraryItemChanged(unsigned int /*libraryCode*/) {}
    virtual void onColorSelectChanged() {}
    virtual void onSemiModalMouseDown(const Document::DocEvent&, Document::EditArea*) {}
    virtual void onSemiModalMouseUp(const Document::DocEvent&, Document::EditArea*) {}
    virtual void onSemiModalMouseMove(const Document::DocEvent&) {}
    virtual void onSemiModalKeyDownOnDialog(int /*keyCode*/) {}
    // Draws over the document, before the edit area's own overlay.
    virtual void onSemiModalOverlayDraw(Document::IOverlayContext&, Document::EditArea*) {}

    // Takes the preview back when this dialog's run is open (the entry
    // points' and the semi-modal host's Cancel); nothing otherwise, so that a
    // dialog refused because another effect was running leaves that one alone.
    void cancelEffect();
    // Whether this dialog began the manager's current run.
    bool ownsEffect() const { return mOwnsEffect; }
    bool previewOn() const { return preview.getValue(); }

protected:
    // A control moved: runs the effect, at once or (see IPreviewTiming) from
    // the event loop with the values current then; moves that come before it
    // runs share that one run.
    void executeEffectSoon();
    // Runs a preview still waiting for the event loop now.
    void finishWaitingPreview();
    // onOK for the effects that can refuse their arguments or be stopped:
    // applies the effect when the preview did not, and records it only when
    // it ran, since the line would replay to something else than the
    // document shows.
    void applyAndRecordWhatRan();

    // Ends this dialog's run now, leaving no step and the document as it
    // was before the run (an effect applied by a run of its own afterwards
    // needs the manager idle).
    void endEffect();

    // The manager's createEffect, remembering that the run is this dialog's.
    bool createEffect(const std::string& name, IEffectArguments* args, bool dialogFlag, short undoCode);

    DataBinding::DataSource<bool> preview;
    DataBinding::ReflectBinding<EffectsDialog> previewListener;
    DataBinding::EventHandler<EffectsDialog> resetHandler;
    bool executeEnabled = true;

private:
    bool mOwnsEffect = false;
    std::shared_ptr<Platform::RunLoopTimer> mWaitingPreview;
};

// A dialog that keeps its effect's argument record itself: the record the
// manager runs with (getParams) and the one its callers read back. `Base` is
// EffectsDialog or one of the dialog shapes built on it.
template <class Args, class Base = EffectsDialog>
class ArgumentsDialog : public Base {
public:
    using Base::Base;

    IEffectArguments* getParams() override { return &params; }
    const Args& arguments() const { return params; }

protected:
    Args params;
};

} // namespace Zantiq::Orvella::Effects
