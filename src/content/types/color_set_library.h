// Colour sets as content libraries: each set is one library of colour items
// kept as a small text file ("<key>.colors" in the "Color Sets" folder), one
// line per colour and an optional line with the set's name; all sets belong
// to one collection whose shared selected-item id names the chosen colour.
#pragma once

#include "content/content_library.h"
#include "content/library.h"
#include "content/library_item.h"
#include "content/types/typed_library_collection.h"
#include "platform/core/registered.h"

#include <cstdint>
#include <ios>
#include <string>
#include <string_view>

namespace Zantiq::Orvella::Content {

class ColorSetItem;

// What happens when the user picks a colour of a set (the colour area makes
// it the active colour). Default: nothing is applied.
class IColorSetChoice {
public:
    virtual ~IColorSetChoice() = default;
    virtual void colorChosen(const ColorSetItem&) {}
};
using ColorSetChoice = Registered<IColorSetChoice>;

class ColorSetLibrary;

// Told when a set's colours were read again from its files (a restore) or
// the set was removed with its file, so that whoever shows or edits the sets
// follows. Default: nothing.
class IColorSetReloaded {
public:
    virtual ~IColorSetReloaded() = default;
    virtual void colorSetReloaded(const ColorSetLibrary&) {}
    virtual void colorSetRemoved(const ColorSetLibrary&) {}
};
using ColorSetReloaded = Registered<IColorSetReloaded>;

class ColorSetItem : public LibraryItem {
public:
    ColorSetItem() = default;
    explicit ColorSetItem(const std::wstring& name) : LibraryItem(name) {}

    // The CMYK word of a colour without one.
    static constexpr uint32_t kNoCmyk = 0xFFFFFFFFu;

    uint32_t colour = 0;            // 0x00RRGGBB
    uint32_t cmyk = kNoCmyk;        // a packed CMYK colour, kNoCmyk when absent
    int32_t index = -1;             // running index in its set, -1 unset
    int32_t hv = 0, sv = 0, vv = 0; // hue, saturation, value variances (16.16)
    // A colour without a name: its key only keeps it apart in the set and is
    // not written as its name.
    bool unnamed = false;

    // "<type>|<set key>|<set file>|<running index>", the index followed by
    // " CMYK:0x<word>" when the colour has a CMYK word: unique within the set.
    std::wstring GetUniqueId() const override;
    // The icon held, else a 1 x 1 JPEG picture of the colour made now; null
    // (size 0) when it cannot be encoded, tried again on the next call.
    const unsigned char* GetIcon(unsigned long& size) const override;
    // Makes the icon a size x size picture of the colour; false when the
    // picture could not be encoded (the icon is then unchanged).
    bool generate_icon(unsigned long size);
    std::string GetType() const override { return "COLORSETITEM"; }
    // Marks the item as its set's installed colour.
    void Select() override;
    LibraryItem* Clone() override;
    void OnUserSelected() override { ColorSetChoice::get().colorChosen(*this); }
    // Nothing is written at once: the sets are marked changed and written
    // together later.
    using LibraryItem::Save;
    void Save() override;
    void Save(const std::wstring&) override { Save(); }
    bool SaveHeader() override {
        Save();
        return true;
    }
    bool Erase() override { return true; }
    bool Load() override { return true; }
    bool IsLocked() override { return false; }

    // The colour line, "R:255, G:000, B:000 HV:0.00, SV:0.00, VV:0.00 Red\n".
    std::string SaveToString() const;
    // Reads one colour line; a name on the line becomes the key. Names (of
    // colours and of sets) are kept to kMostNameBytes bytes of UTF-8.
    void LoadFromString(std::string_view line);
    static constexpr std::size_t kMostNameBytes = 1024;
};

class ColorSetLibrary;
using ColorSetCollection = TypedLibraryCollection<ColorSetItem, ColorSetLibrary>;

// The colour-set collection and whether any set changed since it was written.
class ColorSetCollections {
public:
    ColorSetCollections()
        : registryFirst((LibraryCollection::mLibraryCollections(), true)),
          sets("colorset-library-list", DataBinding::LibraryDisplayMode::kMedium) {}
    ~ColorSetCollections() { sets.ClearCollection(); }
    ColorSetCollections(const ColorSetCollections&) = delete;
    ColorSetCollections& operator=(const ColorSetCollections&) = delete;
    bool registryFirst;
    ColorSetCollection sets;
    bool changed = false;
};

class ColorSetLibrary : public Library {
public:
    static constexpr const wchar_t* kFolder = L"Color Sets";
    static constexpr const wchar_t* kExtension = L"colors";

    ColorSetLibrary() : Library("") {}
    ~ColorSetLibrary() override;

