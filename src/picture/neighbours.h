// What the picture model asks of the subsystems above it (layers model, layer
// operations, selections, masks, wet media, text, plug-ins, the document
// window, files): one small interface per neighbour. Each holds a headless
// default that does nothing and answers "none"; the neighbour registers its
// own implementation at start-up, tests register theirs.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "picture/guide_overlay.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "platform/strings/kvo_string.h"
#include "utility/queues.h"

class canvas;
class cruiser;
class cruiser_group;
class layer;
struct layer_mask;
class picture;
class text_cruiser;

// Objects owned by a picture or canvas but made by a neighbour; the picture
// model only holds them and hands them back to their maker to delete.
class Mip;
class DigitalWet;
class CText;
class CThumbnails;
class OrvlFileType;
class ICMDocument;
class frisket_backup;
struct mask_entry;
struct multiframe_file;
namespace Zantiq::Orvella::Content {
class Paper;
class FlowMap;
}
namespace Zantiq::Orvella::Document {
class DocWindow;
class EditArea;
}
namespace Zantiq::Orvella::Utility {
class ImageBuffer;
}
struct impasto_state;
struct autopaint_settings;

// The registered implementation of one neighbour interface, or its default.
template <class Interface>
using Neighbour = Registered<Interface>;

// Layers model and layer operations: the layer list, the current layer and
// the layers panel.
class ILayersModel {
public:
    virtual ~ILayersModel() = default;
    // A plain copy of a layer over its bounds, or null.
    virtual cruiser* duplicate_cruiser(cruiser*, Rect*) { return nullptr; }
    virtual void set_floating_picture(canvas*, cruiser*, bool, bool) {}
    virtual void redo_flo_list() {}
    virtual int GetCruiserType(cruiser*) { return 0; }
    virtual void removeFromLayerView(cruiser*) {}
    virtual void DisposeWrapperForCruiser(cruiser*) {}
    // Layer operations run on the layers data source: clearing a canvas's
    // list, a layer turned private, a raw layer created.
    virtual void RunClear(canvas*) {}
    virtual void RunPrivateChanged(layer*) {}
    virtual void RunCreateRawLayer(canvas*, cruiser*) {}
    // Undo records of a layer replaced by its copy (deletion, insertion).
    virtual void RecordLayerDeleted(canvas*, cruiser*) {}
    virtual void RecordLayerInserted(canvas*, cruiser*) {}
    virtual void update_menus() {}
    // A row span of the composited document (canvas and visible layers);
    // false when it can't be made. Without the layers model only a document
    // without layers can be composited: its canvas pixels are the image.
    virtual bool pb_get_composited(canvas*, int row, int column, int count, unsigned int* dst);
    // Empties the composite's cached depth row; called before every series
    // of composited rows (the document may have changed since the last).
    virtual void composite_start() {}
    // Hands a layer's composite settings to the raster store for the calling
    // thread (every thread outside a parallel region): the one set-up that
    // the window, the composited rows and the brush share. The default uses
    // the layer's opacity and composite method, masked by its transparency.
    virtual void float_combine_setup(cruiser*, bool /*keep_alpha*/, bool /*no_view_mask*/);
    // The top-level element of the canvas's layer list that encloses a
    // layer at any depth; null when the layer is itself in that list.
    virtual cruiser* outermost_enclosing_group(canvas*, cruiser*) { return nullptr; }
    virtual void compute_group_rect(cruiser_group*) {}
    virtual void deselect_floater(canvas*, bool) {}
    virtual void flo_reset(bool) {}
    // Moves a layer by whole pixels (with its layer mask's rectangle).
    virtual void translate_floater(cruiser*, short /*dh*/, short /*dv*/, const Rect&) {}
    // The layer list or a layer's attributes changed: the layers panel and
    // the canvas's view are brought up to date (the one path every change of
    // layers reports through); redo_flo_list does it for the main canvas.
    virtual void layers_changed(canvas*) {}
    // Layer attributes as undo gives them back: a layer moved with its
    // members, the current layer's outline and menus refreshed, the current
    // opacity and feather settings with their controls, a feather applied to
    // a layer, the item-mask value of the controls, and the current composite
    // and depth composite methods (false when the method is not accepted).
    virtual void add_delta_group(cruiser*, short /*dh*/, short /*dv*/) {}
    virtual void redo_floating_picture() {}
    virtual void set_floater_opacity(int) {}
    virtual void set_floater_feather(int) {}
    virtual int floater_feather() { return 0; }
    virtual void new_feather_value(picture*, int /*feather*/, bool) {}
    virtual short get_item_mask_value() { return 0; }
    virtual bool SetAlgorithm(short /*method*/) { return false; }
    virtual bool SetDepthAlgorithm(short /*method*/) { return false; }
    // The innermost group (or picture) under `root` that directly holds a
    // layer, or null; and every layer of the active canvas deselected.
    virtual cruiser_group* find_tightest_enclosing_group(cruiser_group* /*root*/, cruiser*) {
        return nullptr;
    }
    virtual void deselect_all_items() {}
};

