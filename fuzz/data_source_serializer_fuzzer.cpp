// Preference files of the data-source serializer: any file is read (or kept
// aside when damaged), every entry is read as a few types, then the document
// is written back.
#include "databinding/data_source_serializer.h"
#include "platform/strings/string_conversions.h"

#include "fuzz_support.h"

#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Zantiq::Orvella::DataBinding::DataSourceSerializer;
    const std::string folder = orvella_fuzz::ScratchFolder() + "/prefs";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    const std::string path = folder + "/UserPrefs.xml";
    orvella_fuzz::WriteFile(path, data, size);
    {
        DataSourceSerializer serializer(utf8_to_w(path));
        std::vector<std::wstring> names;
        if (const auto* root = serializer.document().root)
            for (const auto* node : root->children)
                names.push_back(utf8_to_w(node->attributes["name"]));
        for (const std::wstring& name : names) {
            try {
                int number = 0;
                serializer.Read(name.c_str(), number);
            } catch (const QzvPref::Detail::BadConversion&) {
            }
            try {
                std::wstring text;
                serializer.Read(name.c_str(), text);
                serializer.Write(name.c_str(), text + L"!");
            } catch (const QzvPref::Detail::BadConversion&) {
            }
        }
        serializer.Write(L"fuzz-added", 42);
    } // written here
    return 0;
}
