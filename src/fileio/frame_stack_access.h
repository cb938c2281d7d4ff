// A frame stack attached to its document: the current frame in the canvas,
// up to four earlier frames in sheets (dimmed for onion skinning) with a
// thumbnail for each frame shown, moving between frames, and adding,
// deleting and inserting frames inside the file.
#pragma once

#include "fileio/frame_stack_file.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"

#include <string>
#include <vector>

namespace Zantiq::Orvella::FileIO {

// What a frame switch asks of the areas above: the canvas's path
// selections, its redraw, title and the menus, and telling the person of a
// frame that could not be read or written. Headless: the undo and redo
// history goes, the canvas is redrawn and a failure is a stop alert.
class IFrameStackHost {
public:
    virtual ~IFrameStackHost() = default;
    // After the canvas shows another frame.
    virtual void frame_switched(Picture::canvas* c);
    virtual void menu_update() {}
    // A frame or sheet that could not be read, written or filled.
    virtual void tell(const std::string& message);
};
using FrameStackHost = Registered<IFrameStackHost>;

// The frame stack of the document in front, or null.
multiframe_file* frame_chan();
// Every open frame stack, in the order opened.
const std::vector<multiframe_file*>& movies();
// A main canvas with a frame stack that is the active one.
bool doing_frame_stack();

// The data source "multiframe-onionskin-visible": earlier frames dimmed.
bool is_movie_onion_skinning_enabled();
void toggle_movie_onion_skinning();

// Attaches an open file to the canvas: the sheets of the earlier slots, the
// canvas as the current slot, its first frame; the file joins movies().
// False, told, when the first frame could not be read (the file is attached).
bool attach_frame_stack(multiframe_file* file, Picture::canvas* c, bool clear_new_frames);
// Saves the current frame, then lets the file go: sheets, thumbnails,
// stream; the canvas no longer has a frame stack. Nothing for a canvas
// without one.
bool end_frame_access(Picture::canvas* c);

// Makes `frame` current (the caller saved the frame it leaves): the canvas
// shows it (a new frame after the last keeps the canvas, or with `clear`
// and clear_new_frames takes the paper colour), each earlier slot shows its
// frame or pro-rated white, dimmed when onion skinning is on. False when a
// frame or sheet could not be read or filled; each such is told.
bool establish_frame(multiframe_file* file, int frame, bool clear);
// Saves the current frame, then establishes `frame` and resets the canvas;
// false when nothing moved or `frame` was not wholly shown.
bool goto_frame(multiframe_file* file, int frame, bool clear);

bool frame_page_up(bool clear);
bool frame_page_down();
bool frame_goto_start();
bool frame_goto_end();
// One step of a movie playing: the next stored frame, after the last the
// first again. False, moving nothing, with fewer than two stored frames.
bool frame_play_step();
// Reloads the current frame's stored pixels into the canvas; a frame that
// cannot be read is told.
void revert_frame();
void update_frames_for_tracing_paper();

// Adds `count` blank frames at `first` (0 .. frame_count), deletes `count`
// frames from `first` (at least one frame stays), inserts every frame of
// the frame stack at `path` at `position`. Each writes the new stack to a
// file beside the old one and puts it in the old one's place only when it
// is complete: on any failure the file keeps what it held and the reason is
// in `problem`.
bool add_blank_frames(int count, int first, std::string& problem);
bool delete_frames(int first, int count, std::string& problem);
bool insert_movie(const std::string& path, int position, std::string& problem);

// The ways Add Frames places its frames: before or after the target frame
// (1-based), at the start, at the end; the 0-based first new frame.
int add_frames_first(int location, int target, int frame_count);

} // namespace Zantiq::Orvella::FileIO
