// The effects framework: an Effect per effect kind, the argument record header
// every effect's arguments start with, and the manager that keeps the effects by
// name and runs one at a time against the current document (target and area,
// one grouped undo entry, the source copy for previews, execute, redraw,
// record, clean up). Main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "effects/layer_weighting.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "rip/rip_forward.h"

struct user_mask;

namespace Zantiq::Orvella::Brush {
class IChosenBrush;
}

namespace Zantiq::Orvella::Effects {

// The cancel of one pass of an effect: set once the user presses the cancel
// keys during the pass, and for that pass only (a stop asked for earlier or
// elsewhere does not carry in, and this one does not carry out).
class EffectRunCancel {
public:
    // True once the user has asked to cancel since the pass began.
    bool requested();
    void reset() { mRequested = false; }

private:
    bool mRequested = false;
};

// The header of every effect's argument record: what the target picture is.
class IEffectArguments {
public:
    IEffectArguments() = default;
    IEffectArguments(const IEffectArguments&) = default;
    IEffectArguments& operator=(const IEffectArguments&) = default;
    virtual ~IEffectArguments() = default;

    // The kind of the whole record (TypedEffectArguments), null for a bare
    // header: an effect takes its own record by it, without a cast that asks
    // the type system.
    const void* recordKind() const { return mRecordKind; }

    // From a picture (the canvas or a layer); nothing for null.
    virtual void init(Picture::picture* p);
    // The database the effect changes: the one given, else the target
    // picture's; null when there is neither.
    RIP::IPictureDatabase* targetDatabase() const;
    // For the mask or channel `m` of canvas `c` being edited; nothing unless both.
    virtual void init(Picture::canvas* c, user_mask* m);

    int16_t pictureKind = 0;
    int16_t width = 0;
    int16_t height = 0;
    int16_t originH = 0;
    int16_t originV = 0;
    bool patternMode = false;
    int16_t patternType = 0;
    int16_t patternShift = 0;
    bool isCanvas = false;
    bool isMask = false;
    bool itemProtect = false;
    bool itemInverted = false;
    // The target is a layer: its top byte is its transparency, which the
    // averaging effects smear together with the colour.
    bool isLayer = false;
    Rect* redrawRect = nullptr;
    RIP::IPictureDatabase* database = nullptr;
    // The picture the effect changes (null for a mask target).
    Picture::picture* targetPicture = nullptr;
    // The cancel of the pass running (set by the manager for each pass; null
    // outside one).
    EffectRunCancel* cancel = nullptr;
    // The brush an effect that lays dabs paints with: the one its caller
    // (the dialog the command opened, the played line) handed the run in
    // its arguments; without one such an effect refuses to run.
    Brush::IChosenBrush* brush = nullptr;

protected:
    void setRecordKind(const void* kind) { mRecordKind = kind; }

private:
    const void* mRecordKind = nullptr;
};

// An effect's own argument record `Record`, derived from `Base` (the header or
// a shared record over it): `of` hands an effect the record when the header
// given is one, else null.
template <class Record, class Base = IEffectArguments> struct TypedEffectArguments : Base {
    TypedEffectArguments() { this->setRecordKind(&kKind); }

    static Record* of(IEffectArguments* a) {
        return a != nullptr && a->recordKind() == &kKind ? static_cast<Record*>(a) : nullptr;
    }
    static const Record* of(const IEffectArguments* a) {
        return a != nullptr && a->recordKind() == &kKind ? static_cast<const Record*>(a) : nullptr;
    }

private:
    static constexpr char kKind = 0;
};

// One effect kind. Stateless or nearly so; one object per registry.
class Effect {
public:
    virtual ~Effect() = default;
    // Set-up before a run and tear-down after it; most effects need neither.
    virtual bool create(IEffectArguments* /*args*/) { return true; }
    virtual void finalize() {}
    // Applies the effect to the target inside `rect` (target coordinates).
    // False, having changed nothing, when the arguments are refused or the
    // work could not be done.
    virtual bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection,
                         bool dialogFlag) = 0;
    // Writes the effect's script token; false when the arguments are refused.
    virtual bool record(IEffectArguments* args) = 0;
    // Whether the manager preloads the target for a parallel pass; most run on one thread.
    virtual bool isOpenMPEnabled() { return false; }
    // Pixels by which a layer's saved area exceeds the effect rectangle
    // without a selection; 16000 or more: the whole layer.
    virtual int maxGrowLayerWithSelection() { return 0; }
    // The same with a selection active (whose bounds are the effect
    // rectangle), for effects whose writes reach past those bounds.
    virtual int maxGrowWithSelection() { return 0; }
    virtual bool canUseWholeLayer() { return false; }
    virtual bool respectCanvasBoundriesOnLayer() { return false; }
    // Whether the arguments lie in their ranges; asked before any work.
    virtual bool acceptsArguments(const IEffectArguments* args) { return args != nullptr; }
    // How the effect takes a layer's pixels: the manager lays them out so
    // (layer_weighting.h). An effect that averages, resamples, moves or lays
    // pixels needs nothing: its passes see the layer over black and over
    // white, opaque as the canvas, and each pixel's coverage comes out of
    // the two. A tonal effect says it works pixel by pixel.
    virtual LayerPixels layerPixels() const { return LayerPixels::kWeighted; }

protected:
    // The usual record: the arguments as the effect's own record, refused
    // unless they lie in their ranges, then written by `write`.
    template <class Arguments, class Write>
    bool recordAccepted(IEffectArguments* args, Write write) {
        const auto* a = Arguments::of(args);
        if (!acceptsArguments(a)) return false;
        write(*a);
        return true;
    }
};

