// The toggled item texts: one state test and a choice between two keys of the
// string table's "General" section.
#include "commands/menu_item_texts.h"

#include "commands/menu_categories.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "platform/strings/string_table.h"
#include "script/recording.h"

namespace Picture = Zantiq::Orvella::Picture;

using Zantiq::Orvella::Commands::MenuFacts;

std::wstring general_string(const wchar_t* key) {
    return Zantiq::Orvella::Platform::String::Table::instance()->getString(L"General", key);
}

namespace {

// Replaces the whole text, so a caller that wants the old one kept has to return before calling
// this.
void choose(std::wstring& text, bool test, const wchar_t* whenTrue, const wchar_t* otherwise) {
    text = general_string(test ? whenTrue : otherwise);
}

// PaletteVisible is asked only when the toolbar interface is on. Without that interface the item
// offers to show the palette and the answer is false. The answer is the same test that chose the
// text, so true goes with the Hide text.
bool toolbarPalette(std::wstring& text, int palette, const wchar_t* hide, const wchar_t* show) {
    auto& facts = MenuFacts::get();
    const bool shown = facts.ToolbarInterface() && facts.PaletteVisible(palette);
    choose(text, shown, hide, show);
    return shown;
}

} // namespace

// Without a document the caller's text stays as it was, whereas the ruler, guide and marquee items
// fall back to their Show text.
void reset_show_hide_impasto(std::wstring& text) {
    if (const Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer())
        choose(text, doc->impasto_enabled, L"Hide Impasto", L"Show Impasto");
}

void reset_enable_disable_layer_mask(std::wstring& text, Picture::cruiser* layer) {
    text.clear();
    if (!layer) {
        const Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
        layer = doc ? doc->selected_cruiser : nullptr;
    }
    if (!layer) return;
    // The mask is tested first, so LayerMaskDisabled is asked only about a layer that has one. A
    // layer without a mask counts as not disabled and gets Disable Layer Mask.
    const bool disabled = layer->mask && MenuFacts::get().LayerMaskDisabled(layer);
    choose(text, disabled, L"Enable Layer Mask", L"Disable Layer Mask");
}

void reset_show_hide_grid(std::wstring& text) {
    auto& facts = MenuFacts::get();
    // The grid is either plain or in perspective, so at most one of the two grid items shows its
    // Hide text. With the perspective grid shown, this one reads Show Virtual Grid and the next
    // reads Hide Grid.
    choose(text, facts.GridShown() && !facts.GridPerspective(), L"Hide Virtual Grid", L"Show Virtual Grid");
}

void reset_show_hide_perspective_grid(std::wstring& text) {
    auto& facts = MenuFacts::get();
    choose(text, facts.GridShown() && facts.GridPerspective(), L"Hide Grid", L"Show Grid");
}

bool reset_show_hide_tools(std::wstring& text) {
    return toolbarPalette(text, 127, L"Hide Toolbox", L"Show Toolbox");
}
bool reset_show_hide_brushes(std::wstring& text) {
    return toolbarPalette(text, 128, L"Hide Brush Selector Bar", L"Show Brush Selector Bar");
}
bool reset_show_hide_controls(std::wstring& text) {
    return toolbarPalette(text, 0, L"Hide Property Bar", L"Show Property Bar");
}

void reset_show_hide_layers(std::wstring& text) {
    // Unlike the toolbar palettes, this one does not depend on the toolbar interface being on.
    choose(text, MenuFacts::get().PaletteVisible(129), L"Hide Layers", L"Show Layers");
}

void reset_show_hide_sketch_pad(std::wstring& text) {
    choose(text, MenuFacts::get().PaletteVisible(130), L"Hide Sketch Pad", L"Show Sketch Pad");
}

void reset_display_hsv_rgb(std::wstring& text) {
    const short mode = MenuFacts::get().ReportRGBMode();
    // Modes 1 and 2 both offer HSV; any other value, such as 0, offers RGB.
    choose(text, mode == 1 || mode == 2, L"Display as HSV", L"Display as RGB");
}

void reset_color_info_hsv(std::wstring& text) {
    // The keys stand the other way round from reset_display_hsv_rgb, because here a true test
    // means HSV is already on.
    choose(text, MenuFacts::get().HSVMode(), L"Display as RGB", L"Display as HSV");
}

void reset_record_stop_script(std::wstring& text) {
    // These are keys to look up; CMDRecordScriptUpdate tests the same flag but uses the same words
    // directly as its caption.
    choose(text, script_recording().full_recording, L"Stop Recording Script...", L"Record Script");
}

void reset_default_shape_attr(std::wstring& text) {
    // Starts false so that a missing document or current layer leads to the default attributes
    // text.
    bool shapesOnly = false;
    if (Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer()) {
        if (doc->selected_cruiser) {
            const auto stats = MenuFacts::get().SelectionStats(doc);
            // hasShapes is needed too, so shapesOnly counts for nothing in a selection without
            // shapes.
            shapesOnly = stats.hasShapes && stats.shapesOnly;
        }
    }
    choose(text, shapesOnly, L"Set Shape Attributes...", L"Set Default Shape Attributes...");
}

void reset_lock_unlock_floater(std::wstring& text) {
    const Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    // With no current layer there is nothing to lock, and the caller's text is left unchanged.
    if (!doc || !doc->selected_cruiser) return;
    choose(text, (doc->selected_cruiser->flags & Picture::kCruiserLocked) != 0, L"Unlock", L"Lock");
}

void reset_show_hide_tracing_paper(std::wstring& text) {
    auto& facts = MenuFacts::get();
    // Tracing paper that is on but not usable counts as hidden, so the item offers to show it.
    choose(text, facts.TracingPaperOn() && facts.TracingPaperUsable(), L"Hide Tracing Paper",
           L"Show Tracing Paper");
}

void reset_show_hide_rulers(std::wstring& text) {
    const Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    // A missing document or ruler record counts as hidden; the order of the tests keeps null
    // pointers from being followed.
    choose(text, doc && doc->ruler && doc->ruler->shown, L"Hide Rulers", L"Show Rulers");
}

void reset_show_hide_guides(std::wstring& text) {
    const Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    choose(text, doc && doc->guides && doc->guides->flag1, L"Hide Guides", L"Show Guides");
}

void reset_show_hide_sel_marquee(std::wstring& text) {
    const Picture::canvas* doc = Picture::canvas::GetCanvasMainBuffer();
    choose(text, doc && doc->selection_visible, L"Hide Marquee", L"Show Marquee");
}

void reset_show_hide_flt_marquee(std::wstring& text) {
    choose(text, MenuFacts::get().LayerMarqueeShown(), L"Hide Layer Indicators", L"Show Layer Indicators");
}

void reset_show_hide_shape_marquee(std::wstring& text) {
    choose(text, MenuFacts::get().ShapeMarqueeShown(), L"Hide Shape Marquee", L"Show Shape Marquee");
}

void reset_show_hide_cset(std::wstring&) {}
void reset_show_hide_tooltips(std::wstring*) {}
