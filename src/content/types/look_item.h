// The look item of a look library: a saved painting set-up (the current
// brush with its paper, flow map, gradient, weave, pattern, portfolios,
// nozzle and tool options) kept as a short recorded session that installing
// plays back. Choosing it by hand or double-clicking it installs it; a
// selection made by the program only moves the list's selection.
#pragma once

#include "content/db_library_item.h"

#include <memory>
#include <string>

namespace Zantiq::Orvella::Picture {
class canvas;
} // namespace Zantiq::Orvella::Picture

namespace Zantiq::Orvella::Content {

class Look : public DBLibraryItem {
public:
    Look() = default;
    explicit Look(const std::wstring& key) : DBLibraryItem(key) {}

    std::string GetType() const override { return "LOOK"; }
    // Tells the looks list that its selection changed; installs nothing.
    void Select() override;
    void OnDoubleClick() override { (void)Install(); }
    void OnUserSelected() override { (void)Install(); }
    LibraryItem* Clone() override;
    void OnItemChanged() override;
    // The palette command that sets this look; null outside a library.
    std::unique_ptr<IContentCommand> GetCommand() const override;

    // Marks the look installed in its library and plays its session back;
    // the player's result.
    virtual bool Install();
    // Fills the data block with the current set-up; false with the reason,
    // the item unchanged. The caller saves the item.
    virtual bool Capture(std::string& error);
    // Writes the session as script text to the file.
    virtual bool ExportToTextFile(const std::wstring& path, std::string& error);
    // Reads a script text file into the data block (the icon from the
    // document's selection when it has one) and saves the item when it
    // belongs to a library.
    virtual bool ImportFromTextFile(const std::wstring& path, Picture::canvas* document, std::string& error);
};

} // namespace Zantiq::Orvella::Content
