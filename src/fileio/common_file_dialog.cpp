/*
 * Gathers the description of a file dialog in members, hands it to the registered panel as a
 * request and folds the answer back into the same members, so the next showing starts where the
 * last one ended. Open and save dialogs share run and differ in the save flag and in whether the
 * chosen path is listed; the base class shows nothing and reports false. Callers set everything up
 * before doModal and read the answer only when it returned true.
 */
#include "fileio/common_file_dialog.h"

#include <algorithm>

#include "databinding/data_source_registry.h"
#include "databinding/typed_data_source.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_table.h"
#include "resources/file_dialogs.h"

namespace Zantiq::Orvella::FileIO {

namespace {

constexpr uint32_t kAnyFile = 0x2A2A2A2Au; // "****"

// A missing key reads as empty text, so callers need only one test for missing and empty alike.
std::string param(const CommonFileDialog::Params& params, const char* key) {
    const auto found = params.find(key);
    return found == params.end() ? std::string() : found->second;
}

} // namespace

// An empty filter matches no type.
bool CommonFileDialog::CustomControl::checkFilter(uint32_t code) const {
    return std::any_of(filter.begin(), filter.end(), [&](uint32_t f) { return f == code || f == kAnyFile; });
}

// Repeats are dropped and the order of adding is kept, since mSelectedFilter is a position in this
// list.
void CommonFileDialog::addType(uint32_t code) {
    if (std::find(mTypes.begin(), mTypes.end(), code) == mTypes.end()) mTypes.push_back(code);
}

void CommonFileDialog::setTitleFromXml(const std::string& key) {
    mTitle = Platform::String::Table::instance()->getString(key);
}

bool CommonFileDialog::addCustomControl(uint8_t control, const Params& params, uint32_t filter) {
    return addCustomControl(control, params, std::vector<uint32_t>{filter});
}

bool CommonFileDialog::addCustomControl(uint8_t control, const Params& params, const std::vector<uint32_t>& filter) {
    mControls.push_back({control, params, filter});
    return true;
}

std::wstring CommonFileDialog::getLabelFromParams(const Params& params) {
    std::wstring label;
    const std::string key = param(params, "label");
    if (!key.empty()) label = Platform::String::Table::instance()->getString(key);
    const std::string source = param(params, "label-data-source");
    if (!source.empty()) {
        // A source that is not found, or holds another type, fails both casts and leaves the
        // string-table text standing; a text source that is empty still replaces it.
        DataBinding::IDataSource* found = DataBinding::DataSourceRegistry::instance()->find(source, false);
        if (auto* wide = dynamic_cast<DataBinding::TypedDataSource<std::wstring>*>(found))
            label = wide->getValue();
        else if (auto* text = dynamic_cast<DataBinding::TypedDataSource<TKvoStringUTF8>*>(found))
            label = std::wstring(text->getValue());
    }
    return label;
}

bool CommonFileDialog::doModal(IFrameworkObject*) { return false; }

bool CommonFileDialog::run(bool save, std::vector<std::wstring>* chosen) {
    Resources::IFileDialogPanel& panel = Resources::FileDialogPanel::get();
    Resources::FileDialogRequest request;
    request.save = save;
    request.title = mTitle;
    request.fileName = mFileName;
    request.location = mLocation;
    request.dataSource = mDataSource;
    request.types = mTypes;
    request.defaultType = mDefault;
    Resources::FileDialogAnswer answer;
    // Leaving before any member is written keeps the folder, name and type as they were, and
    // leaves the caller's list alone.
    if (!panel.run(request, answer)) return false;
    mLocation = answer.location;
    // Folder and name are simply joined below, so "/art" and "a.png" need the slash to give
    // "/art/a.png". An empty folder stays empty.
    if (!mLocation.empty() && mLocation.back() != L'/') mLocation += L'/';
    mFileName = answer.fileName;
    if (answer.type != 0) mDefault = answer.type;
    // With three types offered and the third chosen this gives 2; a type not in the list gives 0,
    // the same as the first.
    const auto at = std::find(mTypes.begin(), mTypes.end(), mDefault);
    mSelectedFilter = at == mTypes.end() ? 0 : int32_t(at - mTypes.begin());
    if (chosen) *chosen = {mLocation + mFileName};
    return true;
}

bool FileOpenDialog::doModal(IFrameworkObject*) { return run(false, &mFileNames); }

bool FileSaveDialog::doModal(IFrameworkObject*) { return run(true, nullptr); }

} // namespace Zantiq::Orvella::FileIO