class EffectsManager {
public:
    EffectsManager() = default;
    EffectsManager(const EffectsManager&) = delete;
    EffectsManager& operator=(const EffectsManager&) = delete;
    virtual ~EffectsManager();

    // The process-wide manager, made (with its registry) on first use.
    static EffectsManager* getInstance();
    // Deletes the process-wide manager and its effects (at shut-down).
    static void finalize();

    // Enters `effect` under `name`, replacing one of that name; false for an
    // empty name or a null effect.
    bool registerEffect(const std::string& name, std::unique_ptr<Effect> effect);
    Effect* findEffect(const std::string& name) const;
    void createList();
    void destroyList();
    // Back to idle without releasing anything.
    void initialize();

    // Begins a run of the named effect on the current document.
    bool createEffect(const std::string& name, IEffectArguments* args, bool dialogFlag, short undoCode);
    // Restores the untouched pixels and applies the effect once with `args`.
    // False when no run is open or the effect refused or failed (the pixels
    // are then as before the pass, or, when memory is too short to put them
    // back, the memory alert has been shown).
    bool executeEffect(IEffectArguments* args);
    // Lets the current effect record `args`; true when a run is open.
    bool recordEffect(IEffectArguments* args);
    // Runs the named effect once from script playback: the arguments are
    // checked first, then a whole run. True when the effect was applied.
    bool scriptEffect(const std::string& name, IEffectArguments* args, short undoCode);
    virtual void cancelPreview();
    void cancelEffect();
    void updateLivePreview();
    // Closes the run; the grouped undo entry stays only when the effect was
    // applied, or the target could not be given its pixels back. Safe when
    // idle.
    void deleteEffect();

    bool runOpen() const { return sourceCopy != nullptr; }
    const std::string& currentName() const { return effectName; }
    bool wasExecuted() const { return executed; }
    const Rect& workArea() const { return workRect; }
    const Rect& effectArea() const { return effectRect; }
    Picture::picture* currentTarget() const { return target; }
    bool targetsLayer() const { return onLayer; }
    bool targetsMask() const { return maskTarget != nullptr; }

protected:
    bool restoreSource();
    // restoreSource, and when the target cannot take its pixels back (a
    // tile not to be had) the memory alert, and the run's undo entry is kept
    // however the run ends, so that undo takes back what the passes left.
    bool putBackSource();
    void redraw();
    // One pass of `effect` on the target as it stands.
    bool runPass(Effect* effect, IEffectArguments* args);
    // The passes of a run on a layer, in the layout the effect takes; true
    // when they applied the effect.
    bool runLayerPasses(Effect* effect, IEffectArguments* args, LayerPixels layout);

    std::string effectName;
    bool executed = false;
    bool plainArea = false;
    bool onLayer = false;
    bool maskBySelection = false;
    bool selectionActive = false;
    bool preloaded = false;
    bool dialogFlag = false;
    bool commitDynamicLayer = false;
    bool undoOpen = false;
    // Whether the document counted as changed before the run's undo entry
    // opened (which marks it changed): a run that ends applying nothing
    // puts the mark back.
    bool changedBefore = false;
    // The last putting back of the target's pixels failed: the target may
    // hold part of a pass.
    bool unrestored = false;
    short undoCode = 0;
    Rect effectRect{0, 0, 0, 0};
    Rect redrawRect{0, 0, 0, 0};
    Rect spareRect{0, 0, 0, 0};
    Rect workRect{0, 0, 0, 0};
    Picture::picture* target = nullptr;
    Picture::canvas* canvas = nullptr;
    user_mask* maskTarget = nullptr;
    RIP::IPictureDatabase* sourceCopy = nullptr;
    EffectRunCancel passCancel;
    std::map<std::string, std::unique_ptr<Effect>> registry;
};

} // namespace Zantiq::Orvella::Effects
