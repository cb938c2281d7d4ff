// Placing an image as a reference layer: the image (a picture of its own,
// read from a file) is flattened, becomes the untouched source of a new
// reference layer at the top of the current document, and is recorded as the
// "place" line, whose playback reads the file again from a folder the user
// allowed.
#pragma once

#include <cstdint>
#include <string>

#include "picture/picture.h"
#include "picture/picture_forward.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kPlaceScriptLine{"proc_place", 32, "place", -1, nullptr, -1, 179, 0x0002, 0, -1, false, nullptr};

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::LayerOps {

enum : short { kPlaceToken = kPlaceScriptLine.token };
// A reference's name is cut to this many characters.
constexpr size_t kPlacedNameLimit = 32;

// The transform that maps an image of `width` x `height` pixels onto the
// document rectangle of `size` centred on (centre_x, centre_y).
Picture::ref_trans placement_transform(int width, int height, double centre_x, double centre_y,
                              double size_w, double size_h);
// The size an image first takes on a document: its own, or 90 % of the
// tighter fit when it is larger than the document either way. The scale
// factor in `scale`.
void first_placement_size(int width, int height, int doc_width, int doc_height, double& size_w,
                          double& size_h, double& scale);

// The outline of an image being placed on a document while the File Place
// dialog is open: its centre (document pixels) follows the pointer, a drag
// from the press point sizes it symmetrically about that centre, and the two
// scales (16.16) are those of its size against the image's own.
class PlaceOutline {
public:
    // An image of that size, centred on a document of that size at its first
    // size (its own, or 90 % of the tighter fit).
    PlaceOutline(int imageWidth, int imageHeight, int docWidth, int docHeight);

    // The outline in document pixels.
    Rect documentRect() const;
    // The centre follows the pointer (a document point).
    void moveTo(double x, double y);
    // The size from typed scales (16.16).
    void setScales(int32_t horizontal, int32_t vertical);
    // A press at a window point starts a possible drag.
    void press(int windowX, int windowY);
    // A move with the button down: a move no farther than 10 window pixels
    // from the press is no drag; after the first farther one the outline is
    // (2 distance + 1) window pixels along each axis (with `keepAspect`, the
    // longer axis sets both scales), `docPerWindowPixel` document pixels
    // each. True when the size changed.
    bool dragTo(int windowX, int windowY, bool keepAspect, double docPerWindowPixel);
    // The release: true when no drag happened (a click, which places).
    bool release();
    bool pressed() const { return mPressed; }
    // The transform that maps the image onto the outline.
    Picture::ref_trans transform() const;

    int imageWidth() const { return mImageWidth; }
    int imageHeight() const { return mImageHeight; }
    double centreX() const { return mCentreX; }
    double centreY() const { return mCentreY; }
    double width() const { return mWidth; }
    double height() const { return mHeight; }
    int32_t horizontalScale() const { return mHorizontal; }
    int32_t verticalScale() const { return mVertical; }

private:
    int mImageWidth, mImageHeight;
    double mCentreX = 0, mCentreY = 0, mWidth = 0, mHeight = 0;
    int32_t mHorizontal = 0x10000, mVertical = 0x10000;
    bool mPressed = false, mDragged = false;
    int mPressX = 0, mPressY = 0;
};

// The image at `path` read as the source of a placement (a layer in no
// list, named after the file), its colours in the current document's
// profile as colour management decides (asking only when `interactive`);
// null with the reason when it cannot be read or the place is abandoned.
Picture::layer* read_place_source(const std::string& path, std::string& why, bool interactive = false);
// Tells the person that the file could not be placed and why.
void tell_unplaced(const std::string& path, const std::string& why);

// Places `source` (a layer in no list, its pixels the image; consumed,
// whatever happens) at the top of the main canvas as a new reference layer
// with the transform and the source's name, in one undo step; the new layer,
// or null when it could not be made (said). `record` records the place line
// with `path`.
Picture::layer* do_place(const Picture::ref_trans& t, Picture::layer* source, bool retain, const std::string& path,
                bool record);

void rec_place(const std::string& path, const Picture::ref_trans& t, bool retain);
bool proc_place(short request, session_channel* channel, token_header* header, char** text, bool);

void attach_place_handlers();

} // namespace Zantiq::Orvella::LayerOps
