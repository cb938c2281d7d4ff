// Drawing helpers the interface layer shares: two-colour gradients, rounded
// rectangle paths, bitmap contexts of fixed formats, the filter chains that
// give picture icons their glows, tint and disabled look, and conversions of
// AppKit-style images into bitmap images. Every returned object belongs to the
// caller, who releases it.
#pragma once

#include "platform/image/color.h"
#include "platform/linux/lnx_core_image.h"
#include "platform/linux/lnx_quartz.h"
#include "platform/ui/ui_geometry.h"

class NSImage;
class NSBitmapImageRep;

// Device-RGB gradient: first colour at 0, second at 1.
CGGradient* CreateGradient(const Zantiq::Orvella::Platform::Color& first,
                           const Zantiq::Orvella::Platform::Color& second);
// Linear gradient from start to end, not extended beyond either end.
void DrawGradient(CGContext* context, const Zantiq::Orvella::Platform::Color& first,
                  const Zantiq::Orvella::Platform::Color& second, const Zantiq::Orvella::Platform::Point& start,
                  const Zantiq::Orvella::Platform::Point& end);
// Fills area with its part of a vertical gradient laid over extent.
void DrawGradient(CGContext* context, const Zantiq::Orvella::Platform::Color& first,
                  const Zantiq::Orvella::Platform::Color& second, const Zantiq::Orvella::Platform::Rect& area,
                  const Zantiq::Orvella::Platform::Rect& extent);
// Adds a rectangle with corners of the given horizontal and vertical radii.
void addRoundedRectToPath(CGContext* context, CGRect rect, float ovalWidth, float ovalHeight);

// Generic RGB, premultiplied alpha first, zero-filled memory handed out in
// *memory (the caller frees it once done with the context).
CGContext* CreateBitmapContext(int width, int height, unsigned char** memory);
// Device RGB with an ignored fourth byte (red, green, blue, unused) of the
// image's size; size receives height x width x 4 before anything is tried.
CGContext* CreateARGBBitmapContext(CGImage* image, int& size);
// A copy of the image drawn with an overall alpha.
CGImage* CreateWithPremultipliedAlpha(CGImage* image, float alpha);
// The image after each filter in turn; null when a filter gives no image.
CGImage* CreateImageWithFilters(CGImage* image, const CIFilterList& filters);
// Monochrome in the colour, scaled, gamma 0.5, then blurred by the radius.
CGImage* glowImage(CGImage* image, const CIColor& color, float scale, float radius);
CGImage* CreateSelectedGlowEffect(CGImage* image);
CGImage* CreateHoverGlowEffect(CGImage* image);
// Adds red, green and blue (0..1) to every colour.
CGImage* CreateColorizeImage(float red, float green, float blue, CGImage* image);
// Multiplies every alpha by the value.
CGImage* CreateDisabledEffect(CGImage* image, float alpha);
CGImage* NSImageCreateCGImageRef(NSImage* image);
// Null for a null representation.
CGImage* NSBitmapCreateCGImageRef(NSBitmapImageRep* representation);
