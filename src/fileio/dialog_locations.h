// The remembered folder of every kind of file dialog, kept apart per kind
// and across runs in the data-source serializer under
// "Orvella/FileIO/IOLocations/<key>". A new location starts in the user's
// Documents or Pictures folder.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "resources/file_dialogs.h"

namespace Zantiq::Orvella::FileIO {

// Kinds of file dialog with a remembered folder.
enum class DialogLocation {
    SketchbookSaveAs, SketchbookOpen, FileSaveAs, FileOpen, Movies, ImageHose, Friskets, Sessions,
    Weavings, Gradations, Lightings, BrushLibrary, ColorMixerPad, CustomPalettes, BrushLooks, Nozzles,
    ImagePortfolio, Papers, Patterns, KeySets, WorkspaceArchives, Orvella, Libraries, ColorMixerColors,
    ImageSlicer, LibraryItemCustomIcon, CustomPaletteIcons, FlowMaps, CloneSources, ReferenceImages,
    ColorSets, Count
};

// The user's Documents (false) or Pictures (true) folder; the shell
// registers its own lookup, the default takes $HOME/Documents and
// $HOME/Pictures.
using DefaultFolderFinder = std::function<std::string(bool pictures)>;
void RegisterDefaultFolderFinder(DefaultFolderFinder finder);
// The folder of the content domain colour sets live in (the fixed location).
void RegisterSupportFolder(std::function<std::string()> finder);

// One remembered folder.
class FileDialogLocation : public Zantiq::Orvella::Resources::IFileDialogLocations {
public:
    enum class Start { Documents, Pictures, SupportFolder };
    FileDialogLocation(const std::string& key, const std::string& guid, Start start);

    std::wstring get() override;
    void set(const std::wstring& folder) override;
    std::string dataSource() override { return mName; }

private:
    std::string mName;
    bool mFixed;
};

// The location of a kind of dialog: made on first use, the same object on
// every later call.
Zantiq::Orvella::Resources::IFileDialogLocations* FileLocation(DialogLocation kind);

} // namespace Zantiq::Orvella::FileIO