// What undo and redo ask of the tools, the recorder, the underpainting
// palette, the thumbnails and the menus.
class IUndoServices {
public:
    virtual ~IUndoServices() = default;
    // The tool state manager's answer to a state change (undo asks 842).
    virtual bool AcceptStateChange(int /*state*/) { return true; }
    virtual void ResetUnderpainting() {}
    virtual void ApplyUnderpainting() {}
    // Records a script token without arguments into the current session.
    virtual void rec_token(int /*token*/) {}
    virtual void menu_update() {}
    virtual void update_cut_copy_paste_state() {}
    virtual void invalidate_navigator() {}
    // The canvas's thumbnail is out of date after its pixels changed.
    virtual void thumbnails_dirty(canvas*) {}
    // The brush tool's last straight-line point (two 32-bit values).
    virtual int32_t* rubberlast() {
        static int32_t point[2] = {0, 0};
        return point;
    }
    // The controls registered for an update id: a new value, or a refresh.
    virtual void update_short_dispatcher(short /*id*/, short /*value*/, bool) {}
    virtual void update_void_dispatcher(short /*id*/, bool) {}
    // The navigator after the document's size changed, or its view moved.
    virtual void navigator_update_dimensions() {}
    virtual void navigator_frame_moved() {}
    // The marquee's drawn bits are out of date after a step.
    virtual void inval_marquee_bits() {}
    // Auto-painting stops after an undo.
    virtual void autopaint_stop() {}
};

// Selections, seed fill and magic wand.
class ISelections {
public:
    virtual ~ISelections() = default;
    virtual void free_frisket_queue(queue*) {}
    virtual void destroy_wand_info(canvas*) {}
    virtual void delete_frisket_backup(frisket_backup*) {}
    virtual void do_selection_none(canvas*) {}
    // Drops every floating object of the canvas into it.
    virtual void drop_all(canvas*, bool, bool) {}
    // Whether an effect would apply to a selection; sets the canvas's
    // effect rectangle.
    virtual bool is_selection_effect(canvas*) { return false; }
    virtual void inval_floating_selection(canvas*, cruiser*, Rect*) {}
    // Removes the selection, keeping it for reselect.
    virtual void do_selection_remove(canvas*) {}
    // Drops a floating selection onto its layer; true when it was dropped.
    virtual bool drop_floater_on_layer(canvas*, cruiser*, bool) { return false; }
    // Appends copies of the path selections of `from` to `to`.
    virtual void copy_frisket_queue(queue* /*from*/, queue* /*to*/) {}
    // Traces the active canvas's selection outline again from its mask
    // (over the whole canvas for null).
    virtual void dirty_selection(Rect*) {}
};

// Channels, masks and path selections.
class IMasks {
public:
    virtual ~IMasks() = default;
    virtual void dispose_mask_params(picture*) {}
    virtual void init_edges(canvas*) {}
    virtual void cleanup_edges(canvas*) {}
    // A channel entry of a kind (0: the selection channel) added to the
    // canvas's channel list; null when none is made.
    virtual mask_entry* new_mask(canvas*, picture*, int /*kind*/, const TKvoStringUTF8&) {
        return nullptr;
    }
    virtual void select_mask(canvas*, mask_entry*, bool /*refresh*/) {}
    virtual void mask_list_reset() {}
    virtual void layer_mask_cover_oversize(cruiser*, const Rect&, bool) {}
    // Frees a layer mask that no layer holds any more.
    virtual void dispose_layer_mask(layer_mask*) {}
    // Moves every path selection of a list by a 16.16 (h, v) offset.
    virtual void translate_frisket_queue(queue*, int* /*offset*/) {}
    // The path-selection drawing mode of the current edit area's canvas
    // (0 off, 1 and 2 on), and redrawing a picture's path selections.
    virtual void external_set_pencil(int /*mode*/) {}
    virtual void render_frisket_queue(picture*, queue*, Rect*) {}
    // After undo exchanged a picture's path selections: the old marquee
    // invalidated over a rectangle and a new one traced from the picture's
    // mask, a picture's rendered path selections cleared over a rectangle,
    // the path-selection state refreshed, the path selections shown, the
    // panel's path-selection list rebuilt, and a picture's new path-selection
    // list taken over.
    virtual void invalidate_marquee(canvas*, Rect*) {}
    virtual void trace_marquee(canvas*, picture*) {}
    virtual void clear_friskets(picture*, Rect*, bool) {}
    virtual void fri_reset(bool) {}
    virtual void assure_frisket_display() {}
    virtual void redo_fri_list() {}
    virtual void change_friskets(picture*) {}
};

