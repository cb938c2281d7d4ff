// The hints panel's controller: the data source "hintspanelcontroller.uri"
// that holds the file URL of the advice page for what the user is doing,
// the hints map that names one page per context, and the checked reader of
// that map file. The panel on screen shows whatever URL the source holds.
#pragma once

#include "content/hints_context.h"
#include "databinding/data_source.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::HintsPanel {

inline constexpr const char* kHintsSourceName = "hintspanelcontroller.uri";
inline constexpr const char* kHintsMapFileName = "OrvellaHintsMap.xml";
// A map file is a few hundred bytes; anything this large is not one.
inline constexpr size_t kMaxHintsMapBytes = 64 * 1024;
inline constexpr size_t kMaxHintEntries = 256;
inline constexpr size_t kMaxHintPageName = 255;

// The key text of a context ("Index", "RealWaterColor", ...).
const char* context_key(Context context);

using HintsMap = std::map<Context, std::string>;
// The id a map file uses for a context (the string table's text for the
// category "BrushHints" and the context's key, so each language decides).
using HintIdOf = std::function<std::string(Context)>;

// Reads a map file's text: the "Hint" elements under the root, each with an
// "id" (matched against idOf for every context, first match wins) and a
// "page" relative to the hints folder; a later element for a context
// replaces an earlier one. False, with error set and map empty, for a text
// that is too long or is not XML; elements whose page is not a plain
// relative file name (absolute, "..", a scheme, control characters, too
// long) are skipped, each named in problems.
bool read_hints_map(const std::string& text, const HintIdOf& idOf, HintsMap& map, std::string& error,
                    std::vector<std::string>& problems);
// Reads the map file at path (a regular file of at most kMaxHintsMapBytes;
// a link loop, a folder or a device is refused) with read_hints_map.
bool load_hints_map(const std::string& path, const HintIdOf& idOf, HintsMap& map, std::string& error,
                    std::vector<std::string>& problems);

// The URL of a page: "file://", the folder, the page; every byte outside
// the unreserved characters and "/" percent-encoded. A folder that was not
// found gives "about:blank".
std::string hint_page_url(const std::string& folder, const std::string& page);

class HintsPanelController : public DataBinding::DataSource<std::wstring> {
public:
    // The controller over the hints folder (ending with "/", empty when the
    // folder was not found) and the ids of the contexts; reads the map.
    HintsPanelController(std::string folder, HintIdOf idOf);
    ~HintsPanelController() override;

    // The program's controller: the localised "Hints" folder of the
    // resources and the string table's ids, made on first use.
    static HintsPanelController* Instance();

    // Publishes the URL of the context's page; listeners hear only a change.
    void switchContext(Context context);
    const std::string& pathForHintsFolder() const { return mFolder; }
    std::string absolutePathForFile(const std::string& file) const { return hint_page_url(mFolder, file); }
    const HintsMap& hintsMap() const { return mMap; }
    // What reading the map reported; empty when it read cleanly.
    const std::vector<std::string>& problems() const { return mProblems; }

private:
    void loadAndInitMap();

    std::string mFolder;
    HintIdOf mIdOf;
    HintsMap mMap;
    std::vector<std::string> mProblems;
};

// The panel's part of the program: makes the program's controller on first
// use and switches it (registered as the content folders' and property
// bars' IHintsPanel at start-up).
class ProgramHintsPanel final : public IHintsPanel {
public:
    void startupInitialize() override;
    void switchContext(Context context) override;
};
// Registers the program's hints panel (once).
void RegisterHintsPanel();

} // namespace Zantiq::Orvella::HintsPanel
