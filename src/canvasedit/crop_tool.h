// The crop tool's work: each document's crop rectangle, the ratio settings,
// the press, drag and release that draw, resize and move the rectangle, its
// animated marquee, the numbers the crop property bar shows, and cropping
// the document to the rectangle or discarding it.
#pragma once

#include <cstdint>

#include "databinding/data_source.h"
#include "document/doc_event.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Document {
class EditArea;
}

namespace Zantiq::Orvella::CanvasEdit {

using Document::DocEvent;
using Document::EditArea;

// Program-wide crop settings: the two ratio terms, their quotient (width
// over height) and whether a drag keeps it.
struct CropSettings {
    double crop_ratio_width = 1.0;
    double crop_ratio_height = 1.0;
    double crop_aspect_ratio = 1.0;
    bool use_crop_aspect_ratio = false;
};
CropSettings& crop_settings();

// Update categories of the crop property bar.
enum CropCategory : short {
    kCropAspectRatioCategory = 125,
    kCropRatioHeightCategory = 126,
    kCropRatioWidthCategory = 127,
    kCropRectBottomCategory = 128,
    kCropRectHeightCategory = 129,
    kCropRectLeftCategory = 130,
    kCropRectRightCategory = 131,
    kCropRectTopCategory = 132,
    kCropRectWidthCategory = 133,
};
// Palette commands the crop bar sends.
enum CropCommand : short {
    kSetCropRatioWidth = 356,
    kSetCropRatioHeight = 357,
    kToggleCropAspectRatio = 523,
    kResetCrop = 689,
};

inline constexpr short kFrameStackCropAlert = 586;
inline constexpr float kCropHandleTolerance = 16.0f;

// A document's record: replaced by a zeroed one, freed, or made when missing
// (null when it cannot be made). Null documents are ignored.
void create_crop_info(Picture::canvas* c);
void destroy_crop_info(Picture::canvas* c);
Picture::crop_info* assure_crop_info(Picture::canvas* c);

// Pushes the ratio settings, the current document's rectangle and the
// "crop-tool-rectangle-active" switch.
void update_crop_info();
void toggle_crop_aspect_ratio(bool on);
// 16.16 values; the ratio is width over height, 1 while the height is 0.
void set_crop_ratio_width(int32_t fixed);
void set_crop_ratio_height(int32_t fixed);
// Back to 1 : 1 with the lock off; the rectangle is kept.
void reset_crop_settings();

// The marquee: hidden (the rectangle stays), or one animation step at most
// every 4 ticks.
void remove_crop_rect(EditArea* area);
void animate_crop(EditArea* area);
// The marching ants' phase, 0 to 7, one step a marquee animation step.
int16_t crop_marquee_phase();
// Crops the document to the rectangle in one undo step, or discards the
// rectangle; a frame stack refuses both with alert 586. crop answers
// whether the document changed.
bool crop(EditArea* area);
void crop_tool_cancel(EditArea* area);

// The press (1: handled completely, 0: a drag starts), the drag steps and
// the release of the crop tool.
short crop_tool_mouse_down(const DocEvent& event, float tolerance);
short crop_tool_mouse_move(const DocEvent& event);
short crop_tool_mouse_up(const DocEvent& event);

// True exactly when the current document has a non-empty crop rectangle.
DataBinding::DataSource<bool>& crop_tool_enabled();

} // namespace Zantiq::Orvella::CanvasEdit
