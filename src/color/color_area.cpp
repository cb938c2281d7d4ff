#include "color/color_area.h"
#include "color/weave_color_sets.h"
#include "color/color_set_commands.h"
#include "color/color_find.h"
#include "color/color_set_files.h"
#include "color/color_set_scripts.h"
#include "color/posterize_color_set.h"
#include "color/program_color_set_sources.h"
#include "color/shell_colors.h"

#include "brush/engine/engine_context.h"
#include "color/color_palette_rows.h"
#include "color/color_neighbours.h"
#include "color/color_controls.h"
#include "color/mixer/mixer_palette.h"
#include "color/color_panel.h"
#include "color/color_scripts.h"
#include "color/color_services.h"
#include "color/color_set_storage.h"
#include "color/color_sets.h"
#include "color/current_color.h"
#include "color/mixer/color_mix_canvas.h"
#include "color/mixer/mixer_area.h"
#include "color/mixer/mixer_files.h"
#include "color/printable_colors.h"
#include "content/types/color_set_library.h"
#include "palettes/shape_text_bars.h"
#include "script/recording.h"
#include "text/text_controls.h"
#include "tools/dropper_tool.h"

#include <algorithm>

namespace Zantiq::Orvella::Color {

namespace {

// The engine paints with the current colours' own words; the picker is
// set up as the engine starts, and the preference record's colours come
// back with the workspace.
class AreaCurrentColours : public ICurrentColours {
public:
    void bindEngineColours(Brush::EngineContext& context) override {
        CurrentColor& colors = CurrentColor::instance();
        context.current_hsv = &colors.foreHSV;
        context.current_rgb = &colors.foreRGB;
        context.current_background_rgb = &colors.backRGB;
        tell_colour_variability_changes();
    }
    // The printable-colour check joins the engine.
    void preinitColorPicker() override {
        attach_printable_color_check();
        preinit_color_picker();
    }
    // The workspace's colours: the saved main and background colours and
    // the stored colour sets.
    void applySavedColours(uint32_t main, uint32_t background) override {
        CurrentColor::instance().set_fg_bg_colors(main & 0xFFFFFFu, background & 0xFFFFFFu);
        LoadStoredColorSets();
    }
    void setCurrentColours(uint32_t main, uint32_t background) override {
        CurrentColor::instance().set_fg_bg_colors(main & 0xFFFFFFu, background & 0xFFFFFFu);
    }
    bool coloursToSave(uint32_t& main, uint32_t& background) override {
        CurrentColor::instance().savePreferences(main, background);
        return true;
    }
    bool chooseColor(uint32_t& colour) override { return ColorServices::chooseColorDialog(colour); }
    void applyVariability(uint32_t* words, int count) override {
        ColorServices::process_by_standard_modifying_proc(words, count);
    }
    bool isHSVMode() override { return ColorServices::isHSVMode(); }
};

// The dropper's picks become the current colours.
class AreaDropperColors : public Tools::IDropperColors {
public:
    void SetRGB(uint32_t color, int selector) override {
        CurrentColor& colors = CurrentColor::instance();
        if (colors.activeRGB == nullptr) colors.activateForeColor(false);
        colors.setRGB(color & 0xFFFFFFu, e_color_selector(std::clamp(selector, 0, 2)));
    }
    uint32_t ActiveColorValue() override {
        const CurrentColor& colors = CurrentColor::instance();
        return colors.activeRGB ? *colors.activeRGB : colors.foreRGB;
    }
    uint32_t MainColorValue() override { return CurrentColor::instance().foreRGB; }
    uint32_t VariableColorValue() override { return compute_variable_pixel(); }
    void RecordPick() override {
        CurrentColor& colors = CurrentColor::instance();
        if (colors.isBackColorActive())
            rec_color_change(0, colors.backRGB);
        else
            rec_color_change(1, colors.foreRGB);
    }
};

// The text bar shows the foreground colour and sets it.
class AreaTextBarColours : public Palettes::ITextBarNeighbours {
public:
    uint32_t foreColour() override { return CurrentColor::instance().foreRGB; }
    void setForeColour(uint32_t colour) override {
        CurrentColor& colors = CurrentColor::instance();
        // Before any colour is active nothing would hear of the change.
        if (colors.activeRGB == nullptr) colors.activateForeColor(false);
        colors.setForeRGB(colour & 0xFFFFFFu, true);
    }
};

// Changed colour sets are written when the program quits, and the mixer's
// swatches and pad are kept (a failed write or save stops the quit); at the end the
// mixer's pad goes.
class AreaColorState : public IColorState {
public:
    bool test_color_set_changes() override { return ::test_color_set_changes(); }
    bool ColorMixPersistData() override { return ::ColorMixPersistData(); }
    void finalizeColors() override { CColorMixCanvas::Finalize(); }
    void toggleMixerBrushLoading() override { ToggleUseMixerBrushLoading(); }
};

// A colour chosen from a colour-set library becomes the active colour.
class AreaColorSetChoice : public Content::IColorSetChoice {
public:
    void colorChosen(const Content::ColorSetItem& item) override {
        CurrentColor::instance().set_color_rgb(item.colour & 0xFFFFFFu, true);
    }
};

// A full recording opens with the main colour, then the background colour.
class AreaRecordedColors : public Script::IRecordedColors {
public:
    void RecordCurrentColors(session_channel* channel) override {
        const CurrentColor& colors = CurrentColor::instance();
        rec_color_change_direct(channel, 1, colors.foreRGB);
        rec_color_change_direct(channel, 0, colors.backRGB);
    }
    void RecordingStarted() override {
        CurrentColor& colors = CurrentColor::instance();
        colors.recordedMain.reset();
        colors.recordedBack.reset();
    }
};

} // namespace

void IColorNeighbours::textColorChange(uint32_t rgb, bool) {
    Text::TextToolControls::instance().text_color_change(rgb);
    Palettes::TextBar::Instance()->Update();
}

void RegisterColorArea() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    static AreaCurrentColours colours;
    CurrentColours::set(&colours);
    static AreaDropperColors dropper;
    Tools::DropperColors::set(&dropper);
    static AreaTextBarColours textBarColours;
    Palettes::TextBarNeighbours::set(&textBarColours);
    static AreaColorState colorState;
    Registered<IColorState>::set(&colorState);
    static AreaColorSetChoice choice;
    Content::ColorSetChoice::set(&choice);
    FollowColorSetLibraries();
    static AreaRecordedColors recorded;
    Registered<Script::IRecordedColors>::set(&recorded);
    RegisterWeaveColorSets();
    attach_color_script_handlers();
    attach_color_commands();
    attach_color_set_commands();
    attach_color_set_display_commands();
    attach_color_set_file_commands();
    attach_find_color_command();
    attach_posterize_color_set_command();
    attach_color_set_script_handlers();
    AddColorPaletteActionRows();
    attach_printable_color_check();
    RegisterProgramColorSetSources();
    RegisterMixerArea();
    // The panels bind to these sources by name: they exist from the start.
    CurrentColor::instance();
    ColorPanelView::instance();
    ColorSets::instance();
}

} // namespace Zantiq::Orvella::Color
