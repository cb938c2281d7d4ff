// What a look item does with its data: capture the current brush look into
// it, play it back, write it as script text and read it back. The brush-look recorder that
// does the work is registered by a higher library; until one is, the default
// refuses each operation with a message that says so.
#pragma once

#include "platform/core/registered.h"

#include <string>

namespace Zantiq::Orvella::Picture {
class canvas;
} // namespace Zantiq::Orvella::Picture

namespace Zantiq::Orvella::Content {

class LibraryItem;

class ILookItems {
public:
    virtual ~ILookItems() = default;
    // Stores the current brush look into the item; false with the reason.
    virtual bool capture(LibraryItem& /*look*/, std::string& error) {
        error = "looks cannot be captured yet";
        return false;
    }
    // Plays the look's stored session back; false with the reason.
    virtual bool install(LibraryItem& /*look*/, std::string& error) {
        error = "looks cannot be installed yet";
        return false;
    }
    // Writes the look's stored session as script text to the file.
    virtual bool exportToTextFile(LibraryItem& /*look*/, const std::wstring& /*path*/, std::string& error) {
        error = "looks cannot be written as text yet";
        return false;
    }
    // Reads a script text file into the look (its icon from the document's
    // selection when there is one) and saves it.
    virtual bool importFromTextFile(LibraryItem& /*look*/, const std::wstring& /*path*/, Picture::canvas* /*document*/,
                                    std::string& error) {
        error = "looks cannot be read from text yet";
        return false;
    }
};

inline ILookItems& LookItems() {
    return Registered<ILookItems>::get();
}

} // namespace Zantiq::Orvella::Content
