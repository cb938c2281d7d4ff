// Classic resource data kept in files of their own: a single resource (name, type and
// bytes, converted to native order on loading) and a menu described by an XML file.
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/strings/kvo_string.h"

#include <string>
#include <vector>

namespace Zantiq::Orvella::Resources::Legacy {

// One classic resource stored in a file: the name as UTF-8 and a zero byte, then the
// resource data, big-endian, up to the end of the file.
class Resource {
public:
    // Reads the file; a file that cannot be opened or read, or that holds no zero byte
    // after the name, leaves an empty resource (no name, no data, size 0).
    Resource(const TKvoStringUTF8& path, unsigned int type);
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    // Runs the type's byte-order converter over the data once more; returns its result.
    int ByteSwap();
    // A new zero-filled handle holding a copy of the data (null when it cannot be made).
    Handle createHandle() const;

    const TKvoStringUTF8& name() const { return mName; }
    const char* data() const { return mData; }
    unsigned long size() const { return mSize; }
    unsigned int type() const { return mType; }

private:
    TKvoStringUTF8 mName;
    char* mData = nullptr;
    unsigned long mSize = 0;
    unsigned int mType;
};

// A menu read from an XML file: the title of its "menu" element and the titles of its
// "item" elements in document order.
class XmlMenu {
public:
    explicit XmlMenu(const TKvoStringUTF8& path);
    virtual ~XmlMenu();

    // expat start-element handler; userData is the menu.
    static void XMLTagStart(void* userData, const char* element, const char** attributes);

    // The text of item `item` counted from 1; empty when out of range.
    std::wstring getMenuItemText(short item) const;
    // The path of a menu's XML file: the string table's "XML menu path" pattern with
    // "{Menu Name}" replaced, under the Resources folder.
    static TKvoStringUTF8 getMenuFilePath(const TKvoStringUTF8& menuName);

    const std::wstring& title() const { return mTitle; }
    const std::vector<std::wstring>& items() const { return mItems; }

private:
    std::wstring mTitle;
    std::vector<std::wstring> mItems;
};

} // namespace Zantiq::Orvella::Resources::Legacy
