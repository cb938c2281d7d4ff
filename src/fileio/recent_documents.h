// The documents opened or saved most recently, most recent first, kept in
// memory and in the file RecentDocuments.xml, with the labels of the Open
// Recent menu. One object holds the list; the shell keeps it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Zantiq::Orvella::FileIO {

class RecentDocuments {
public:
    static constexpr int kCapacity = 15;
    static constexpr unsigned kMenuLabelCharacters = 25;

    struct Entry {
        std::string path;  // UTF-8, the entry's identity (compared exactly)
        std::string title; // shown in the menu
        std::string frame; // the window's frame as text
        bool is_open = false; // opened or saved since start-up and not closed; not stored
    };

    // `file`: where the list is kept (empty: in memory only).
    explicit RecentDocuments(std::string file);

    // The configured maximum from the application default's text ("8"):
    // read as a decimal number; outside 1 to 15, or no number, gives 15.
    static int maximum_from_text(const std::string& text);
    void set_maximum(int maximum);
    int maximum() const { return mMaximum; }

    // Reads the file: every "recent-document" element at any depth, up to
    // the maximum. A missing or ill-formed file keeps what was read.
    void load();
    // Writes the whole list; false when the file could not be written (the
    // old file then stays as it was).
    bool save() const;

    // A document was opened or saved. New documents go on top; a listed one
    // keeps its place unless `bring_to_top` (it is marked open and its frame
    // kept either way).
    void add(const std::string& path, const std::string& title, const std::string& frame, bool bring_to_top);
    void store_frame(const std::string& path, const std::string& frame);
    // A document window closed: its frame is kept, its open mark cleared
    // unless the program is quitting; the file is written.
    void close_file(const std::string& path, const std::string& frame, bool quitting);
    // The entry being opened from the list (set_current) could not be opened.
    void remove_current();
    void remove_iteration(const std::string& path);

    // The index of the entry being opened from the list, -1 when none.
    void set_current(int index) { mCurrent = index; }
    int current() const { return mCurrent; }

    const std::vector<Entry>& entries() const { return mEntries; }
    // One label a menu item, entry for entry.
    std::vector<std::string> menu_labels() const;
    // Told after every change of the list (the menu rebuilds its items).
    void on_change(std::function<void()> listener) { mListener = std::move(listener); }

private:
    int find(const std::string& path) const;
    void changed();

    std::string mFile;
    std::vector<Entry> mEntries;
    int mMaximum = kCapacity;
    int mCurrent = -1;
    std::function<void()> mListener;
};

} // namespace Zantiq::Orvella::FileIO
