// The portable description of an open or save dialog: a caller fills in its
// title, folder, file name, offered types with a default, and extra controls
// bound to data sources, runs it modally through the registered dialog panel
// and reads back the chosen folder, file name and type.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Zantiq::Orvella::FileIO {

class IFrameworkObject;

class CommonFileDialog {
public:
    // Kinds of extra control; any other value keeps a place and shows nothing.
    enum eControls : uint8_t {
        ePopupMenu = 200,
        eCheckBox1 = 215,
        eCheckBox2 = 220,
        eCheckBox3 = 225,
        eStaticText1 = 230,
        eStaticText2 = 235,
    };
    using Params = std::map<std::string, std::string>;

    struct CustomControl {
        uint8_t control = 0;
        Params params;
        std::vector<uint32_t> filter;
        // Enabled for the type: in the filter, or the filter holds "****".
        bool checkFilter(uint32_t code) const;
    };

    virtual ~CommonFileDialog() = default;

    void addType(uint32_t code);
    void setDefault(uint32_t code) { mDefault = code; }
    uint32_t getDefault() const { return mDefault; }
    void setTitle(const std::wstring& title) { mTitle = title; }
    // The title from a string-table key ("Category|Key").
    void setTitleFromXml(const std::string& key);
    void setFileName(const std::wstring& name) { mFileName = name; }
    void setLocation(const std::wstring& folder) { mLocation = folder; }
    void setDataSource(const std::string& name) { mDataSource = name; }
    std::wstring getFileName() const { return mFileName; }
    std::wstring getLocation() const { return mLocation; }
    bool addCustomControl(uint8_t control, const Params& params, uint32_t filter);
    bool addCustomControl(uint8_t control, const Params& params, const std::vector<uint32_t>& filter);
    // A control's caption: the data source named by "label-data-source"
    // when it holds text, else the string-table text of "label".
    static std::wstring getLabelFromParams(const Params& params);

    // Runs the dialog through the registered panel; true when confirmed.
    virtual bool doModal(IFrameworkObject* owner);
    virtual bool isPickFolder() const { return false; }

    const std::vector<uint32_t>& types() const { return mTypes; }
    const std::vector<CustomControl>& controls() const { return mControls; }
    const std::wstring& title() const { return mTitle; }
    const std::string& dataSource() const { return mDataSource; }
    int32_t mSelectedFilter = 0;

protected:
    // Runs the panel as an open (false) or save (true) dialog.
    bool run(bool save, std::vector<std::wstring>* chosen);

    std::vector<CustomControl> mControls;
    std::vector<uint32_t> mTypes;
    uint32_t mDefault = 0;
    std::wstring mTitle;
    std::wstring mFileName;
    std::wstring mLocation;
    std::string mDataSource;
};

class FileOpenDialog : public CommonFileDialog {
public:
    bool doModal(IFrameworkObject* owner) override;
    bool isPickFolder() const override { return mPickFolder; }

    bool mPickFolder = false;
    bool mMultiSelect = false;
    std::vector<std::wstring> mFileNames;
};

class FileSaveDialog : public CommonFileDialog {
public:
    bool doModal(IFrameworkObject* owner) override;
};

} // namespace Zantiq::Orvella::FileIO
