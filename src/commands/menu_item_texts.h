// Texts of toggled menu items: each names the action a click would perform
// ("Show Layers" while the layers palette is hidden), taken from the string
// table's "General" section by its English key. A missing key shows as the key
// between question marks.
#pragma once

#include <string>

namespace Zantiq::Orvella::Picture {
class cruiser;
} // namespace Zantiq::Orvella::Picture

void reset_show_hide_impasto(std::wstring& text);
// Empties the text, then names enabling or disabling the layer's mask (the
// current layer for null); stays empty without a layer.
void reset_enable_disable_layer_mask(std::wstring& text, Zantiq::Orvella::Picture::cruiser* layer);
void reset_show_hide_grid(std::wstring& text);
void reset_show_hide_perspective_grid(std::wstring& text);
// These three answer true when they chose their Hide text.
bool reset_show_hide_tools(std::wstring& text);
bool reset_show_hide_brushes(std::wstring& text);
bool reset_show_hide_controls(std::wstring& text);
void reset_show_hide_layers(std::wstring& text);
void reset_show_hide_sketch_pad(std::wstring& text);
void reset_display_hsv_rgb(std::wstring& text);
void reset_color_info_hsv(std::wstring& text);
void reset_record_stop_script(std::wstring& text);
void reset_default_shape_attr(std::wstring& text);
void reset_lock_unlock_floater(std::wstring& text);
void reset_show_hide_tracing_paper(std::wstring& text);
void reset_show_hide_rulers(std::wstring& text);
void reset_show_hide_guides(std::wstring& text);
void reset_show_hide_sel_marquee(std::wstring& text);
void reset_show_hide_flt_marquee(std::wstring& text);
void reset_show_hide_shape_marquee(std::wstring& text);
void reset_show_hide_cset(std::wstring& text);
void reset_show_hide_tooltips(std::wstring* text);

// The "General" string of an English key.
std::wstring general_string(const wchar_t* key);