    static ColorSetCollection& Collection() { return ContentOfProgram().colorSets.get().sets; }
    static ColorSetLibrary* Current() {
        return dynamic_cast<ColorSetLibrary*>(Collection().GetCurrent());
    }
    static bool& Changed() { return ContentOfProgram().colorSets.get().changed; }
    static void Finalize() { Collection().Finalize(); }
    // The key of the program's own set opened at start-up.
    static constexpr const wchar_t* kStartupKey = L"Orvella Colors";
    // The string-table category of the program's own sets' names.
    static constexpr const wchar_t* kDefaultNames = L"DefaultColorsetLibraries";

    // Opens the program's sets, then the user's, and makes the set of the
    // key current when none is; false when no set was opened at all, or no
    // set is current and none has that key.
    static bool OpenAll(const std::wstring& startupKey);
    // Opens every "<key>.colors" file of the folder whose key the collection
    // does not hold yet; with `isDefault`, every set met there is a program
    // set named from the string table. The number of sets added.
    static int OpenAllInFolder(const std::wstring& folder, bool isDefault);

    // Whether a key may name a set: one non-empty file name, no separators.
    static bool ValidKey(const std::wstring& key);
    // The set of that key when the collection holds one; otherwise a new set
    // read from "<folder><key>.colors" (made empty first when `create`) and
    // added. Null for a key that is not a plain file name.
    static ColorSetLibrary* Open(const std::wstring& folder, const std::wstring& key, bool create);
    // Makes the set of the key current (its selected colour chosen again
    // when `reselect`); false when no set has the key.
    static bool SwitchTo(const std::wstring& key, bool reselect);
    // Writes every set of the collection; the number written.
    static int SaveAllColorSets();
    // A colour of the current set picked by a 16-bit fraction of one: index
    // (count × fraction) >> 16. False, `rgb` unchanged, with no current set,
    // an empty one or a fraction outside 0-65535. Reads only, so the brush
    // may ask while a stroke runs.
    static bool getRandomColor(uint32_t& rgb, int fraction);

    // Removes the colour at the index; false when there is none there.
    bool DeleteItem(std::size_t index);
    using Library::DeleteItem;
    // Removes the selected colour (the default one when none is selected);
    // the set may become empty. False when the set holds no such colour.
    bool DeleteSelected();
    // Gives the item the next running index and adds it.
    void AddAndIndex(ColorSetItem* item, bool select);
    ColorSetItem* Colour(std::size_t index) const {
        return dynamic_cast<ColorSetItem*>(GetItem(index));
    }
    // Removes every colour.
    void Clear();
    // Writes the set as colour lines (and its saved name, or with
    // `withName` its name whatever it is); the lines written, -1 when the
    // file could not be written.
    int SaveToTextFile(const std::wstring& path, bool withName = false) const;
    // Appends the colours of the file and applies its name line; the colour
    // lines read (0 when nothing could be read, or the file is larger than
    // kMostFileBytes).
    int LoadFromTextFile(const std::wstring& path);
    // The same for the file's bytes. A set keeps at most kMostColours
    // colours: further colour lines are counted but not added.
    int LoadFromText(std::string_view text);
    static constexpr std::streamoff kMostFileBytes = 64 << 20;
    static constexpr int kMostColours = 32767;
    // Writes "<write folder><key>.colors"; false when it was not written. A
    // file there in which nothing can be read is first set aside beside it
    // ("<name>.damaged", reported); when that fails nothing is written.
    bool SaveLibrary() const;
    std::wstring FilePath(const std::wstring& folder) const;

    std::wstring getDefaultExt() const override { return kExtension; }
    unsigned getExportedLibraryExt() const override;
    bool MakeCurrentWithoutSelect() override;
    std::wstring GetDefaultWritePath() const override {
        return Library::GetDefaultWritePath() + kFolder + L"/";
    }
    std::wstring GetDefaultReadPath() const override {
        return Library::GetDefaultReadPath() + kFolder + L"/";
    }
    std::size_t LoadLibraryFromLocation(const std::wstring& folder,
                                        const std::wstring& key) override;
    // Reads the user's copy of the set (its key already set) when it holds a
    // colour, else "<folder><key>.colors"; the colour lines read.
    std::size_t LoadLibrary(const std::wstring& folder, const std::wstring& key) override;
    // Drops the colours and the user's copy and reads the program's set of
    // the key again (none: the set stays empty).
    void ResetAndReload() override;
    // Drops the colours and moves the user's copy to the trash.
    void NukeOnDisk() override;
    bool ReinstallEvenIfInstalled() const override { return true; }
    std::size_t LoadDatabase(const std::wstring& folder, const std::wstring& fileName) override;
    // The order of the colours is the order of the file's lines.
    void SaveOrdering() override {}
    LibraryItem* CreateItem() const override { return new ColorSetItem(); }
    Library* NewLibrary() const override { return new ColorSetLibrary(); }

private:
    int32_t mNextIndex = 0;
};

} // namespace Zantiq::Orvella::Content
