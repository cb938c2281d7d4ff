// A tool's own brush (the eraser's, the rubber stamp's, dodge's and burn's)
// swapped into the program-wide brush definition for the length of a piece
// of work, and the main brush with its built dab swapped back afterwards.
// Only one of the two lives in the program-wide definition at a time.
#pragma once

#include <cstdint>
#include <functional>

#include "brush/engine/engine_context.h"
#include "brush/engine/pen_set.h"

namespace Zantiq::Orvella::Tools {

using BrushDefinition = Brush::brush_def_record;

// What a swap asks of the rest of the program: rebuild the current brush's
// dab, and show a brush size. Headless: the engine builds, nothing is shown.
struct BrushSubstitutionHooks {
    void (*build_current_variant)() = nullptr;
    void (*show_size)(int32_t fixedLogRadius) = nullptr;
    void (*invalidate_ghost)() = nullptr;
};

class BrushSubstitution {
public:
    static BrushSubstitution* instance();
    // The substitution if it has been made, without making it.
    static BrushSubstitution* existing() { return sInstance; }
    static void finalize();
    // Null members restore the defaults.
    static void SetHooks(const BrushSubstitutionHooks& hooks);

    void substitutionAllowed(bool allowed) { allowed_ = allowed; }
    bool hasSubstitution() const { return substitution_ != nullptr; }
    // The tool's brush, the brush in effect and the main brush, to read:
    // while the tool's brush is in, it is the chosen brush's definition and
    // the main brush the copy kept aside.
    const BrushDefinition* getSubstitution() const;
    const BrushDefinition* getCurrentBrush() const;
    const BrushDefinition* getMainBrush() const;
    // A change of the tool's brush: while it is in, through the chosen
    // brush's door; otherwise of the definition the tool set up (none
    // without one).
    void changeSubstitution(const std::function<void(BrushDefinition&)>& edit);
    void setSubstitution(BrushDefinition* brush);
    void stopSubstitution();
    void switchToSubstitution();
    void switchToMain();
    void StoreMainPen();
    bool SwitchPenToMain();

    bool active() const { return active_; }

private:
    BrushSubstitution() = default;
    ~BrushSubstitution();
    void swapOut();

    BrushDefinition* substitution_ = nullptr;
    BrushDefinition* mainCopy_ = nullptr;
    bool active_ = false;
    bool allowed_ = true;
    Brush::built_pen_set savedPen_; // the main brush's pen set while the tool's is in

    static inline BrushSubstitution* sInstance = nullptr;
};

// The 16.16 natural logarithm of a brush radius, as the size control shows it.
int32_t brush_size_log(float radius);

} // namespace Zantiq::Orvella::Tools
