// The brush selector's exchange and library items (see the header).
#include "app/brush_exchange_commands.h"

#include "brushlib/brush_exchange.h"
#include "brushlib/brush_library_commands.h"
#include "commands/command_table.h"
#include "fileio/dialog_locations.h"

namespace FileIO = Zantiq::Orvella::FileIO;

namespace {

namespace BrushExchange = Zantiq::Orvella::BrushLib;

// The seven export and import handlers below share this one dialog location. It is looked up on
// each call and dereferenced without a test, so the BrushLibrary location must exist by the time
// an item runs.
Zantiq::Orvella::Resources::IFileDialogLocations& BrushExchangeFolder() {
    return *FileIO::FileLocation(FileIO::DialogLocation::BrushLibrary);
}

// The table holds plain function pointers that receive only the command parameters, so the choice
// is fixed at compile time: true for ExportCurrentVar, false for ExportVariant.
template <bool UseCurrentBrush> void BrushExchangeExportVariant(const CMDParams&) {
    BrushExchange::ExportCurrentVariant(UseCurrentBrush, BrushExchangeFolder());
}
// Works the same way: ExportCategoryUI passes true and ExportCategory false.
template <bool Choose> void BrushExchangeExportCategory(const CMDParams&) {
    BrushExchange::ExportCategoryCommand(Choose, BrushExchangeFolder());
}
// This and the four import handlers have no variants; they ignore the command parameters and pass
// on the folder alone.
void BrushExchangeExportLibrary(const CMDParams&) { BrushExchange::ExportLibraryCommand(BrushExchangeFolder()); }
void BrushExchangeImportLibrary(const CMDParams&) { BrushExchange::ImportLibraryCommand(BrushExchangeFolder()); }
void BrushExchangeImportCategory(const CMDParams&) { BrushExchange::ImportCategoryCommand(BrushExchangeFolder()); }
void BrushExchangeImportVariant(const CMDParams&) { BrushExchange::ImportVariantCommand(BrushExchangeFolder()); }
void BrushExchangeImportAbr(const CMDParams&) { BrushExchange::ImportAbrDabsCommand(BrushExchangeFolder()); }

// Adapts a function without parameters to the signature the table expects. The function is a
// template argument, so each one gets its own handler and no state has to be stored. A function
// that takes parameters or returns a value does not fit and needs a handler of its own.
template <void (*Run)()> void BrushExchangeRun(const CMDParams&) { Run(); }

// Only a library of the user's own that did not come with the program can go.
bool BrushExchangeRemoveLibraryUpdate(CMDUpdateParams& params) {
    // The generic rule runs first, and when it refuses, the libraries are not listed at all. With
    // an empty list the answer is false even if the generic rule agreed.
    return CMDGenericUpdate(params) && !BrushExchange::RemovableBrushLibraries().empty();
}

} // namespace

namespace Zantiq::Orvella::App {

// Each row ties a menu item's name to its handler and, optionally, an update rule. RemoveLibrary
// is the one row with a rule of its own; the others pass null. The names are plain strings that
// the compiler cannot check, so a misspelt one still builds.
void attach_brush_exchange_commands() {
    const CommandRow rows[] = {
        {"MenuBrushPalette|ExportVariant", &BrushExchangeExportVariant<false>, nullptr},
        {"MenuBrushPalette|ExportCurrentVar", &BrushExchangeExportVariant<true>, nullptr},
        {"MenuBrushPalette|ExportCategory", &BrushExchangeExportCategory<false>, nullptr},
        {"MenuBrushPalette|ExportCategoryUI", &BrushExchangeExportCategory<true>, nullptr},
        {"MenuBrushPalette|ExportLibraryUI", &BrushExchangeExportLibrary, nullptr},
        {"MenuBrushPalette|ImportLibrary", &BrushExchangeImportLibrary, nullptr},
        {"MenuBrushPalette|ImportCategory", &BrushExchangeImportCategory, nullptr},
        {"MenuBrushPalette|ImportVariant", &BrushExchangeImportVariant, nullptr},
        {"MenuBrushPalette|ImportARBBrushDab", &BrushExchangeImportAbr, nullptr},
        {"MenuBrushPalette|HideCategory", &BrushExchangeRun<&BrushExchange::HideSelectedCategory>, nullptr},
        {"MenuBrushPalette|ShowAllCategories", &BrushExchangeRun<&BrushExchange::ShowAllCategories>, nullptr},
        {"MenuBrushPalette|RenameCategory", &BrushExchangeRun<&BrushExchange::RenameSelectedCategory>, nullptr},
        {"MenuBrushPalette|DeleteCategory", &BrushExchangeRun<&BrushExchange::DeleteSelectedCategory>, nullptr},
        {"MenuBrushPalette|SetCategoryIcon", &BrushExchangeRun<&BrushExchange::SetSelectedCategoryIcon>, nullptr},
        {"MenuBrushPalette|RemoveLibrary", &BrushExchangeRun<&BrushExchange::RemoveBrushLibrary>,
         &BrushExchangeRemoveLibraryUpdate},
        {"MenuBrushPalette|HideVariant", &BrushExchangeRun<&BrushExchange::HideSelectedVariant>, nullptr},
        {"MenuBrushPalette|ShowAllVariants", &BrushExchangeRun<&BrushExchange::ShowAllVariants>, nullptr},
        {"MenuBrushPalette|RenameVariant", &BrushExchangeRun<&BrushExchange::RenameSelectedVariant>, nullptr},
        {"MenuBrushPalette|DeleteVariant", &BrushExchangeRun<&BrushExchange::DeleteSelectedVariant>, nullptr},
        {"MenuBrushPalette|SetVariantIcon", &BrushExchangeRun<&BrushExchange::SetSelectedVariantIcon>, nullptr},
    };
    // Nothing in the table runs here; the handlers are only handed over, so the dialog location is
    // not needed yet.
    attach_commands(rows);
}

} // namespace Zantiq::Orvella::App
