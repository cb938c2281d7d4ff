// The document object: the root picture whose pixels are the background and
// whose child list is the layer list, with everything that belongs to the
// document as a whole (window, names and folder, paper, undo queues, view
// and its coordinate transforms, channels, colour document), and the
// process-wide current document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture/canvas_transforms.h"
#include "picture/clone_sources.h"
#include "picture/guide_settings.h"
#include "picture/picture.h"
#include "picture/picture_forward.h"
#include "picture/undo_entry.h"
#include "platform/image/image_forward.h"

namespace Zantiq::Orvella::Picture {

class canvas;
// Colour management is reached through its interfaces (picture/color_engine.h).
class ICMDocument;
class ICMProfile;
class ICMTransform;
} // namespace Zantiq::Orvella::Picture

// Objects a document holds but a neighbour makes and deletes.
class CThumbnails;
class OrvlFileType;
class frisket_backup;
struct autopaint_settings;
struct multiframe_file;
namespace Zantiq::Orvella::Content {
class Paper;
class FlowMap;
} // namespace Zantiq::Orvella::Content
namespace Zantiq::Orvella::Document {
class DocWindow;
class EditArea;
} // namespace Zantiq::Orvella::Document

namespace Zantiq::Orvella::Picture {

// The document's modified flag. Raising it (true) marks the document's
// layer caches and thumbnails out of date and warns once when the document
// is a clone source's reference; lowering it only stores the value.
class CChangesBool {
public:
    explicit CChangesBool(canvas* owner) : mOwner(owner) {}
    CChangesBool& operator=(const bool& value);
    // The same without the clone-reference warning.
    void setSilently(bool value);
    void setChangeStatus(bool value, bool silently);
    operator bool() const { return mValue; }

private:
    canvas* mOwner;
    bool mValue = false;
};

// The rulers of a document window.
struct ruler_record {
    uint8_t shown;
    int16_t unit;
    int32_t origin[2]; // 16.16
    uint8_t flag;
};

// The ruler guides of a document window.
struct guide_record {
    uint8_t flag1;
    uint8_t flag2;
    Zantiq::Orvella::Utility::queue horizontal;
    Zantiq::Orvella::Utility::queue vertical;
};

// The crop tool's rectangle of a document, a plain record made on the tool's
// first use: the rectangle in picture pixels (bottom and right exclusive; all
// zero for none), the same in window coordinates, and whether its marquee is
// on screen.
struct crop_info {
    Rect crop_rect = {0, 0, 0, 0};
    Rect w_crop_rect = {0, 0, 0, 0};
    int16_t shown = 0;
};

class canvas : public picture {
public:
    explicit canvas(bool colour_managed);
    ~canvas() override;

    // The picture's Dispose, then the layers panel is told the list is gone.
    void Dispose() override;
    // False while a current layer is set; else the canvas's own selected flag.
    bool GetFloatingOrSelected() const override;

    static canvas* GetCanvasMainBuffer() { return main_buffer; }
    static canvas** GetPointerToCanvasMainBuffer() { return &main_buffer; }
    static void SetCanvasMainBuffer(canvas* c) { main_buffer = c; }

    Zantiq::Orvella::Document::DocWindow* getWindow() const { return window; }
    Zantiq::Orvella::Document::EditArea* GetEditArea() const;
    void UpdateWindowTitle();
    void Invalidate();
    void Invalidate(const Rect& r);
    void set_selected_cruiser(cruiser* c);
    void SnapToGrid(Point* window_point, int* fixed, int* fixed_copy);
    base_undo_stack_entry* get_latest_undo();

    // ---- undo and redo queues and grouped undo
    // One open grouped undo: the group being collected and its name.
    class CMetaUndo {
    public:
        CMetaUndo(canvas* c, short name_index, short code);
        CMetaUndo(canvas* c, const std::wstring& category, const std::wstring& key, short code);
        // Names the group's members after the group.
        ~CMetaUndo();
        CMetaUndo(const CMetaUndo&) = delete;
        CMetaUndo& operator=(const CMetaUndo&) = delete;

        // Empties the redo queue, makes room in the undo queue, makes the group.
        void start(int code);
        // Puts the group at the front of the undo queue.
        void commitMetaUndoGroup();

        canvas* owner;
        group_undo_stack_entry* group = nullptr;
        std::wstring name_category;
        std::wstring name_key;
        int16_t name_index;
    };

