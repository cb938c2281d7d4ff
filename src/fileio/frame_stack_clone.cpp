// A movie clone source that follows the frames of the movie being painted.
#include "fileio/frame_stack_clone.h"

#include "fileio/frame_stack_access.h"
#include "picture/canvas.h"
#include "resources/alerts.h"

namespace Zantiq::Orvella::FileIO {

namespace {
// "The clone source movie has no frame for this one."
constexpr short kCloneMovieNoFrameAlert = 265;
} // namespace

// The one state, shared by the functions below and kept for the life of the program. The order
// matters: arm_movie_clone when the source is chosen, take_clone_movie_offset before the painted
// movie moves, follow_clone_movie after it.
MovieCloneState& movie_clone() {
    static MovieCloneState state;
    return state;
}

// A null source counts as frame 0. The offset of 0 is only a placeholder until the first frame
// move replaces it.
void arm_movie_clone(const multiframe_file* source) {
    MovieCloneState& s = movie_clone();
    s.clone_movie = true;
    s.clone_movie_offset = 0;
    s.awaiting_movie_offset = true;
    s.clone_source_cur_frame = source != nullptr ? int16_t(source->current_frame) : int16_t(0);
}

multiframe_file* clone_movie_source(const multiframe_file* painted) {
    if (!movie_clone().clone_movie || painted == nullptr || Picture::clone_source == nullptr) return nullptr;
    if (Picture::clone_source == Picture::canvas::GetCanvasMainBuffer()) return nullptr;
    auto* document = dynamic_cast<Picture::canvas*>(Picture::clone_source);
    if (document == nullptr || document->frame_stack == nullptr || document->frame_stack == painted) return nullptr;
    return document->frame_stack;
}

// With the source chosen at frame 7 and the painted movie at frame 4 the offset is 3, and a move
// to frame 5 then asks the source for frame 8. Clearing the flag keeps the distance fixed for
// later moves.
void take_clone_movie_offset(const multiframe_file* painted) {
    MovieCloneState& s = movie_clone();
    if (clone_movie_source(painted) == nullptr || !s.awaiting_movie_offset) return;
    s.clone_movie_offset = int16_t(s.clone_source_cur_frame - painted->current_frame);
    s.awaiting_movie_offset = false;
}

bool follow_clone_movie(const multiframe_file* painted, FollowRule rule) {
    multiframe_file* source = clone_movie_source(painted);
    if (source == nullptr) return true;
    const int offset = movie_clone().clone_movie_offset;
    const int wanted = painted->current_frame + offset;
    if (wanted < 0 || wanted >= source->header.frame_count) return false;
    if (rule == FollowRule::Backward && source->current_frame + offset <= 0) return false;
    return goto_frame(source, wanted, false);
}

// An ordinary clone source brings no alert, because follow_clone_movie returns true when it finds
// no source stack.
void follow_clone_movie_or_tell(const multiframe_file* painted, FollowRule rule) {
    if (!follow_clone_movie(painted, rule)) (void)stop_alert(kCloneMovieNoFrameAlert);
}

} // namespace Zantiq::Orvella::FileIO
