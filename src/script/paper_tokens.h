// The script lines of papers and flow maps ("texture", "flowmap" and the
// paper settings) and the recorder of paper changes.
#pragma once

// Attaches the handlers to the vocabulary and registers the recorder with
// the paper items; Detach undoes both.
void AttachPaperScripts();
void DetachPaperScripts();
