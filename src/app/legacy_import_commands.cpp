// The legacy import commands of the paper, weave, gradient and selection
// portfolio palettes: the file dialog (its own file type and any file), the
// converter of the type, then the new library opened and made current. A
// weave or gradient library that cannot be opened afterwards is told in a
// notice; what the conversion left out its converter tells.
#include "app/legacy_import_commands.h"

#include "app/framework_dialogs.h"
#include "app/paper_commands.h"

#include "app/missing_services.h"
#include "app/ux_bridge.h"
#include "commands/command_table.h"
#include "content/types/current_gradient.h"
#include "content/types/legacy_library_converter.h"
#include "content/types/stored_libraries.h"
#include "content/types/typed_libraries.h"
#include "fileio/common_file_dialog.h"
#include "fileio/dialog_locations.h"
#include "platform/classic/mac_types.h"
#include "platform/core/main_thread.h"
#include "platform/services/user_experience_facets.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "prefs/user_prefs.h"
#include "resources/file_dialogs.h"

#include <exception>

namespace UserPreferences = Zantiq::Orvella::Prefs::UserPreferences;

namespace Zantiq::Orvella::App {

namespace {

using Content::GradientLibrary;
using Content::PaperLibrary;
using Content::PortfolioSelectionLibrary;
using Content::WeaveLibrary;

constexpr unsigned kAnyFile = FourCC("????");

// The old library file, of its own type or any; false when cancelled.
bool ChooseLegacyFile(const char* titleKey, unsigned fileType, FileIO::DialogLocation where, bool remember,
                      ChosenFile& chosen) {
    return ChooseToOpen(titleKey, int(where), false, {fileType, kAnyFile}, chosen, remember);
}

// The notice of a library that could not be opened after its conversion.
void TellNotOpened(const wchar_t* key) {
    TellUser(Platform::String::Table::instance()->getString(L"Error Messages", key));
}

// Opens the converted library of the key; a library that was not open
// before and holds nothing (nothing converted into it) is not kept.
template <class Library> Library* OpenConverted(const std::wstring& key, bool converted) {
    const bool wasOpen = Library::Collection().GetLibraryByKey(key) != nullptr;
    if (!converted && !wasOpen) return nullptr;
    Library* library = nullptr;
    try {
        library = Library::Open(key);
    } catch (const std::exception& failure) {
        Registered<IShellReporter>::get().report("the library \"" + w_to_utf8(key) +
                                                 "\" could not be read: " + failure.what());
        return nullptr;
    }
    if (library && !wasOpen && library->ItemCount() == 0) {
        delete library; // leaves its collection
        return nullptr;
    }
    return library;
}

std::wstring PathOf(const std::wstring& folder, const std::wstring& fileName) {
    return folder.empty() || folder.back() == L'/' ? folder + fileName : folder + L"/" + fileName;
}

void OpenLegacyWeaveLibraryCommand(const CMDParams&) {
    ChosenFile file;
    if (ChooseLegacyFile("Open Library Dialog|Title-Import-Old-Weave", Content::LegacyWeaveTraits::kFileType,
                         FileIO::DialogLocation::Weavings, true, file))
        (void)ImportLegacyWeaveLibrary(file.folder, file.name);
}

void ImportLegacyGradientLibraryCommand(const CMDParams&) {
    ChosenFile file;
    if (ChooseLegacyFile("Open Library Dialog|Title-Import-Old-Gradient", Content::LegacyGradientTraits::kFileType,
                         FileIO::DialogLocation::Gradations, true, file))
        (void)ImportLegacyGradientLibrary(file.folder, file.name);
}

void ImportLegacySelectionPortfolioCommand(const CMDParams&) {
    ChosenFile file;
    if (ChooseLegacyFile("Open Library Dialog|Title-Import-Old-SelectionPortfolio", FourCC("FSPF"),
                         FileIO::DialogLocation::Friskets, true, file))
        (void)ImportLegacySelectionPortfolio(file.folder, file.name);
}

void ImportLegacyPaperCommand(const CMDParams&) {
    ChosenFile file;
    // The paper dialog keeps the folder it remembered.
    if (ChooseLegacyFile("Import Paper Dialog|Title", FourCC("FSPP"), FileIO::DialogLocation::Papers, false, file))
        (void)ImportLegacyPaperLibrary(file.folder, file.name);
}

} // namespace

std::wstring LegacyLibraryKey(const std::wstring& fileName) {
    const std::size_t dot = fileName.find_last_of(L'.');
    return dot == std::wstring::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

namespace {

// The older library file converted into a library under its key and opened;
// null, after telling the user with the text under `notOpened`, when it
// cannot be.
template <class Converter, class Library>
Library* ConvertLegacyLibrary(const std::wstring& folder, const std::wstring& fileName, const wchar_t* notOpened) {
    const std::wstring key = LegacyLibraryKey(fileName);
    const bool converted = Converter(PathOf(folder, fileName)).Convert(key);
    Library* library = OpenConverted<Library>(key, converted);
    if (!library) TellNotOpened(notOpened);
    return library;
}

} // namespace

bool ImportLegacyWeaveLibrary(const std::wstring& folder, const std::wstring& fileName) {
    ORVELLA_ASSERT_MAIN_THREAD();
    WeaveLibrary* library = ConvertLegacyLibrary<Content::LegacyWeaveConverter, WeaveLibrary>(
        folder, fileName, L"Can't Load Legacy Weave Libaray");
    return library && library->MakeCurrentAndSelectItem();
}

bool ImportLegacyGradientLibrary(const std::wstring& folder, const std::wstring& fileName) {
    ORVELLA_ASSERT_MAIN_THREAD();
    GradientLibrary* library = ConvertLegacyLibrary<Content::LegacyGradientConverter, GradientLibrary>(
        folder, fileName, L"Can't Load Legacy Gradient Libaray");
    if (!library) return false;
    const bool made = library->MakeCurrentAndSelectItem();
    Content::update_grad_selector();
    return made;
}

bool ImportLegacySelectionPortfolio(const std::wstring& folder, const std::wstring& fileName) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // The whole file name, extension and all, is the key.
    const bool converted = Content::LegacySelectionPortfolioConverter().Convert(PathOf(folder, fileName), fileName);
    PortfolioSelectionLibrary* library = OpenConverted<PortfolioSelectionLibrary>(fileName, converted);
    if (!library || !library->MakeCurrentAndSelectItem()) return false;
    UserPreferences::sel_port_file.set(TKvoStringUTF8(fileName));
    return true;
}

bool ImportLegacyPaperLibrary(const std::wstring& folder, const std::wstring& fileName) {
    ORVELLA_ASSERT_MAIN_THREAD();
    return PaperLibrary::ImportLegacy(PathOf(folder, fileName), LegacyLibraryKey(fileName));
}

bool IsLegacyLibraryFile(const std::string& path) {
    unsigned int type = 0;
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!GetFileTypeFromExt(TKvoStringUTF8(name), type)) return false;
    return type == Content::LegacyWeaveTraits::kFileType || type == Content::LegacyGradientTraits::kFileType;
}

