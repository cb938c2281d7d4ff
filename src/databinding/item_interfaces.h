// The item interfaces through which list and tree data sources present
// library items, image-list items and tree nodes to the interface framework.
#pragma once

#include <list>
#include <string>

namespace Zantiq::Orvella::DataBinding {

// An item of a content library as a list shows it.
class ILibraryItem {
public:
    virtual ~ILibraryItem() = default;
    // The item's key inside its library.
    virtual std::wstring GetKey() const = 0;
    // The id that names the item across libraries.
    virtual std::wstring GetUniqueId() const = 0;
    virtual std::wstring GetDisplayName() const = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsNew() const { return false; }
    // The item type's name ("NOZZLE" for an image-hose nozzle).
    virtual std::string GetType() const = 0;
    virtual void Select() = 0;
    // The item's icon bytes (not copied) with their count in icon; null when
    // there are none.
    virtual const unsigned char* GetIcon(unsigned long& icon) const = 0;
    // The picture a list of pictures shows for the item (bytes not copied,
    // their count in size): its icon, unless it has a picture of its own for
    // lists (a brush variant's stroke).
    virtual const unsigned char* GetListPicture(unsigned long& size) const { return GetIcon(size); }
    virtual void OnDoubleClick() {}
    // True when the command-click was handled.
    virtual bool OnCommandClick() { return false; }
};

// A content library as the library list of its collection shows it.
class ILibrary {
public:
    virtual ~ILibrary() = default;
};

// An item of an image list (the clone sources).
class IImageListItem {
public:
    virtual ~IImageListItem() = default;
    virtual void setName(const std::wstring& name) = 0;
    virtual std::wstring getName() const = 0;
    virtual bool isSelected() const = 0;
    virtual void setSelected(bool selected) = 0;
    // The item's icon bytes for the given size (not copied); null for none.
    virtual const unsigned char* getIcon(unsigned long size) = 0;
};

// A node of a tree shown by a tree view (the script tree).
class ITreeData {
public:
    virtual ~ITreeData() = default;
    virtual std::wstring getText() const = 0;
    virtual void setText(const std::wstring& text) = 0;
    virtual int getID() const = 0;
    // The node's own list of children.
    virtual std::list<ITreeData*>& getChildren() = 0;
    // This node or a descendant with that identifier; null when none has it.
    virtual ITreeData* findByID(int id) = 0;
};

} // namespace Zantiq::Orvella::DataBinding
