// A movie as the clone source: the source stack follows the frames of the
// movie being painted, a fixed number of frames apart, taken at the first
// frame move after the source was chosen.
#pragma once

#include <cstdint>

struct multiframe_file;

namespace Zantiq::Orvella::FileIO {

// The cloning state of a movie clone source. Choosing an ordinary clone
// source clears `clone_movie`.
struct MovieCloneState {
    bool clone_movie = false;            // the clone source is a movie that follows
    bool awaiting_movie_offset = false;  // the offset is taken at the next frame move
    int16_t clone_source_cur_frame = 0;  // the source's frame when it was chosen
    int16_t clone_movie_offset = 0;      // source frame minus the painted movie's frame
};
MovieCloneState& movie_clone();

// Arms the follow for the movie `source` shows (its current frame).
void arm_movie_clone(const multiframe_file* source);

// The source stack that follows `painted`, or null: a movie clone source
// that is another document than the one in front and has a frame stack.
multiframe_file* clone_movie_source(const multiframe_file* painted);

// Part one of a frame move of `painted`: the offset is taken against its
// frame before the move when it is still to be taken.
void take_clone_movie_offset(const multiframe_file* painted);

enum class FollowRule { Forward, Backward };
// Part two, after the move: the source shows the painted frame plus the
// offset. False when the source has no such frame (or, moving backward,
// would go to or before its first frame): it stays where it is. True also
// when there is nothing to follow.
bool follow_clone_movie(const multiframe_file* painted, FollowRule rule);
// Part two with the refusal told (the alert of a clone source without the
// frame); the painted movie's move stands either way.
void follow_clone_movie_or_tell(const multiframe_file* painted, FollowRule rule);

} // namespace Zantiq::Orvella::FileIO