bool OpenLegacyLibraryFile(const std::string& path) {
    unsigned int type = 0;
    const std::size_t slash = path.find_last_of('/');
    const std::wstring folder = utf8_to_w(slash == std::string::npos ? std::string() : path.substr(0, slash + 1));
    const std::wstring name = utf8_to_w(slash == std::string::npos ? path : path.substr(slash + 1));
    if (!GetFileTypeFromExt(TKvoStringUTF8(name), type)) return false;
    if (type == Content::LegacyWeaveTraits::kFileType) return ImportLegacyWeaveLibrary(folder, name);
    if (type == Content::LegacyGradientTraits::kFileType) return ImportLegacyGradientLibrary(folder, name);
    return false;
}

void AttachLegacyImportCommands() {
    attach_command("MenuWeavePal|Open_Legacy_Weave", &OpenLegacyWeaveLibraryCommand, nullptr);
    attach_command("MenuGradientsPal|ImportLegacy", &ImportLegacyGradientLibraryCommand, nullptr);
    attach_command("MenuSelectionsPal|ImportLegacyLib", &ImportLegacySelectionPortfolioCommand, nullptr);
    attach_command("MenuPapersPal|Import_Legacy_Paper", &ImportLegacyPaperCommand, nullptr);
}

} // namespace Zantiq::Orvella::App
