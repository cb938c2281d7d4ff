// The magic wand tool with its clicks by modifiers and selection mode, its
// limit drag, and the layer and selection moves it gives way to. A click
// selects the pixels whose colour resembles the clicked one (a new
// selection, added to it or taken from it), a shift + option drag sets the
// rectangle later searches keep inside, command grabs the selected layers,
// and a press inside the selection in new-selection mode moves it.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"
#include "tools/adjuster_tool.h"

namespace Zantiq::Orvella::Tools {

inline constexpr short kMagicWandToolNumber = 8;

// What a press does.
enum WandAction : int16_t {
    kWandNew = 0,
    kWandAdd = 1,
    kWandSubtract = 2,
    kWandLayerAdjust = 3,
    kWandLimitDrag = 4,
};

// Cursors of the wand.
inline constexpr int kWandAddCursor = 158, kWandSubtractCursor = 159, kWandCursor = 139, kWandLimitCursor = 2;

class CMagicWandTool : public CBaseAdjusterTool {
public:
    void OnMouseDown(const DocEvent& event) override;
    void OnMouseMove(const DocEvent& event) override;
    void OnMouseUp(const DocEvent& event) override;
    void OnTrackCursor(const DocEvent& event) override;
    bool ChangePaletteState() override;
    ReplacementTool CheckToolReplacement(const DocEvent& event) override;
    void DrawOverlay(Document::IOverlayContext& context, EditArea& area) override;

    // The action of a press by its modifiers and the wand's selection mode
    // (2 new, 1 add, 0 subtract); sets the selection style to 1 for shift,
    // 2 for option, else 0.
    int16_t GetShortcutAction(const DocEvent& event);

    // The limit drag: press, moves and release. The release decides the
    // limit (a rectangle of at most 15 x 15 window pixels removes it) and
    // selects again from the last click's colours inside it.
    bool wand_down(const DocEvent& event);
    void wand_move(const DocEvent& event);
    void wand_up(const DocEvent& event);

    Rect limitRect = {0, 0, 0, 0}; // window coordinates, while a limit drag runs
    int16_t selectionStyle = 0;    // 0 new, 1 add, 2 subtract
    bool wandClick = false;        // the press started a wand selection

private:
    // The limit drag's end in the sampled picture's coordinates; false
    // without a picture.
    bool limitPoint(const DocEvent& event, Point& out) const;
    void invalidateLimit(const DocEvent& event, const Rect& r);
    bool limitDrag_ = false;
};

// Makes the wand tool the tool of its number.
void install_magic_wand_tool();

} // namespace Zantiq::Orvella::Tools
