// The commands behind custom palette buttons: selecting a brush variant, a
// paper, a flow map, a pattern, a gradient, a weave, a nozzle or a look,
// playing a script or running a menu command, with the button's grid cell,
// look, caption and icon, and their carriage-return separated text form.
#pragma once

#include "platform/image/image_buffer.h"

#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace Zantiq::Orvella::Content {
class Library;
class LibraryItem;
}
namespace Zantiq::Orvella::DataBinding {
class IPaletteObject;
}

namespace Zantiq::Orvella::Workspace {

enum CustomPalButtonMode : signed char { kTextButton = 0, kIconButton = 1, kWideIconButton = 2 };

// What a palette button sees of its command.
class ICustomPalCommand {
public:
    virtual ~ICustomPalCommand() = default;
    virtual void Serialize(std::ostream& out) = 0;
    virtual void setGridRow(short row) = 0;
    virtual void setGridCol(short col) = 0;
    virtual void setColSpan(short span) = 0;
    virtual void setButtonMode(CustomPalButtonMode mode) = 0;
    virtual CustomPalButtonMode getButtonMode() = 0;
};

} // namespace Zantiq::Orvella::Workspace

namespace Zantiq::Orvella::Commands {

using Platform::ImageBuffer;

class CCommand {
public:
    virtual ~CCommand() = default;
    virtual const char* GetCommandName() const { return ""; }
    virtual void Execute() = 0;
    // Writes the name line.
    virtual void Serialize(std::ostream& out);
    // Reads what follows the name line; false when cut short or malformed.
    virtual bool Deserialize(std::istream&) { return true; }
};

class CCustomPalCommand : public CCommand, public Workspace::ICustomPalCommand {
public:
    CCustomPalCommand() = default;
    explicit CCustomPalCommand(const std::string& key);
    ~CCustomPalCommand() override;
    CCustomPalCommand(const CCustomPalCommand&) = delete;
    CCustomPalCommand& operator=(const CCustomPalCommand&) = delete;

    void Serialize(std::ostream& out) override;
    bool Deserialize(std::istream& in) override;

    virtual void AddToUpdateTable(DataBinding::IPaletteObject*) {}
    virtual void RemoveFromUpdateTable(DataBinding::IPaletteObject*) {}
    // The icon, made on first use; stays owned by the command.
    virtual ImageBuffer* GetIcon();
    virtual const std::string& GetKey() const { return key; }
    void setGridRow(short row) override { gridRow = row; }
    void setGridCol(short col) override { gridCol = col; }
    void setColSpan(short span) override { colSpan = span; }
    void setButtonMode(Workspace::CustomPalButtonMode mode) override { buttonMode = mode; }
    virtual short getGridRow() const { return gridRow; }
    virtual short getGridCol() const { return gridCol; }
    virtual short getColSpan() const { return colSpan; }
    Workspace::CustomPalButtonMode getButtonMode() override { return buttonMode; }
    virtual Content::Library* getLibrary() = 0;
    virtual bool hasCustomName() const;

    const std::string& getCaption() const { return caption; }
    void setCaption(const std::string& text) { caption = text; }
    const std::string& getItemId() const { return itemId; }
    void setItemId(const std::string& id) { itemId = id; }
    bool isLegacyForm() const { return legacyForm; }
    // Takes the icon (owned from then on); the old one is freed.
    void replaceIcon(ImageBuffer* buffer);

protected:
    // The caption a key gets: its display string, or the key itself.
    static std::string defaultCaption(const std::string& key);

