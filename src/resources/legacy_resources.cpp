// Reading a single classic resource from its own file (name, zero byte, big-endian
// data) and a menu from its XML description.
#include "resources/legacy_resources.h"

#include "platform/classic/memory.h"
#include "platform/file/kvo_file.h"
#include "platform/strings/string_conversions.h"
#include "platform/strings/string_table.h"
#include "platform/xml/xml_document.h"
#include "resources/flippers.h"
#include "resources/localized_resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace Zantiq::Orvella::Resources::Legacy {

namespace {

constexpr unsigned long kBlockSize = 1024;

// Releases the file object when the reading ends, however it ends.
struct FileGuard {
    TKvoFile* file = nullptr;
    ~FileGuard() {
        if (file != nullptr)
            file->Release();
    }
};

bool readExactly(TKvoFile& file, void* buffer, unsigned long count) {
    unsigned long done = 0;
    return file.Read(buffer, count, &done) == 0 && done == count;
}

} // namespace

Resource::Resource(const TKvoStringUTF8& path, unsigned int type) : mType(type) {
    FileGuard guard;
    TKvoFile::Create(&guard.file, 0, 0);
    if (guard.file == nullptr)
        return;
    TKvoFile& file = *guard.file;
    file.SetWithFullPathName(path, false);
    file.SetPermissions(kFilePermRead);
    if (file.Open() != 0)
        return;

    unsigned long fileSize = 0;
    if (file.GetSize(fileSize) != 0) {
        file.Close();
        return;
    }

    // Find the zero byte that ends the name, block by block through the whole file.
    unsigned long nameEnd = fileSize;
    char block[kBlockSize];
    for (unsigned long pos = 0; pos < fileSize && nameEnd == fileSize; pos += kBlockSize) {
        const unsigned long count = std::min(kBlockSize, fileSize - pos);
        if (!readExactly(file, block, count)) {
            file.Close();
            return;
        }
        if (const void* zero = std::memchr(block, 0, count))
            nameEnd = pos + static_cast<unsigned long>(static_cast<const char*>(zero) - block);
    }
    if (nameEnd == fileSize) {
        file.Close();  // no name terminator: not a resource file
        return;
    }

    std::string name(nameEnd + 1, '\0');
    const unsigned long dataSize = fileSize - (nameEnd + 1);
    char* data = dataSize == 0 ? nullptr : new char[dataSize];
    const bool ok = file.Seek(0, kSeekFromStart) == 0 && readExactly(file, name.data(), nameEnd + 1) &&
                    (dataSize == 0 || readExactly(file, data, dataSize));
    file.Close();
    if (!ok) {
        delete[] data;
        return;
    }
    mName.FromUTF8(name.c_str());
    mData = data;
    mSize = dataSize;
    ByteSwapper(1u, mType, mSize, mData);
}

Resource::~Resource() { delete[] mData; }

int Resource::ByteSwap() { return ByteSwapper(1u, mType, mSize, mData); }

Handle Resource::createHandle() const {
    Handle h = NewHandleClear(static_cast<Size>(mSize));
    if (h != nullptr && mSize > 0)
        std::memcpy(*h, mData, mSize);
    return h;
}

XmlMenu::XmlMenu(const TKvoStringUTF8& path) {
    Platform::XML::parseXML(nullptr, path, &XmlMenu::XMLTagStart, nullptr, nullptr, this);
}

XmlMenu::~XmlMenu() = default;

void XmlMenu::XMLTagStart(void* userData, const char* element, const char** attributes) {
    if (userData == nullptr || element == nullptr)
        return;
    auto* menu = static_cast<XmlMenu*>(userData);
    const std::wstring name = utf8_to_w(element);
    std::map<std::wstring, std::wstring> attrs;
    if (attributes != nullptr)
        Platform::XML::NodeAttributes::getAttributes(attributes, &attrs);
    const auto title = attrs.find(L"title");
    const std::wstring text = title != attrs.end() ? title->second : std::wstring();
    if (name == L"menu")
        menu->mTitle = text;
    else if (name == L"item")
        menu->mItems.push_back(text);
}

std::wstring XmlMenu::getMenuItemText(short item) const {
    if (item < 1 || static_cast<size_t>(item) > mItems.size())
        return std::wstring();
    return mItems[static_cast<size_t>(item) - 1];
}

TKvoStringUTF8 XmlMenu::getMenuFilePath(const TKvoStringUTF8& menuName) {
    static std::once_flag once;
    static TKvoStringUTF8 pattern;
    std::call_once(once, [] {
        pattern = TKvoStringUTF8(Platform::String::Table::instance()->getString(L"NTS_General",
                                                                               L"XML menu path"));
    });
    TKvoStringUTF8 name(pattern);
    name.Replace(TKvoStringUTF8("{Menu Name}"), menuName, 0);
    TKvoStringUTF8 path;
    getNonLocalizedResource(name, path);
    return path;
}

} // namespace Zantiq::Orvella::Resources::Legacy
