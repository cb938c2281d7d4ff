// Brush options beyond the everyday settings: align to path and the
// perspective-guided brush as named data sources for the brush property
// bar, and clone colour (the brush taking its colour from the clone source).
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "picture/clone_source_panel.h"
#include "platform/core/registered.h"

#include <cstdint>
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kCloneSampleCheckBoxScriptLine{"proc_clone_sample_check_box", 19, "use_clone_color", -1, nullptr, -1, -1, 0x0000, 0, 18, false, nullptr};

// What the options need of the document, the tools and the cloning panels.
// Headless: no document (so no shape and nothing to snap), freehand strokes,
// no perspective guides, no cloning method.
class IBrushOptionsHost {
public:
    virtual ~IBrushOptionsHost() = default;
    virtual bool hasDocument() { return false; }
    // The current document holds a vector shape.
    virtual bool documentHasShape() { return false; }
    // The brush tool draws straight-line (segmented) strokes.
    virtual bool straightLineStrokes() { return false; }
    virtual bool perspectiveGuidesEnabled() { return false; }
    virtual bool perspectiveGuidesSnapping() { return false; }
    // Switches the current document's perspective-guides snapping.
    virtual void togglePerspectiveSnapping() {}
    // The current tool paints with the brush.
    virtual bool brushingToolCurrent() { return true; }
    // The brush's method is one of the cloning methods.
    virtual bool cloningMethod() { return false; }
    virtual void disablePointToPointCloning() { Zantiq::Orvella::Picture::CloneSourcePanel::get().disablePointToPointCloning(); }
    virtual void enableCloneControls(bool /*enabled*/) {}
};

// Shows the clone colour state of the current brush: the "Use Clone Color"
// box (unless told not to), and, while clone colour is in effect for a
// brushing tool, the colour controls disabled and the in-effect toggle on.
void show_clone_color_controls(bool useCloneColorBox);

// The align-to-path and perspective-guided brush options with their enabled states.
class BrushParamsDataSource {
public:
    BrushParamsDataSource();
    BrushParamsDataSource(const BrushParamsDataSource&) = delete;
    BrushParamsDataSource& operator=(const BrushParamsDataSource&) = delete;

    bool GetAlignToPath() const { return m_alignToPath.getValue(); }
    void SetAlignToPath(bool on) { m_alignToPath.setValue(on, nullptr); }
    // The brush tool's request of the moment (no notification).
    void SetTempAlignToPath(bool on) { m_bTempAlignToPath = on; }
    void SetAlignToPathEnabled(bool on) { m_alignToPathEnabled.setValue(on, nullptr); }
    void SetPerspectiveGuidedEnabled(bool on) { m_perspectiveGuidedBrushEnabled.setValue(on, nullptr); }
    // Mirrors the document's snapping; a change that arrives while the
    // option itself is switching the snapping is not sent back.
    void SetPerspectiveGuidedBrush(bool on);
    // Whether the stroke now is to follow its path.
    bool ShouldAlignToPath() const;

    Zantiq::Orvella::DataBinding::DataSource<bool> m_alignToPath{"align-brush-to-path", false, false};
    Zantiq::Orvella::DataBinding::DataSource<bool> m_alignToPathEnabled{"align-brush-to-path-enabled", true, false};
    Zantiq::Orvella::DataBinding::DataSource<bool> m_perspectiveGuidedBrush{"perspective-guided-brush", false, false};
    Zantiq::Orvella::DataBinding::DataSource<bool> m_perspectiveGuidedBrushEnabled{"perspective-guided-brush-enabled",
                                                                                 true, false};

private:
    void OnAlignToPathChanged(const Zantiq::Orvella::DataBinding::IDataSource*);
    void OnPerspectiveGuidedBrushChanged(const Zantiq::Orvella::DataBinding::IDataSource*);

    bool m_bTempAlignToPath = false;
    bool m_bInPerspectiveGuidedUpdate = false;
    Zantiq::Orvella::DataBinding::ReflectBinding<BrushParamsDataSource> m_alignToPathBinding;
    Zantiq::Orvella::DataBinding::ReflectBinding<BrushParamsDataSource> m_perspectiveGuidedBinding;
};

// The program's options, made on first use.
BrushParamsDataSource& brush_params_data_source();

// Flips align to path, available or not.
void toggle_align_to_path();
// Whether align to path can be offered (a shape to follow, freehand strokes,
// no snapping perspective guides); when it cannot, the option goes off.
bool can_align_to_path();

// Clone colour: the quiet setter of replays, the recording setter and the toggle.
void set_clone_sample(int16_t on);
void set_use_clone_color(bool on);
void toggle_use_clone_color();
