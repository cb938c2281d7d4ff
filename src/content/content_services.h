// What the content libraries need of the program above them, behind small
// registered interfaces with headless defaults: where recovered problems are
// reported (a damaged or locked item store) and the dialog that previews
// with the current content.
#pragma once

#include "platform/core/registered.h"

#include <string>

namespace Zantiq::Orvella::Content {

// Tells the user (or the log) about a content problem the library recovered
// from. Default: one line on standard error.
class IContentReporter {
public:
    virtual ~IContentReporter() = default;
    virtual void report(const std::string& message);
};

// The open semi-modal dialog that previews with the current content: told
// when the installed item of a content type changes. Default: no dialog.
class IContentHost {
public:
    virtual ~IContentHost() = default;
    // type: the content type's four-character exported file type.
    virtual void libraryItemChanged(unsigned) {}
};

inline IContentHost& ContentHost() {
    return Registered<IContentHost>::get();
}
inline IContentReporter& ContentReporter() {
    return Registered<IContentReporter>::get();
}

} // namespace Zantiq::Orvella::Content
