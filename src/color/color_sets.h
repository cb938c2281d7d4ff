// Colour sets: named lists of colours kept beside the colour palette. The
// current set is edited here (add, store into a swatch, delete, sort, make a
// new empty set), searched for the nearest colour, and made from the
// colours of the picture, the selection or the layer by popularity and
// median cut. The sets are published as a list data source of colour words
// that the colour-set panel shows; choosing one of its items makes that
// colour the active colour. Each edit is kept in the set's colour-set
// content library and written into the workspace (color_set_storage.h).
#pragma once

#include "databinding/data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/reflect_binding.h"
#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "rip/rip_forward.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Color {

struct ColorSetEntry {
    std::wstring name;
    uint32_t colour = 0; // 0x00RRGGBB
    int32_t index = -1;  // running index, given when the entry joins a set
    int32_t hv = 0, sv = 0, vv = 0; // hue, saturation, value variance (16.16)
};

struct ColorSet {
    std::wstring name;
    // The key of the set's library and file; empty: made from the name.
    std::wstring key;
    std::vector<ColorSetEntry> entries;
    long selected = -1;
    int32_t nextIndex = 0;

    void addAndIndex(ColorSetEntry entry);
    // Sorts by type: 0 saved order, 1 hue-lightness-saturation,
    // 2 lightness-hue-saturation, 3 saturation-hue-lightness.
    void sort(short type);
};

// The pixels colour sets are made from: the composite image's rows, the
// selection's bounds and the current layer's own pixels. Headless (no layers
// and no selections yet): the canvas's own pixels are the composite and the
// layer, and nothing is selected (the whole canvas).
class IColorSetSources {
public:
    virtual ~IColorSetSources() = default;
    // Called once before a run of composite rows.
    virtual void compositeStart(Picture::canvas&) {}
    virtual bool compositeRow(Picture::canvas& document, int row, int left, int width, uint32_t* out);
    // The selection's bounds; false when nothing is selected.
    virtual bool selectionBounds(Picture::canvas&, Rect&) { return false; }
    // The current layer's database and its rectangle; false when the colours
    // cannot be read from it (a layer that may not be read, a declined
    // commit). Headless: the canvas itself.
    virtual bool layerSource(Picture::canvas& document, RIP::IPictureDatabase*& database, Rect& bounds);
};
using ColorSetSources = Registered<IColorSetSources>;

// The colour-set module's state: the sets, the current one and the display
// state of the colour-set view.
class ColorSets {
public:
    static ColorSets& instance();

    std::vector<ColorSet> sets;
    std::size_t current = 0;

    int16_t ct_width = 36, ct_height = 32, ct_rows = 10, ct_cols = 10;
    int16_t ct_textheight = 18, ct_spacing = 2, g_nSwatchRowScroll = 0;
    bool bColSetGrid = true, bColSetName = false;
    bool color_set_changes = false, color_set_locked = false;
    int16_t global_sorttype = 1;

    ColorSet& currentSet() { return sets[current]; }
    // One new empty set, current and shown, as the program starts with.
    void startAfresh();
    // Republishes the current set's colours and its selection.
    void publish();

    // The published list: one item per colour, its key the colour word.
    DataBinding::ListDataSource<unsigned long> colours{"current-colorset-colors", 0ul, false};
    DataBinding::DataSource<bool> ignoreVariability{"ignore-color-set-variability", true, false};

    ColorSets(const ColorSets&) = delete;
    ColorSets& operator=(const ColorSets&) = delete;

private:
    ColorSets();
    void onColourChosen(const DataBinding::IDataSource*);
    DataBinding::ReflectBinding<ColorSets> mChoice;
    bool mPublishing = false;
};

} // namespace Zantiq::Orvella::Color

// ---- editing ----
int32_t lookup_color2(uint32_t colour, bool* exact);
int lookup_color(uint32_t colour, bool* exact, uint32_t* out, std::wstring& name);
void GetColorSetColors(uint32_t colours[256]);
void add_color_to_color_set();
void add_color_to_color_set(uint32_t colour);
void add_specific_color_to_set(uint32_t colour, const std::wstring& name);
void add_color_to_color_set_index(int16_t index);
void delete_color_from_color_set();
void sort_colors(int16_t type);
bool new_color_set();
void colorset_toggle_grid();
bool colorset_grid_shown();
void colorset_toggle_name();
void init_old_color_set_selectors_statics();

// ---- sets from pictures ----
// Asks for the new set's name and largest number of colours; false when
// the user cancelled (or nobody could be asked).
bool request_color_set_name_and_max_colors(std::wstring& name, int& count);
void do_color_set_from_image();
void do_color_set_from_selection();
void do_color_set_from_layer();
void add_colors_to_set(const uint32_t* colours, int count, const std::wstring& name);
void compute_color_set_from_flat_selection(uint32_t* out, const Rect* r, int count);
void compute_color_set_from_flat_image(uint32_t* out, int count);
// The rectangle of a picture database reduced to `count` colours; false
// (stop alert 11) when its row buffer cannot be had.
bool compute_color_set_database(Zantiq::Orvella::RIP::IPictureDatabase* database, const Rect* r, int count, uint32_t* colours);
// No dialog, no set: the first `count` entries of `out` set to 0, then the
// source's colours (1 image, 2 selection, 3 layer) when a document is open.
void create_color_set_from_image(int source, uint32_t* out, int count);

namespace Zantiq::Orvella::Color {
// The largest number of colours a set is made with (the colour table's
// signed 16-bit size).
constexpr int kMostSetColours = 4095;
void attach_color_set_commands();
// The nearest colour of the set by squared RGB distance (the first of
// equally near ones), or -1 for an empty set; exact when the distance is 0.
int32_t nearest_color_index(const ColorSet& set, uint32_t colour, bool* exact);
// The grid of swatches grown for a set of `count` colours (a one-row or
// one-column grid follows the count, a taller one grows by rows), told to
// the panel.
void grow_color_set_grid(int count);
// Tells the panel the whole display state of the colour-set view.
void publish_color_set_display_state();
// Makes and switches to a new empty set, its name made unique; records it.
ColorSet* NewColorSet(std::wstring name);
} // namespace Zantiq::Orvella::Color
