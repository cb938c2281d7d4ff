// The script lines of papers and flow maps ("texture", "flowmap" and the
// paper settings) and the recorder of paper changes.
#pragma once

struct session_channel;

// Attaches the handlers to the vocabulary and registers the recorder with
// the paper items; Detach undoes both.
void AttachPaperScripts();
void DetachPaperScripts();

// The "texture" and "flowmap" lines of the installed paper and flow map, into
// the channel (broadcast when it is null): the opening state of a recording.
void RecordGrainState(session_channel* channel);
