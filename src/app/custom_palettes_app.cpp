// The custom palettes in the program: what the organiser and the quit ask of
// them, and the Window menu's command that shows or hides one.
#include "app/custom_palettes_app.h"
#include "app/shell_parts.h"

#include "app/icon_capture.h"

#include "app/docking_offsets.h"
#include "app/missing_services.h"
#include "app/paper_binding.h"
#include "commands/command_table.h"
#include "commands/menu_gantry.h"
#include "fileio/dialog_locations.h"
#include "fileio/file_types.h"
#include "utility/file_type_table.h"
#include "picture/canvas.h"
#include "platform/classic/apple_events.h"
#include "resample/resample_callbacks.h"
#include "resources/file_dialogs.h"
#include "selection/selection_state.h"
#include "tools/selection_tools.h"
#include "tools/tool_selector.h"
#include "workspace/custom_palette_set.h"
#include "workspace/custom_palettes.h"
#include "workspace/menu_datasource.h"
#include "workspace/palette_export.h"
#include "workspace/palette_import.h"
#include "workspace/palette_item_commands.h"

namespace Zantiq::Orvella::App {

namespace {

using Workspace::CustomPalettes;

class ProgramCustomPalettes final : public Workspace::ICustomPaletteSet {
public:
    size_t count() override { return CustomPalettes::instance().palettes().size(); }
    std::wstring title(size_t index) override {
        const auto& all = CustomPalettes::instance().palettes();
        return index < all.size() ? all[index]->title : std::wstring();
    }
    bool setTitle(size_t index, const std::wstring& title) override {
        const auto& all = CustomPalettes::instance().palettes();
        if (index >= all.size()) return false;
        all[index]->title = title;
        Workspace::CustomPaletteScreen::get().palettesChanged();
        return true;
    }
    bool remove(size_t index) override {
        const auto& all = CustomPalettes::instance().palettes();
        if (index >= all.size()) return false;
        CustomPalettes::instance().DeleteCustomPalette(all[index].get());
        return true;
    }
    void importPalettes(size_t existing) override { Workspace::CustomPalImport(int(existing)).import(); }
    void exportPalette(size_t index, bool package) override {
        Workspace::CustomPalExport exporter{int(count())};
        if (package) exporter.exportBox(int(index));
        else exporter.exportPal(int(index));
    }
    void rebuildMenu() override { CustomPalettes::RebuildCustomPalettesMenu(); }
};

// The quit (and a workspace switch) writes the palettes to their file.
class PaletteStateSaver final : public IUserStateSaver {
public:
    void saveUserState() override { CustomPalettes::SaveCustomPalettes(); }
};

// The document and the file dialog, for the buttons' icons.
class ProgramPaletteItemServices final : public Workspace::IPaletteItemServices {
public:
    bool canCaptureIcon() override {
        const Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
        return document != nullptr && Selection::is_selection(document) &&
               Tools::g_Tool().number() != Tools::kRectSelectionToolNumber;
    }
    bool captureIcon(Platform::ImageBuffer& icon, int size) override {
        const Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
        if (document == nullptr || !Selection::is_selection(document) || size <= 0) return false;
        // The palettes' buttons keep the area's transparency.
        return CaptureIcon(&icon, (unsigned long)size, true);
    }
    std::wstring askIconFile(const std::wstring& title) override {
        Resources::IFileDialogLocations* location = FileIO::FileLocation(FileIO::DialogLocation::CustomPaletteIcons);
        if (location == nullptr) return {};
        const unsigned int types[] = {Utility::FileTypeCodeOf(FileIO::kJpegFileType),
                                      Utility::FileTypeCodeOf(FileIO::kPngFileType), FourCC("????")};
        unsigned int type = types[1];
        TKvoStringUTF8 path;
        if (!POpenFileDialogEx(path, type, TKvoStringUTF8(title), 3, types, *location)) return {};
        return std::wstring(path);
    }
};

// A palette's Window menu entry: the palettes are shown first when they are
// all hidden; then the entry's palette is shown or hidden and document
// windows keep clear of the palettes docked now.
void CMDToggleCustomPalette(const CMDParams& params) {
    if (params.itemIndex <= 0) return;
    Commands::IMenuGantry& gantry = Commands::MenuGantry::get();
    if (gantry.ApplicationUIState() == 0) gantry.SetApplicationUIShown(true);
    MenuHandleDatasource::onCommand("Custom-Palettes-List-Datasource", params.itemIndex);
    adjust_docking_windows(true);
}

bool CMDToggleCustomPaletteUpdate(CMDUpdateParams&) {
    CustomPalettes::UpdateCustomPalettesMenu();
    return true;
}

// What the custom palettes register, kept by the shell's parts.
struct CustomPaletteParts {
    ProgramCustomPalettes palettes;
    PaletteStateSaver saver;
    ProgramPaletteItemServices itemServices;
};

} // namespace

void init_custom_palettes() {
    CustomPaletteParts& parts = TheShellParts().held<CustomPaletteParts>();
    ProgramPaletteItemServices& itemServices = parts.itemServices;
    Workspace::CustomPaletteSet::set(&parts.palettes);
    Registered<IUserStateSaver>::set(&parts.saver);
    (void)attach_command("MenuWindow|ToggleCustomPalette", &CMDToggleCustomPalette, &CMDToggleCustomPaletteUpdate);
    if (!Workspace::PaletteItemServices::isRegistered()) Workspace::PaletteItemServices::set(&itemServices);
    Workspace::AttachCustomPaletteItemCommands();
    CustomPalettes::InitCustomPaletteMenu();
    CustomPalettes::LoadCustomPalettes(std::wstring());
}

} // namespace Zantiq::Orvella::App