    Zantiq::Orvella::Utility::queue* get_undo_stack();
    Zantiq::Orvella::Utility::queue* get_redo_stack();
    undo_stack_entry* get_latest_commited_undo();
    undo_stack_entry* get_latest_commited_redo();
    undo_stack_entry* get_latest_active_undo();
    undo_stack_entry* get_latest_active_redo();
    undo_stack_entry* get_second_latest_active_undo();
    undo_stack_entry* get_undo_of(undo_stack_entry* entry);
    // Frees the oldest undo entry when the queue is at the limit or beyond.
    void clean_undo_stack();
    void clean_redo_stack();
    void dispose_undo_redo();
    void removeLastRedo();
    void startMetaUndo(short name_index, short code);
    void startMetaUndo(const std::wstring& category, const std::wstring& key, short code);
    // Closes one level; the outermost commits the group or discards it.
    void finalizeMetaUndo(bool commit);
    // Removes the selection, drops every layer, dries wet paint and clears
    // impasto; each records its own undo. Nothing for null.
    static void SilentDeselectAndDropAllAndDryDigitalWet(canvas* c, bool flag);

    void setFileName(const TKvoStringUTF8& name) { file_name = name; }
    TKvoStringUTF8 getPathPOSIX() const { return path_posix; }
    TKvoStringUTF8 getFullPathPOSIX() const { return path_posix + file_name; }
    // Empty for a text shorter than 2 characters, else with a final "/".
    void setPathPOSIX(const TKvoStringUTF8& folder);
    // Splits at the last "/": the folder (by the rule above) and the file name.
    void setFullPathPOSIX(const TKvoStringUTF8& path);
    // "left top right bottom" of the window's content frame; "0,0,0,0" without a window.
    TKvoStringUTF8 getWindowFrameString() const;
    // The four numbers back; the empty rectangle when they can't all be read.
    Rect decodeWindowFrameString(TKvoStringUTF8 text) const;

    // A full copy through the native format, without a window; null when the
    // document can't be written.
    canvas* duplicate();
    void setPaperFrom(const Zantiq::Orvella::Content::Paper& from);
    void setFlowMapFrom(const Zantiq::Orvella::Content::FlowMap& from);

    // The selected layers, depth first; groups are never listed themselves.
    std::vector<cruiser*>& GetSelectedLayers();
    void SelectAllInsideGroup(cruiser_group* group);
    void LookInsideGroup(cruiser_group* group);
    void AddToLayerList(cruiser* c);

    // ---- coordinate conversions (forwarded to `transforms`)
    void _window_point_to_picture_point(Point* in, Point* out) const;
    void _picture_point_to_window_point(Point* in, Point* out) const;
    void _picture_point_to_window_fixed(Point* in, int* out) const;
    void _window_rect_to_picture_rect(const Rect* in, Rect* out) const;
    void _picture_rect_to_window_rect(Rect* in, Rect* out) const;
    void _picture_fixed_to_window_fixed(int* in, int* out) const;
    void _picture_fixed_to_window_point(int* in, Point* out) const;
    void _window_fixed_to_picture_point(int* in, Point* out) const;
    void _window_fixed_to_picture_fixed(int* in, int* out) const;
    void _window_fixed_to_picture_fixed_vector(int* in, int* out) const;
    void _window_point_to_picture_fixed(Point* in, int* out) const;
    void _window_rect_to_picture_rect4(const Rect* in, int* corners) const;
    void _picture_rect_to_window_rect4(Rect* in, int* corners) const;
    // Zoom-only scalings.
    void _picture_to_window_pair(short* a, short* b) const;
    int _one_pixel() const;
    int _at_least_one_pixel() const;
    int _window_scale(int n) const;
    int _picture_scale(int n) const;
    // Picture 16.16 to and from the scrollable raster of window pixels.
    void _picture_fixed_to_raster_long(int* p, long_point* out) const;
    void _picture_fixed_to_raster_fixed24(int* p, int* out) const;
    void _raster_long_to_picture_fixed(long_point* r, int* out) const;
    void _raster_fixed24_to_picture_fixed(int* r, int* out) const;
    void _raster_bounding_longrect(Rect* r, long_rect* out) const;
    void _picture_rect_to_raster_longrect4(Rect* r, int* out) const;
    bool _screen_bounding_rect(Rect* r, Rect* out) const;
    void _screen_bounding_rect_noclip(Rect* r, Rect* out) const;
    // ---- colour, previews and icons
    // Converts every pixel and stored colour from the document's profile to
    // `target` (and takes `target`'s file as its profile); 1 when converted,
    // 0 when no transform could be built and nothing changed.
    int ConvertToProfile(ICMProfile* target, unsigned int cmm, unsigned int intent, bool flatten);
    void OnColorManagementChanged();
    // The window background colour as the document's display shows it.
    unsigned int getBackgroundColor();
    // A preview document in the default RGB profile (owned by the caller), or null.
    canvas* getPreview(int size);
    // The centre of the composited document, at most width x height; null
    // when it can't be made.
    Zantiq::Orvella::Platform::NativePicture* CreateNativePicture(int width, int height);
    // A width x height icon sampled from the selected area; null without a selection.
    Zantiq::Orvella::Platform::NativePicture* makeIconFromSelection(int width, int height);

