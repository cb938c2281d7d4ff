// Create Drop Shadow: a blurred black copy of a layer's transparency, moved by
// an offset, placed under the layer in a new group that holds the two (or
// merged with it into one image layer), as one undo step and one token.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "picture/picture.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"
#include "rip/rip_forward.h"
#include "script/builtin_vocabulary.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kCreateDropShadowScriptLine{"proc_create_drop_shadow", 32, "create_drop_shadow", -1, nullptr, -1, 130, 0x0006, 0, -1, false, nullptr};

namespace Zantiq::Orvella::LayerOps {

inline constexpr short kDropShadowToken = kCreateDropShadowScriptLine.token;
inline constexpr const wchar_t* kDropShadowLayout = L"EffectsManager/FX DropShadow Dialog";
inline constexpr const char* kDropShadowItem = "MenuObjects|Create_Drop_Shadow";

// The settings the dialog, the command, the token and the blur share.
struct DropShadowSettings {
    int16_t x_offset = 5;      // pixels, positive to the right
    int16_t y_offset = 7;      // pixels, positive downwards
    uint16_t opacity = 40960;  // of the shadow layer, 0 to 65535
    float radius = 10.0f;      // the kernel's long semi-axis, pixels
    float angle = 2.0f;        // direction of the long axis, radians
    float thinness = 0.45f;    // the short semi-axis is radius * thinness
    bool collapse = false;     // merge layer and shadow into one image layer

    // The process's settings, made on first use.
    static DropShadowSettings& current();
};

// The largest radius the dialog and the script line give.
inline constexpr float kMostShadowRadius = 1000.0f;

// One row of the blur kernel: its offset from the centre row (down
// positive), its first column and its number of cells.
struct ShadowKernelRow {
    int offset = 0;
    int first = 0;
    int count = 0;
};

// The elliptical kernel: the cells (x, y) whose column [x, x + 1) the chord
// of (x c - y s)^2 + ((x s + y c) / t)^2 <= r^2 at height y touches, c and s
// the cosine and sine of the angle; rows top first, consecutive.
struct ShadowKernel {
    std::vector<ShadowKernelRow> rows;
    int cells = 0;
    Rect bounds{0, 0, 0, 0};  // top, left, bottom, right (one past the last row and column)
};

// Builds the kernel of radius r (0 to kMostShadowRadius), angle a and
// thinness t (above 0, at most 1). False, `out` empty, for a value outside
// those ranges, not finite, or a degenerate ellipse.
bool build_shadow_kernel(float r, float a, float t, ShadowKernel& out);

// Where the blur reads and writes the rows of a plane of pixel words.
class ShadowPlane {
public:
    virtual ~ShadowPlane() = default;
    virtual int height() const = 0;
    virtual int width() const = 0;
    // Rows and runs lie inside the plane.
    virtual bool get(int row, int column, int count, uint32_t* dst) = 0;
    virtual bool put(int row, int column, int count, const uint32_t* src) = 0;
};

// A picture's pixel database as a plane.
class DatabasePlane : public ShadowPlane {
public:
    explicit DatabasePlane(Picture::picture* p) : mPicture(p) {}
    int height() const override { return mPicture->height; }
    int width() const override { return mPicture->width; }
    bool get(int row, int column, int count, uint32_t* dst) override;
    bool put(int row, int column, int count, const uint32_t* src) override;

private:
    Picture::picture* mPicture;
};

// How the blur's progress is shown: told each finished row's fraction of
// 65536, answering true when the user stopped the blur.
struct ShadowProgress {
    std::function<void()> start;
    std::function<bool(int fraction)> row_done;
    std::function<void()> done;
};

// Blurs the transparency (top byte) of the rectangle of the plane in place
// through the kernel: each new top byte is the rounded mean over the kernel's
// cells, rows outside the plane read as its nearest row and columns outside
// as transparent black; the colour bytes stay. The ring of source rows holds
// as many rows as the kernel has. False when memory could not be had (after
// alert 11), a row could not be read or written, or the user stopped it.
bool blur_shadow_plane(ShadowPlane& plane, const Rect& rect, const ShadowKernel& kernel,
                       const ShadowProgress& progress = {});

// What the shadow needs of areas above the layer operations. The defaults
// are the headless program's: no dialog to run and nothing to ask.
class IDropShadowHost {
public:
    virtual ~IDropShadowHost() = default;
    // Runs the dialog layout modally: 1 when it ended with OK.
    virtual int run_dialog(const std::wstring& /*layout*/) { return 0; }
    // Asks before the current layer, which is not plain pixels, is turned
    // into an image layer; false to stop. Without a window to ask in, a
    // played line goes on.
    virtual bool confirm_commit(Picture::cruiser* /*item*/) { return true; }
    // Asks once before the layers of a group that are not plain pixels are
    // committed; false to stop.
    virtual bool confirm_group_commit(Picture::cruiser* /*group*/) { return true; }
};
using DropShadowHost = Registered<IDropShadowHost>;

// Makes shadows on the main canvas with the given settings. `merge` turns the
// finished group into one image layer (the layers model's collapse when it
// is empty).
class DropShadowMaker {
public:
    using Merge = std::function<Picture::layer*(Picture::cruiser_group*)>;
    DropShadowMaker(Picture::canvas* c, const DropShadowSettings& settings, Merge merge = {});

    // Opens one undo entry and gives the item its shadow: every image layer
    // inside a group, an image layer itself, any other layer (a group's
    // members unasked) once committed to image layers in the same entry.
    // True when a shadow was made; the caller records the token.
    bool run(Picture::cruiser* item);
    // The shadow of one image layer in the open undo entry; false (the
    // document as it was) when it could not be made.
    bool shadow_of_layer(Picture::layer* l);

private:
    bool each_member(Picture::cruiser_group* group);
    bool member(Picture::cruiser* item);
    // Commits a layer that is not plain pixels in the open undo entry; the
    // image layers that then stand in its place, bottom first, or none when
    // it could not be committed.
    std::vector<Picture::layer*> commit_in_place(Picture::cruiser* item);
    bool shadow_of_each(const std::vector<Picture::layer*>& layers);
    Picture::layer* make_shadow(Picture::layer* l, const ShadowKernel& k);
    bool collapse_into_one(Picture::layer* l, Picture::cruiser_group* group, Utility::queue* before);
    void drop_records_after(Utility::queue* before);

    Picture::canvas* mCanvas;
    DropShadowSettings mSettings;
    Merge mMerge;
};

// The command: wet watercolour is dried first, then OK in the dialog runs
// the shadow on the current layer and records the token. True when a shadow
// was made.
bool do_create_drop_shadow();
// The shadow of the current layer with the present settings and its token;
// what the dialog's OK and the script's playback run.
bool create_drop_shadow_now();
// Writes the token of the settings into every running recording.
void rec_create_drop_shadow(const DropShadowSettings& s);
// The "create_drop_shadow" line's handler.
void attach_drop_shadow_script();

} // namespace Zantiq::Orvella::LayerOps