// Media state a picture owns: mip levels, wet paint, impasto, text records,
// plug-in layers, and the pattern library's clone source.
class IMediaState {
public:
    virtual ~IMediaState() = default;
    virtual void delete_mip(Mip*) {}
    virtual void delete_digital_wet(DigitalWet*) {}
    // Dries all of a canvas's digital wet paint with the wet fringe setting,
    // and clears its impasto depth.
    virtual void dry_all_digital_wet(canvas*) {}
    virtual void clear_impasto(canvas*, bool) {}
    // A copy of a picture's wet paint (owned by the caller), or null.
    virtual DigitalWet* copy_digital_wet(DigitalWet*) { return nullptr; }
    virtual void delete_text(CText*) {}
    virtual void delete_impasto(impasto_state*) {}
    virtual void create_impasto_db(picture*) {}
    virtual picture* GetCurrentPatternFromLibrary() { return nullptr; }
    virtual void set_clone_to_pattern(picture*) {}
    // Asks whether to dry a picture's wet paint and dries it when agreed.
    virtual void dry_digital_wet_dialog(picture*, bool& answer, bool) { answer = false; }
    // A text record's text and shadow colours, and setting them.
    virtual bool text_colors(CText*, uint32_t* /*two pixels*/) { return false; }
    virtual void ColorChange(CText*, uint32_t) {}
    virtual void ShadowColorChange(CText*, uint32_t) {}
    // A plug-in layer lets go of its plug-in: `lens` for a lens plug-in,
    // `holds_use` when the layer holds a use of the loaded plug-in.
    virtual void release_plugin(void* /*instance*/, bool /*lens*/, bool /*holds_use*/) {}
};

// Document window, edit area, cursors and tools.
class IDocumentWindows {
public:
    virtual ~IDocumentWindows() = default;
    virtual void set_cursor(int /*number*/) {}
    virtual Zantiq::Orvella::Document::EditArea* GetEditArea(Zantiq::Orvella::Document::DocWindow*) {
        return nullptr;
    }
    virtual Rect getContentFrame(Zantiq::Orvella::Document::DocWindow*) { return Rect{0, 0, 0, 0}; }
    virtual void UpdateWindowTitle(Zantiq::Orvella::Document::EditArea*) {}
    virtual void invalidate(Zantiq::Orvella::Document::EditArea*) {}
    virtual void invalidate(Zantiq::Orvella::Document::EditArea*, int /*left*/, int /*top*/,
                            int /*width*/, int /*height*/) {}
    virtual void snap_point_to_grid(int* /*fixed_point*/) {}
    virtual void LocalToGlobal(Zantiq::Orvella::Document::DocWindow*, Point*) {}
    virtual void zoom_window(int /*zoom*/, Zantiq::Orvella::Document::EditArea*) {}
    virtual void DrawOverlay(Zantiq::Orvella::Document::EditArea*) {}
    // Queues a canvas area for redraw behind a layer (all of it for null).
    virtual void inval_back(canvas*, cruiser*, Rect*) {}
    // Redraws an edit area completely.
    virtual void draw_picture(Zantiq::Orvella::Document::EditArea*) {}
    // The user's preferred units of new documents (1 pixels, 2 inches ...).
    virtual int16_t preferred_units() { return 1; }
    // The colour drawn beyond a picture's edge.
    virtual uint32_t window_background_color() { return 0x00808080; }
    // After a canvas-size, rotation or resize step: what the edit area shows
    // of a picture moves by an offset; the view position (h, v); full-screen
    // mode of the edit area or its window; the window fitted to the document,
    // the view transform and the scroll bars brought up to date.
    virtual void canvas_size_picture_translate(Zantiq::Orvella::Document::EditArea*, picture*,
                                               short /*dh*/, short /*dv*/, bool /*is_canvas*/,
                                               bool, bool) {}
    virtual void view_position(Zantiq::Orvella::Document::EditArea*, int32_t* hv) {
        hv[0] = hv[1] = 0;
    }
    virtual void set_view_position(Zantiq::Orvella::Document::EditArea*, int32_t /*h*/,
                                   int32_t /*v*/) {}
    virtual bool full_screen(Zantiq::Orvella::Document::EditArea*) { return false; }
    virtual void resize_window(Zantiq::Orvella::Document::EditArea*) {}
    virtual void set_view_transform(Zantiq::Orvella::Document::EditArea*) {}
    virtual void update_scroll_bars(Zantiq::Orvella::Document::EditArea*) {}
};