    // ---- document guides and their stored records
    bool SaveGoldenGridSettings(RIFF_Golden_Grid* record);
    void RestoreGoldenGridSettings(RIFF_Golden_Grid* record);
    bool SaveLayoutGridSettings(RIFF_Layout_Grid* record);
    void RestoreLayoutGridSettings(RIFF_Layout_Grid* record);
    bool SavePerspectiveGridSettings(RIFF_Perspective_Grid_Data* record);
    void RestorePerspectiveGridSettings(RIFF_Perspective_Grid_Data* record);
    bool SaveSymmetryPaintingSettings(RIFF_Symmetry_Data* record);
    void RestoreSymmetryPaintingSettings(RIFF_Symmetry_Data* record);
    // The grids follow a change of canvas size (amounts per side, negative
    // crops), a flip and a rotation; nothing while a grid is disabled.
    void PadGoldenGrid(short top, short left, short bottom, short right);
    void PadLayoutGrid(short top, short left, short bottom, short right);
    void ResizeGoldenGrid(short top, short left, short bottom, short right);
    void ResizeLayoutGrid(short top, short left, short bottom, short right);
    void FlipGoldenGrid(bool horizontal);
    void FlipLayoutGrid(bool horizontal);
    void RotateGoldenGrid(double angle, short old_width, short old_height);
    void RotateLayoutGrid(double angle, short old_width, short old_height);

    // ---- display composition
    // Composes what is visible of `pic` (this canvas, or a clone source shown
    // under its view) into the window rectangle's buffer, through this
    // canvas's zoom, channel views and current layer; ImageDepth builds the
    // matching impasto height buffer. Both fill the buffer first unless
    // keep_buffer; true without drawing when no run buffer can be had, else
    // keep_buffer unchanged.
    bool Image(uint32_t* buffer, Rect& area, CanvasTransforms& view, bool keep_buffer,
               picture* pic, bool high_quality);
    bool ImageDepth(uint32_t* buffer, Rect& area, CanvasTransforms& view, bool keep_buffer,
                    picture* pic, bool high_quality);
    // From now on a window's frames of this canvas sample a kept composite of the layers and
    // its halved levels (display_pyramid.h) where the frame shows nothing else; off, every frame
    // composes the layers themselves.
    void keep_display_levels(bool on);
    display_pyramid* display_levels() const { return shown_levels.get(); }
    // Puts `levels` (null: none) in place of the kept ones and hands those back: a check that
    // composes the view afresh does so with new levels, then gives the window's back.
    std::unique_ptr<display_pyramid> exchange_display_levels(std::unique_ptr<display_pyramid> levels);

    // Sets `transforms` from the view state.
    void update_transforms();
    // The rotation matrix of an angle in 16.16 radians.
    static void rotation_matrix_for(int32_t angle, int32_t* matrix);

