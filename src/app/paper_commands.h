// The paper panel's commands of its own: make a paper in a dialog with a live
// preview, capture one from the document, make a named paper library, open a
// library folder, add a paper store file, merge every store file of a folder,
// and invert the selected paper's grain; and the notices and file choices
// the paper and nozzle commands share.
#pragma once

#include "app/framework_dialogs.h"
#include "picture/picture_forward.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zantiq::Orvella::App {

// Attaches the paper commands to their menu items.
void AttachPaperCommands();

// A file (or, with `pickFolder`, a folder) chosen in the open dialog titled
// by the string-table key, of the given types (the first is the default),
// starting in the dialog location's folder and remembering the chosen one
// unless `remember` is false; false when cancelled. `folder` ends with "/".
struct ChosenFile {
    std::wstring folder;
    std::wstring name;
};
bool ChooseToOpen(const std::string& titleKey, int location, bool pickFolder, const std::vector<uint32_t>& types,
                  ChosenFile& chosen, bool remember = true);

// Whether a name can name one folder or file in a library folder: not
// empty, not "." or "..", without "/".
bool UsableFileName(const std::wstring& name);

// Whether a capture from the document would read a layer rather than the
// canvas: a floating selection is dropped first and the effect rectangle
// set, whose answer a capture does not need.
bool CaptureTargetsALayer(Picture::canvas* document);

} // namespace Zantiq::Orvella::App
