// The custom palettes in the program: what the organiser and the quit ask of
// them, and the Window menu's command that shows or hides one.
#include "app/custom_palettes_app.h"

#include "app/missing_services.h"
#include "commands/command_table.h"
#include "workspace/custom_palette_set.h"
#include "workspace/custom_palettes.h"
#include "workspace/menu_datasource.h"
#include "workspace/palette_export.h"
#include "workspace/palette_import.h"

namespace Zantiq::Orvella::App {

namespace {

using UI::Palettes::CustomPalettes;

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
        UI::Palettes::CustomPaletteScreen::get().palettesChanged();
        return true;
    }
    bool remove(size_t index) override {
        const auto& all = CustomPalettes::instance().palettes();
        if (index >= all.size()) return false;
        CustomPalettes::instance().DeleteCustomPalette(all[index].get());
        return true;
    }
    void importPalettes(size_t existing) override { UI::Palettes::CustomPalImport(int(existing)).import(); }
    void exportPalette(size_t index, bool package) override {
        UI::Palettes::CustomPalExport exporter{int(count())};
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

void CMDToggleCustomPalette(const CMDParams& params) {
    MenuHandleDatasource::onCommand("Custom-Palettes-List-Datasource", params.itemIndex);
}

bool CMDToggleCustomPaletteUpdate(CMDUpdateParams&) {
    CustomPalettes::UpdateCustomPalettesMenu();
    return true;
}

} // namespace

void init_custom_palettes() {
    static ProgramCustomPalettes palettes;
    static PaletteStateSaver saver;
    Workspace::CustomPaletteSet::set(&palettes);
    Registered<IUserStateSaver>::set(&saver);
    (void)attach_command("MenuWindow|ToggleCustomPalette", &CMDToggleCustomPalette, &CMDToggleCustomPaletteUpdate);
    CustomPalettes::InitCustomPaletteMenu();
    CustomPalettes::LoadCustomPalettes(std::wstring());
}

} // namespace Zantiq::Orvella::App