    static canvas* main_buffer;

private:
    std::unique_ptr<display_pyramid> shown_levels;

public:
    CChangesBool changes;
    CThumbnails* thumbnails = nullptr;
    bool is_frame_stack = false;
    bool undo_suspended = false;
    Zantiq::Orvella::Utility::queue undo_queue;
    Zantiq::Orvella::Utility::queue redo_queue;
    int16_t undo_in_progress = 0;
    bool selection_visible = false;
    cruiser* selected_cruiser = nullptr;
    int32_t selected_cruiser_type = 0;
    // view state
    int32_t zoom = 0;
    int16_t scroll_scale = 0;
    long_rect raster_rect = {0, 0, 0, 0};
    long_rect visible_raster_rect = {0, 0, 0, 0};
    Rect window_rect = {0, 0, 0, 0};
    Rect edit_rect = {0, 0, 0, 0};
    int32_t margin_v = 0;
    int32_t margin_h = 0;
    int32_t window_centre[2] = {0, 0};
    int32_t picture_centre[2] = {0, 0};
    int32_t window_offset[2] = {0, 0};
    int32_t picture_offset[2] = {0, 0};
    int32_t rotation = 0;
    int32_t rotation_matrix[4] = {0, 0, 0, 0};
    CanvasTransforms transforms;
    bool impasto_enabled = false;
    // The impasto lighting, made by the wet area on first use; owned (deleted
    // with the canvas through its virtual destructor).
    CEmap* impasto = nullptr;
    int16_t doc_header1 = 0;
    int16_t doc_header2 = 0;
    bool doc_flag = false;
    uint32_t paper_color = 0;
    float resolution = 0.0f;
    int16_t units_extra = 0;
    int16_t width_units = 0;
    int16_t height_units = 0;
    int16_t resolution_units = 0;
    bool floating_flag1 = false;
    bool floating_flag2 = false;
    int16_t frame_values[3] = {0, 0, 0};
    multiframe_file* frame_stack = nullptr;
    Zantiq::Orvella::Utility::queue mosaic_tiles;
    Zantiq::Orvella::Utility::queue mosaic_attributes;
    ruler_record* ruler = nullptr;
    guide_record* guides = nullptr;
    int16_t channel_counter = 0;
    // Shapes named on this canvas; raised before each name, never stored.
    int16_t shape_counter = 0;
    int16_t mask_list_top = 0; // the channel list's first row shown
    mask_entry* current_mask = nullptr;
    Zantiq::Orvella::Utility::queue channels;
    Zantiq::Orvella::Utility::queue edges;
    void* marquee_state_ptr = nullptr;
    // The crop rectangle, null until the crop tool first touches the document.
    crop_info* crop = nullptr;
    void* channel_view_ptr = nullptr;
    frisket_backup* selection_backup = nullptr;
    GoldenGridSettings golden_grid;
    bool golden_grid_enabled = false;
    LayoutGridSettings layout_grid;
    bool layout_grid_enabled = false;
    PerspectiveGuidesData perspective_guides;
    CSymmetryData symmetry;
    autopaint_settings* autopaint = nullptr;
    bool autopaint_new = false;
    Zantiq::Orvella::Document::DocWindow* window = nullptr;
    OrvlFileType* file_type = nullptr;
    CloneSourcePrefs clone_prefs;
    CloneSourceList clone_images;
    picture* clone_picture = nullptr;
    bool clone_update_pending = false;
    bool clone_reference_warned = false;
    canvas* clone_reference = nullptr;
    canvas* clone_reference_owner = nullptr;
    TKvoStringUTF8 source_name;
    TKvoStringUTF8 file_name;
    TKvoStringUTF8 untitled_name;
    TKvoStringUTF8 path_posix;
    Zantiq::Orvella::Content::Paper* paper = nullptr;
    std::wstring paper_id;
    std::wstring flow_map_id;
    ICMDocument* cm_document = nullptr;
    std::vector<cruiser*> selected_layers;
    Zantiq::Orvella::Utility::queue* current_undo_list;
    Zantiq::Orvella::Utility::queue* current_redo_list;
    CMetaUndo* meta_undo = nullptr;
    int16_t meta_undo_depth = 0;

    // The highest number the document's layer names hold for each numbered
    // name template (the text before and after its number), kept as layers
    // are named so that naming one is no walk of every name; made by one
    // walk when a template is first asked for (Layers::next_numbered_name).
    struct numbered_name {
        std::string before, after;
        long long highest = 0;
    };
    std::vector<numbered_name> numbered_names;
    // The names read by those walks, for tests that count the work.
    uint64_t names_walked = 0;
};

// The canvas being drawn into; cleared when that canvas is destroyed.
extern canvas* main_drawing_buffer;

// The transform the per-item conversion uses while a document converts.
extern ICMTransform* g_pTransform;
// The layer-walk callback of a conversion: converts one item with
// g_pTransform; always 1 (go on).
short convertColorUsingTransform(cruiser_group* parent, cruiser* item, short, short, int*);
void convertPath(shape* s, ICMTransform* transform);
void convertText(text_cruiser* t, ICMTransform* transform);
void convertPicture(picture* p, ICMTransform* transform);
// The current document's colour-plane database, or null.
Zantiq::Orvella::RIP::IPictureDatabase* qt_get_main_pd();
// Attaches a frame stack to the current document.
void qt_set_frame_stack(multiframe_file* file);

} // namespace Zantiq::Orvella::Picture