    short gridRow = -1;
    short gridCol = -1;
    short colSpan = 0;
    ImageBuffer* icon = nullptr;
    std::string key;
    std::string caption;
    Workspace::CustomPalButtonMode buttonMode = Workspace::kIconButton;
    bool legacyForm = false;
    std::string itemId;
};

// A command that selects an item of a content library.
class CCustomPalLibCommand : public CCustomPalCommand {
public:
    CCustomPalLibCommand() = default;
    CCustomPalLibCommand(const std::string& library, const std::string& key);
    void Serialize(std::ostream& out) override;
    bool Deserialize(std::istream& in) override;
    const std::string& getLibraryKey() const { return library; }
    void setLibraryKey(const std::string& key) { library = key; }

protected:
    std::string library;
};

// One content kind of the library commands: its name, where its libraries
// are kept, its version-11 default library name and what choosing does.
struct LibraryKind;

template <const LibraryKind& Kind> class CLibraryItemCommand : public CCustomPalLibCommand {
public:
    CLibraryItemCommand() = default;
    CLibraryItemCommand(const std::string& library, const std::string& item)
        : CCustomPalLibCommand(library, item) {}
    const char* GetCommandName() const override;
    void Execute() override;
    bool Deserialize(std::istream& in) override;
    Content::Library* getLibrary() override;
};

extern const LibraryKind kPaperKind, kFlowmapKind, kPatternKind, kGradKind, kWeaveKind, kNozzleKind,
    kLookKind, kScriptKind;
using CCmdSetPaper = CLibraryItemCommand<kPaperKind>;
using CCmdSetFlowmap = CLibraryItemCommand<kFlowmapKind>;
using CCmdSetPattern = CLibraryItemCommand<kPatternKind>;
using CCmdSetGrad = CLibraryItemCommand<kGradKind>;
using CCmdSetWeave = CLibraryItemCommand<kWeaveKind>;
using CCmdSetNozzle = CLibraryItemCommand<kNozzleKind>;
using CCmdSetBrushLook = CLibraryItemCommand<kLookKind>;

class CCmdDoScript : public CLibraryItemCommand<kScriptKind> {
public:
    using CLibraryItemCommand::CLibraryItemCommand;
    void Execute() override;
    void AddToUpdateTable(DataBinding::IPaletteObject* object) override;
    void RemoveFromUpdateTable(DataBinding::IPaletteObject* object) override;
};

class CCmdSetBrush : public CCustomPalLibCommand {
public:
    CCmdSetBrush() = default;
    // The button's look follows the brush icons preference.
    CCmdSetBrush(const std::string& library, const std::string& category, const std::string& variant,
                 const std::string& caption);
    const char* GetCommandName() const override;
    void Execute() override;
    void Serialize(std::ostream& out) override;
    bool Deserialize(std::istream& in) override;
    ImageBuffer* GetIcon() override;
    Content::Library* getLibrary() override;
    bool hasCustomName() const override { return caption != variant; }
    const std::string& getVariant() const { return variant; }
    // Points the button at a variant of another library and category (an
    // imported palette's brushes).
    void repoint(const std::string& toLibrary, const std::string& category, const std::string& toVariant) {
        library = toLibrary;
        key = category;
        variant = toVariant;
    }

private:
    std::string variant;
};

class CCmdMenuCmd : public CCustomPalCommand {
public:
    CCmdMenuCmd() = default;
    explicit CCmdMenuCmd(const std::string& menuCommand);
    // The menu command from a length-prefixed byte string (not null).
    CCmdMenuCmd(const std::string& caption, const unsigned char* menuCommandBytes);
    const char* GetCommandName() const override;
    void Execute() override;
    void Serialize(std::ostream& out) override;
    bool Deserialize(std::istream& in) override;
    void AddToUpdateTable(DataBinding::IPaletteObject* object) override;
    void RemoveFromUpdateTable(DataBinding::IPaletteObject* object) override;
    Content::Library* getLibrary() override { return nullptr; }
    // Adopts the buffer when the command has no icon yet; otherwise the
    // caller keeps it. True when adopted.
    bool SetIcon(ImageBuffer* buffer);
    const std::string& getMenuCommand() const { return menuCommand; }

private:
    std::string menuCommand;
};

// The icon block: "No Icon", or the header, byte count, rectangle and ARGB
// values in hexadecimal, ten to a line.
void serialize_pic(ImageBuffer* picture, std::ostream& out);
// A new buffer owned by the caller, or null when the block holds no icon;
// `ok` is false when the block is cut short or malformed.
ImageBuffer* deserialize_pic(std::istream& in, bool& ok);

// Reads a line ending with a carriage return (not kept) of at most `limit`
// bytes; false at the end of data or when the line is longer.
bool ReadLine(std::istream& in, std::string& line, size_t limit);

// The registry that makes commands by name.
class CCommandMgr {
public:
    using Factory = CCommand* (*)();
    static CCommandMgr* getInstance();
    void Register(const std::string& name, Factory factory) { mFactories[name] = factory; }
    Factory GetCreateType(const char* name) const;
    // One command from the stream; null when none could be read.
    CCommand* DeserializeCommand(std::istream& in);

private:
    std::map<std::string, Factory> mFactories;
};

template <class T> class CCommandRegistrar {
public:
    CCommandRegistrar() { CCommandMgr::getInstance()->Register(T().GetCommandName(), &CreateInstance); }
    static CCommand* CreateInstance() { return new T(); }
};

// The command a library item makes when dropped on a custom palette: a
// brush command for a brush variant or category, the library command of the
// item's content kind otherwise; null for an item of another kind or
// outside a library.
std::unique_ptr<CCustomPalCommand> CommandForLibraryItem(Content::LibraryItem& item);

// The command text of one command, and one command read back from text
// (null when unreadable); the palettes file and the tests use them.
std::string CommandText(CCommand& command);
std::unique_ptr<CCommand> CommandFromText(const std::string& text);

} // namespace Zantiq::Orvella::Commands
