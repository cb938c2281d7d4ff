// The paper grain between the content libraries and the brush engine: the
// engine is handed the installed paper's grain storage and a source of grain
// snapshots that strokes take, the grain reads see the engine's grain
// offsets and the drawing picture's origin, and the content folders and
// grain libraries open at start-up.
#pragma once

#include "brush/engine/brush_forward.h"
#include "content/content_folders.h"
#include "content/types/paper.h"
#include "picture/picture_forward.h"
#include "platform/image/image_forward.h"

#include <string>
#include <vector>

namespace Zantiq::Orvella::App {

// Points the engine's grain variables at the installed paper grain,
// registers the installed paper as the engine's grain source (strokes take a
// snapshot of it at their start), the grain and paper hosts and the paper
// grain the diffusion of wet watercolour follows.
void BindPaperGrain(Brush::EngineContext& context);

// Sets the content folders from the resources folder and the user's data
// folder, then opens the paper and flow map libraries and installs their
// selected items. Always 0: content that cannot be opened is reported and
// the program starts without it.
int InitializeContentLibraries(bool reset);
// Empties the content libraries' collections before the workspace's
// start-up steps open them (after the data sources' start-up pass, which
// would clear their lists' selections).
void OpenContentLibraries();

// At the end: the libraries' header changes are written, the libraries
// closed and the content folders forgotten.
void CloseContentLibraries();
// Empties the typed content collections, each writing what it holds, and
// leaves the content folders set (a workspace switch).
void CloseTypedContentLibraries();

// The content manager's folder of the domain, ending with "/"; empty before
// the content folders are set (or when they could not be made).
std::wstring ContentFolderPath(Content::ContentDomain domain);

// The grey values (luminance weights 30, 59, 11) of the area a capture
// takes, row by row: the document's selection (its rectangle, or the bounds
// of a pixel selection) within the picture, else the whole picture when
// `wholeWithout`. False with `error` set when there is no such area or its
// pixels cannot be read.
bool ReadCaptureGrey(Picture::canvas* document, bool wholeWithout, std::vector<unsigned char>& grey, int& width, int& height,
                     std::string& error);

// Captures the document's selection (its rectangle, or the bounds of a
// pixel selection, within the picture) as a new paper of the current paper
// library: grey values of the picture's pixels, edges cross-faded. Null with
// `error` set when there is no selection, no library or no grain.
Content::Paper* CapturePaperFromSelection(Picture::canvas* document, const std::wstring& name, float crossfade,
                                          std::string& error);

// The same from the selection, or from the whole picture without one.
Content::Paper* CapturePaperFromDocument(Picture::canvas* document, const std::wstring& name, float crossfade,
                                         std::string& error);

// The current document's selection (else the whole picture) as an image,
// for a library item's captured icon; false without a document.
bool CaptureIconOfPicture(Platform::ImageBuffer& icon);

// Registers the recording host whose opening block of a recording holds the
// installed paper and flow map, so a replay starts on the same grain.
void RegisterGrainRecordingHost();

} // namespace Zantiq::Orvella::App
