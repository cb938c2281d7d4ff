// Document templates: native documents kept in the user's templates folder
// and in the program's own, listed by display name for the welcome screen and
// the templates menu, with the name-shortening those lists fit names with.
#pragma once

#include "platform/classic/file_manager.h"
#include "platform/strings/kvo_string.h"

#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::App {

struct TEMPLATE_ITEM {
    // The template file's full path; empty when it could not be made.
    TKvoStringUTF8 path;
    // The file name, without ".rif" or ".riff" (any letter case).
    TKvoStringUTF8 name;
};

// The list of available templates, empty until the first rebuild.
class TemplateList {
public:
    // The program's list.
    static TemplateList& instance();

    // Lists the user's templates folder, then the program's, and sorts the
    // items by display name (the same name twice is listed twice).
    void rebuild();
    void clear() { mItems.clear(); }
    const std::vector<std::unique_ptr<TEMPLATE_ITEM>>& items() const { return mItems; }

private:
    void addFolder(const std::string& folder);
    std::vector<std::unique_ptr<TEMPLATE_ITEM>> mItems;
};

// The templates folder (UTF-8, no trailing "/"): the program's (its
// resources' "Templates") or the user's ($XDG_DATA_HOME/Orvella/Templates;
// with the feature "TemplatesInBundleSupportFiles", below the folder that
// string 1003/2 names); the folder's name is string 9880/5. Empty when the
// folder above it is unknown or missing.
std::string TemplatesFolder(bool applicationFolder);
// The reference of that folder: 0, -43 (file not found) when the folder
// above it is missing, or the file system's error for the folder itself.
OSErr GetTemplatesFSRef(FSRef* out, bool applicationFolder);

// How many characters of text fit into availableWidth pixels of the
// interface font, at most maxCharacters.
unsigned getMaxCharacters(const std::wstring& text, unsigned availableWidth, unsigned maxCharacters);
// The name cut to maxLength characters with "..." in the middle, the head
// keeping the extra character of an odd remainder; unchanged when it fits.
// Below 3 characters there is no room for the dots: the name's head then.
TKvoStringUTF8 truncate_file_name(const TKvoStringUTF8& name, unsigned maxLength);

} // namespace Zantiq::Orvella::App

// The program's template list and its rebuilds.
const std::vector<std::unique_ptr<Zantiq::Orvella::App::TEMPLATE_ITEM>>& template_vector();
void rebuild_template_vector();
void clear_template_vector();
