// The list files of list data sources (reading the items of the framework's
// "data-sources" folder) and the list instances the program uses.
#include "databinding/list_data_source.h"

#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/xml/xml_document.h"

namespace Zantiq::Orvella::DataBinding {
namespace ListFiles {

namespace {

bool ListFileExists(Framework::ICombinedServices* services, const std::string& utf8Path) {
    TKvoStringUTF8 file;
    file.FromUTF8(utf8Path.c_str());
    return services->FileExists(file);
}

} // namespace

std::string path(const std::string& name) {
    Framework::ICombinedServices* services = BindingServices();
    const std::wstring folder = services->getFrameworkPath(L"data-sources");
    const std::string user = w_to_utf8(folder) + "/" + name + ".xml";
    if (!folder.empty() && ListFileExists(services, user)) return user;
    // The lists the program ships live in the localised framework folder;
    // a user's own copy (above) takes their place.
    const std::wstring shipped = services->getLocalizedFrameworkPath();
    if (!shipped.empty()) {
        const std::string file = w_to_utf8(shipped) + "/data-sources/" + name + ".xml";
        if (ListFileExists(services, file)) return file;
    }
    return user;
}

bool isDisabledText(const std::string& text) {
    return text == "false" || text == "no" || text == "0";
}

bool loadListFromXML(const std::string& name, std::vector<WString>& keys,
                     std::vector<WString>& values, std::vector<bool>& enabled) {
    TKvoStringUTF8 file;
    file.FromUTF8(path(name).c_str());
    Platform::XML::Document document;
    if (!document.load(file) || !document.root) return false;
    const Platform::XML::NodeChildren& items = document.root->children;
    // Everything is read before the caller's vectors change, so running out
    // of memory half-way leaves them as they were.
    std::vector<WString> keyTexts = items.getAll("item", "key");
    std::vector<WString> valueTexts = items.getAll("item", "value");
    const std::vector<std::string> enabledTexts = items.getAll_string("item", "enabled");
    std::vector<bool> flags = enabled;
    for (const std::string& text : enabledTexts)
        flags.push_back(!isDisabledText(text));
    keys.swap(keyTexts);
    values.swap(valueTexts);
    enabled.swap(flags);
    return true;
}

} // namespace ListFiles

template class ListDataSource<short>;
template class ListDataSource<int>;
template class ListDataSource<unsigned long>;
template class ListDataSource<std::wstring>;
template class ListDataSource<TKvoStringUTF8>;
template class ListDataSource<IImageListItem*>;
template class ListDataSource<ILibrary*>;
template class ListDataSource<ILibraryItem*>;
template class ListDataSource<IChannel*>;

} // namespace Zantiq::Orvella::DataBinding
