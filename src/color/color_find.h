// The Find Color dialog: finds a colour of the current colour set by a part
// of its name (the shortest name holding the text, whatever its letter
// case) or as the one nearest the active colour, and selects it on OK.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "effects/semi_modal_dialog.h"

#include <cstdint>
#include <string>

namespace Zantiq::Orvella::Color {

class FindColorDialog : public Effects::SemiModalDialog {
public:
    FindColorDialog();
    ~FindColorDialog() override;

    bool open() override;
    void onOK() override;
    bool needsDocument() override { return false; }

    // Runs the search the dialog's button asks for.
    void onSearchStarted(const DataBinding::IEventSender*, const DataBinding::IEventArguments*);
    // Typing a name chooses the name search.
    void onNameChanged(const DataBinding::IDataSource*);

    int64_t foundIndex() const { return mFoundIndex; }
    const std::wstring& setKey() const { return mSetKey; }

    DataBinding::DataSource<std::wstring> method{"find-color-method", L"name", true};
    DataBinding::DataSource<std::wstring> name{"find-color-name", L"", false};
    DataBinding::DataSource<std::wstring> found{"find-color-found", L"", false};
    DataBinding::DataSource<bool> okEnabled{"find-color-ok-enabled", false, false};

private:
    int64_t mFoundIndex = -1;
    uint64_t mBestExtra = 0;
    // The key of the set current when the dialog was made: the name search
    // and the selection use it.
    std::wstring mSetKey;
    DataBinding::ReflectBinding<FindColorDialog> mNameBinding;
    DataBinding::EventHandler<FindColorDialog> mSearchEvent;
};

void attach_find_color_command();

} // namespace Zantiq::Orvella::Color

// The menu command's entry: opens the dialog (nothing when it cannot open).
void find_color();