// Document-wide objects of other subsystems: files, colour management,
// thumbnails, auto-painting, papers, crop, mosaics.
class IDocumentParts {
public:
    virtual ~IDocumentParts() = default;
    virtual ICMDocument* createNewCMDocument() { return nullptr; }
    virtual void delete_cm_document(ICMDocument*) {}
    virtual autopaint_settings* CreateAutoPaintingSettings() { return nullptr; }
    virtual void delete_autopaint_settings(autopaint_settings*) {}
    virtual OrvlFileType* new_file_type() { return nullptr; }
    virtual void delete_file_type(OrvlFileType*) {}
    virtual CThumbnails* CreateThumbnailContainer() { return nullptr; }
    virtual void delete_thumbnails(CThumbnails*) {}
    virtual void thumbnails_changed(canvas*) {}
    // Drops every cached thumbnail of a document.
    virtual void empty_thumbnails(CThumbnails*) {}
    virtual void destroy_crop_info(canvas*) {}
    virtual void free_mosaic(canvas*) {}
    // Papers: a copy owned by the document, assigned from another paper.
    virtual Zantiq::Orvella::Content::Paper* copy_paper(Zantiq::Orvella::Content::Paper* into,
                                                        const Zantiq::Orvella::Content::Paper&) {
        return into;
    }
    virtual void delete_paper(Zantiq::Orvella::Content::Paper*) {}
    virtual std::wstring paper_id(const Zantiq::Orvella::Content::Paper&) { return {}; }
    virtual std::wstring flow_map_id(const Zantiq::Orvella::Content::FlowMap&) { return {}; }
    // The native format: 0 when the document was written.
    virtual int write_RIFF(std::ostream*, canvas*, bool, bool) { return -1; }
    virtual canvas* open_RIFF(std::istream&, const TKvoStringUTF8&) { return nullptr; }
    // A reduced preview document of a canvas (owned by the caller), or null.
    virtual canvas* GetCanvasPreview(short /*size*/, canvas*) { return nullptr; }
    // Sets up a frame stack's sheets for the document and opens its window.
    virtual void attach_frame_stack(multiframe_file*, canvas*) {}
    // Resets the symmetry settings and centres them on a picture.
    virtual void ResetSymmetry(canvas*, short /*height*/, short /*width*/) {}
};

// The user-interface framework: its dialogs and its background colour.
class IUserInterface {
public:
    virtual ~IUserInterface() = default;
    // Runs the named dialog modally; false when the framework has none.
    virtual bool run_dialog(const std::string& /*name*/) { return false; }
    virtual uint32_t GetBackgroundColor() { return 0x00FFFFFF; }
    // Whether a named feature of this edition is switched on.
    virtual bool feature_enabled(const std::string& /*name*/) { return false; }
    // Runs the named dialog modally: its result, or -1 when the framework
    // can't make it.
    virtual int run_modal(const std::string& /*name*/) { return -1; }
};

// Picture sampling and resampling.
class IResampling {
public:
    virtual ~IResampling() = default;
    // Reads one source row into the buffer, or takes one destination row from it.
    using row_proc = void (*)(void* context, unsigned int* row);
    // Resamples a source_height x source_width image into dest_height x
    // dest_width, pulling and pushing rows in order; false when not done.
    virtual bool resizepic(int /*source_height*/, int /*source_width*/, int /*dest_height*/,
                           int /*dest_width*/, row_proc /*read_row*/, void* /*read_context*/,
                           row_proc /*write_row*/, void* /*write_context*/) {
        return false;
    }
    // The average of the pixels within a radius (16.16) around a point,
    // honouring the picture's pattern wrap; false when it can't be had.
    virtual bool load_averaged_pixel(picture*, short /*column*/, short /*row*/, int /*radius*/,
                                     uint32_t& /*pixel*/) {
        return false;
    }
};

struct CSymmetryData;

