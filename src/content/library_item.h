// One item of a content library: its key and display name, the id that names
// it across libraries, its visibility in the library's list, its icon (JPEG
// bytes), its attribute header and content links, and where its data lives.
// The storage classes (the item store's DBLibraryItem) derive from it.
#pragma once

#include "databinding/item_interfaces.h"
#include "platform/image/image_forward.h"

#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zantiq::Orvella::Content {

class Library;

// A command kept to be run later (a custom palette's button): its text form
// names what it does, Run does it; false when it can no longer be done.
class IContentCommand {
public:
    virtual ~IContentCommand() = default;
    virtual bool Run() = 0;
    // The kind and arguments as text: "<kind>|<library key>|<item key>".
    virtual std::wstring Text() const = 0;
};

class LibraryItem : public DataBinding::ILibraryItem {
public:
    using ContentLinks = std::list<std::pair<std::wstring, std::wstring>>;
    using Attributes = std::map<std::string, std::string>;

    LibraryItem() = default;
    explicit LibraryItem(const std::wstring& key) : mKey(key) {}
    ~LibraryItem() override = default;
    LibraryItem(const LibraryItem&) = delete;
    // Copies through the attribute map (the key goes through SetKey), takes
    // the other item's icon when it has one, marks the header changed and
    // empties both locations. Display name, file name and links stay.
    LibraryItem& operator=(LibraryItem& other);

    // ---- ILibraryItem ----
    std::wstring GetKey() const override { return mKey; }
    // The key without a copy (for the library's scans over every item).
    const std::wstring& KeyRef() const { return mKey; }
    std::wstring GetUniqueId() const override { return GenerateUniqueId(-1); }
    // The display name, or the display string of the key when it is empty.
    std::wstring GetDisplayName() const override;
    bool IsVisible() const override { return mVisible; }
    const unsigned char* GetIcon(unsigned long& size) const override;

    virtual LibraryItem* Clone() = 0;
    // The reaction to a user's choice of the item (a hook).
    virtual void OnUserSelected() {}

    // Sets the key (made unique in the item's library); marks the header
    // changed when the key changed.
    virtual void SetKey(const std::wstring& key);
    // Shows or hides the item in its library's list; never hides the last
    // visible item, and does nothing for an item without a library.
    virtual void SetVisible(bool visible);
    virtual void OnItemChanged() {}
    virtual void SaveAttributes(Attributes& attributes) const;
    // Applies "key" and "wsm-visible"; throws QzvPref::Detail::BadConversion
    // for a visibility text other than 1, true, 0 or false.
    virtual void LoadAttributes(Attributes& attributes);
    // Saves under the file name, "Default.<type word>" when there is none.
    virtual void Save();
    virtual void Save(const std::wstring& fileName) = 0;
    virtual bool Erase() = 0;
    virtual bool SaveHeader() = 0;
    virtual bool Load() = 0;
    virtual bool IsLocked() = 0;
    virtual bool InitDisplayName_nosave(const std::wstring& name);
    // Renames by key: the shown name follows the key.
    virtual bool ReplaceDisplayName(const std::wstring& name);
    virtual void installContentLinks() const {}
    // Replaces every link whose first "|" field equals the new link's.
    virtual void replaceContentLink(const std::wstring& link);

    // ---- names, identity and places ----
    // The display string of the key alone.
    std::wstring GetNameFromKey() const;
    // "<type word>|<library key>|<file name>|<n>" in a library,
    // "<file name>|<n>" without one; nothing escaped.
    std::wstring GenerateUniqueId(int n) const;
    const std::wstring& GetFileName() const { return mFileName; }
    void SetFileName(const std::wstring& fileName) { mFileName = fileName; }
    // The item's own folder, else the library's; empty without either.
    // Asking makes nothing.
    std::wstring GetReadPath() const;
    std::wstring GetWritePath() const;
    // The write folder, made first when it is the library's and missing: for
    // a write.
    std::wstring GetWritePathMade() const;
    void SetReadLocation(const std::wstring& folder) { mReadLocation = folder; }
    void SetWriteLocation(const std::wstring& folder) { mWriteLocation = folder; }
    const std::wstring& ReadLocation() const { return mReadLocation; }
    const std::wstring& WriteLocation() const { return mWriteLocation; }
    // Both locations become folder, then Save(fileName).
    void Save(const std::wstring& folder, const std::wstring& fileName);

    Library* GetLibrary() const { return mLibrary; }
    void SetLibrary(Library* library) { mLibrary = library; }

    // ---- user operations (item_operations.cpp) ----
    // The rename dialog; true when the item's name changed (and its header
    // was saved).
    bool RenameItem();
    // The chosen picture file for a custom icon; empty when cancelled.
    std::wstring PromptUserForIcon();
    // A custom icon from a picture file the user picks (at most 128 pixels
    // on its longer side), or captured from the current picture; true when
    // the icon was replaced and the item saved.
    bool UpdateIconFromFile();
    bool CaptureIcon();
    // A command that makes this item's library current and selects the item
    // by key when run later (a custom palette keeps it); null for an item
    // kind without one. The caller owns it.
    virtual std::unique_ptr<IContentCommand> GetCommand() const { return nullptr; }

    // ---- icon ----
    void SetIcon(const unsigned char* bytes, unsigned long size);
    // The picture as the icon: shrunk to at most `longest` pixels on its
    // longer side, encoded as JPEG; false, icon kept, when that fails.
    bool SetIconFromImage(const Platform::ImageBuffer& image, unsigned long longest = 128);
    // Takes a buffer made with new[].
    void AssignIcon(unsigned char* bytes, unsigned long size);

    // ---- header ----
    bool HeaderChanged() const { return mHeaderChanged; }
    bool DisplayNameEdited() const { return mDisplayNameEdited; }
    // The header text of the fields: each an element of its name, or, when
    // its name could not be an element's, a "field" element whose "name"
    // attribute holds the name percent-encoded. Every name reads back.
    static bool MakeHeader(const Attributes& attributes, std::string& text);
    // False, map untouched, for text that is not XML; otherwise the map is
    // the root's children (a "field" element named as MakeHeader names one
    // under that name) and the result whether it has any.
    static bool ReadHeader(const std::string& text, Attributes& attributes);

    // ---- content links ----
    void fillContentLinks(ContentLinks& links) const;
    void addContentLinks(const ContentLinks& links);
    void resetContentLinks();

protected:
    void SetHeaderChanged(bool changed) { mHeaderChanged = changed; }
    void SetDisplayNameEdited(bool edited) { mDisplayNameEdited = edited; }

private:
    Library* mLibrary = nullptr;
    std::wstring mKey;
    std::wstring mDisplayName;
    bool mHeaderChanged = false;
    bool mDisplayNameEdited = false;
    std::vector<unsigned char> mIcon;
    ContentLinks mContentLinks;
    std::wstring mFileName;
    std::wstring mReadLocation;
    std::wstring mWriteLocation;
    bool mVisible = true;
};

// The first token of text cut at delim: delimiters skipped, spaces trimmed.
// The whole list: tokens up to (not including) the first empty one.
std::vector<std::wstring> SplitIdTokens(const std::wstring& text);
std::wstring FirstIdToken(const std::wstring& text);

} // namespace Zantiq::Orvella::Content
