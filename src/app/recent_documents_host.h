// The shell's list of recent documents: kept in RecentDocuments.xml in the
// workspaces' " Config" folder, read once at start-up, and shown item for
// item by the File menu's Open Recent list ("Recent-File-List-Datasource")
// and the welcome screen's recent list. Opened and saved documents join it
// with their window frame; a closing window stores its frame and clears the
// open mark; an entry that fails to open from the list is removed.
#pragma once

#include <string>
#include <vector>

#include "fileio/recent_documents.h"
#include "picture/picture_forward.h"

namespace Zantiq::Orvella::App {

inline constexpr const char* kRecentFileList = "Recent-File-List-Datasource";

class RecentDocumentsHost {
public:
    // Reads the list from `file` ("" keeps it in memory only), with the
    // maximum of the application default "recent-documents", fills the
    // menu list and binds it to the Open Recent submenu.
    void load(const std::string& file);

    // A document was opened from or saved to `path`: a new one goes on top,
    // a listed one keeps its place and is marked open.
    void documentOpenedOrSaved(const std::string& path, const Picture::canvas* document);
    // The window of the document at `path` closes: its frame is kept and,
    // unless the program is quitting, its open mark cleared.
    void documentClosed(const std::string& path, const std::string& frame);
    // The document at `path` replaced by its next iteration: its entry goes.
    void iterationReplaced(const std::string& path);
    // An open of the entry being opened from the list failed.
    void openFailed();

    // Opens entry n (from 1) as File Open opens a file; false when there is
    // no such entry or it could not be opened (the entry is then removed,
    // unless the person cancelled).
    bool openRecent(int n);

    // The stored window frame of the entry being opened from the list; ""
    // when no open from the list is under way.
    std::string frameBeingOpened() const;

    std::vector<std::string> paths() const;
    const FileIO::RecentDocuments& list() const { return mList; }

private:
    // The frame an entry is given: while the document window fills the
    // screen, a listed document keeps its own and a new one gets none.
    std::string frameToStore(const std::string& path, const std::string& frame) const;
    void mirrorMenu();

    FileIO::RecentDocuments mList{std::string()};
};

// The program's one list.
RecentDocumentsHost& TheRecentDocuments();

// Start-up: the list read from the workspace configuration folder and the
// Open Recent submenu bound to it.
void init_recent_documents_menu();

} // namespace Zantiq::Orvella::App