// Composition guides and the symmetry tool: control refreshes and the
// symmetry planes derived from their settings.
class IGuideTools {
public:
    virtual ~IGuideTools() = default;
    virtual void update_golden_grid_controls(bool) {}
    virtual void update_layout_grid_controls(bool) {}
    virtual void UpdatePlanes(CSymmetryData&) {}
    // The golden-ratio and layout grids draw themselves over the view
    // through the line procedure they are given.
    virtual void draw_golden_grid(const canvas&, guide_draw_context&, guide_line_proc) {}
    virtual void draw_layout_grid(const canvas&, guide_draw_context&, guide_line_proc) {}
    // Whether the document's perspective guides are shown.
    virtual bool perspective_guides_visible(const canvas&);
    // True while the perspective-guides tool is the current tool, with what
    // it has picked.
    virtual bool perspective_tool_current(perspective_pick& /*pick*/) { return false; }
    // The centre (16.16 picture point) and the line's unit direction of one
    // of a control point's two rotation handles; false when there is none.
    virtual bool GetRotationPoint(const canvas&, int /*point*/, int /*control*/, int /*handle*/,
                                  double* /*centre*/, double* /*direction*/) {
        return false;
    }
};

// The brush engine's clone mapping, as the embedded clone sources steer it.
class ICloneMapping {
public:
    virtual ~ICloneMapping() = default;
    // The mapping's source control points go to the corners of the picture.
    virtual void set_source_points_to_corners(picture*) {}
};

// What the embedded clone sources and the clone reference document ask of
// the panels, the thumbnails and the document services around them.
class ICloneSourceServices {
public:
    virtual ~ICloneSourceServices() = default;
    // The clone-source panel: its list, its image-or-pattern switch, and its
    // flags "enable-delete-source", "enable-tracing-paper", "tracing-paper-on".
    virtual void reload(bool) {}
    virtual void enableImageSourceUI(bool) {}
    virtual void setImageSourceUI(bool) {}
    virtual void set_panel_flag(const std::string& /*name*/, bool) {}
    // The auto-painting panel and its preview.
    virtual void autopaint_updateUI() {}
    virtual void set_autopaint_preview(const Zantiq::Orvella::Utility::ImageBuffer&) {}
    // A new thumbnail (owned by the caller) of at most `size` pixels of a
    // canvas, taken afresh from its thumbnail cache; null when none.
    virtual Zantiq::Orvella::Utility::ImageBuffer* thumbnail(canvas*, int /*size*/) {
        return nullptr;
    }
    // Scales a document in place.
    virtual void resize_image(canvas*, float /*scale*/, bool) {}
    // Fills the whole document with a plain colour as the fill command does
    // (recording undo); the default fills the canvas pixels.
    virtual void fill_document(canvas*, uint32_t colour);
    // The next untitled document name, the file type and the Windows menu.
    virtual TKvoStringUTF8 get_untitled_name() { return TKvoStringUTF8("Untitled"); }
    virtual void set_file_type(canvas*, int /*type*/) {}
    virtual void redo_windows_menu() {}
    // Redraws every document view.
    virtual void inval_all_buffers() {}
};

// The document windows, dialogs and preferences the clone reference document
// works through.
class ICloneReferenceWindows {
public:
    virtual ~ICloneReferenceWindows() = default;
    // A new document without a window; the default makes a plain one.
    virtual canvas* new_canvas(short width, short height, float resolution, uint32_t paper,
                               const TKvoStringUTF8& name);
    // Opens a document's window at "left top right bottom"; false when not made.
    virtual bool make_edit_window(canvas*, const std::string& /*placement*/, bool) { return false; }
    virtual int window_top_structure_height() { return 0; }
    // The window's bounds in its own coordinates; false without a window.
    virtual bool window_bounds(canvas*, int& /*left*/, int& /*top*/, int& /*width*/,
                               int& /*height*/) {
        return false;
    }
    virtual void resize_window(canvas*) {}
    virtual void set_view_transform(canvas*) {}
    // Closes the document's window without asking.
    virtual void close_file(canvas*) {}
    virtual void make_buffer_active(canvas*) {}
    // The content folder's full path, ending in a separator.
    virtual TKvoStringUTF8 content_folder() { return TKvoStringUTF8(); }
    virtual void set_single_document_view(bool) {}
    // The preference not to warn before a reference is edited.
    virtual bool do_not_warn() { return false; }
    // Embeds a document as a new clone source of `into` (null: the active
    // document); the default embeds it as it is.
    virtual void CloneUsingCanvas(canvas* source, canvas* into);
    // The commit dialog with its question and hint: 0 keep as another clone
    // source, 1 replace the current one, 2 discard; -1 cancelled or no dialog.
    virtual int commit_dialog(const std::wstring& /*question*/, const std::wstring& /*hint*/) {
        return -1;
    }
};
