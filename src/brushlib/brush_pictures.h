// The brush selector's pictures on disk: a captured dab picture (grey levels)
// and a category icon (30 by 30 pixels) written as JPEG files and read back,
// a variant's dab preview (".nib") found in the right tree, and a category's
// default icon. A picture that replaces another is written whole beside it
// and renamed over it, so a failed write keeps the old one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::BrushLib {

// The side of a category icon.
inline constexpr int kCategoryIconSide = 30;

// Writes width x height grey bytes as a JPEG at path (user tree only); 0 on
// success, 1 when the picture cannot be encoded or written.
int save_JPEG_pen_picture_from_memory(int16_t height, int16_t width, const uint8_t* grey,
                                      const std::wstring& path);
// Writes width x height pixels (a mask byte and 24-bit RGB each) as a JPEG.
int save_JPEG_icon_from_memory(int16_t height, int16_t width, const uint32_t* pixels,
                               const std::wstring& path);
// Reads a JPEG into grey bytes (its red channel); 0 on success, 1 when it
// is missing, not a JPEG or larger than 16-bit sides.
int open_JPEG_pen_picture_to_memory(int16_t& height, int16_t& width, std::vector<uint8_t>& grey,
                                    const std::wstring& path);
// Writes the icon of a category of the current library: the selected area
// of the front document resampled to 30 x 30 (asking before it replaces an
// icon), or, without a selection or with useDefault, a copy of the default
// icon (without asking); then makes the user's category folder. False when
// the name is unsafe, the replacement was declined (no folder is made then)
// or nothing could be written.
bool save_brush_style(const std::wstring& category, const std::wstring& defaultIconPath, bool useDefault);
// The same with the program's default category icon.
bool save_brush_style(const std::wstring& category);
// The program's default category icon ("Brush Controls" images); empty when
// there is none.
std::wstring DefaultCategoryIconPath();
// The encoded dab preview of a variant: the user's ".nib", else the
// application's when the variant is the application's. Empty when none.
std::string GetBrushPreview(const std::wstring& library, const std::wstring& category,
                            const std::wstring& variant);
// Writes the variant's dab preview and stroke preview of the current brush
// (the brush control panels draw them); true when both were written.
bool SaveBrushStrokeAndNibPreviews(const std::wstring& library, const std::wstring& category,
                                   const std::wstring& variant);
// Redraws the selector's preview of the current brush after a change of a
// setting that alters the dab or the stroke.
void UpdateCurrentBrushVariantPreview(bool force);
// True while a preview stroke is being drawn.
bool IsDoingStrokePreview();

} // namespace Zantiq::Orvella::BrushLib
