// The user's folders of the program, after the XDG base-directory rules:
// configuration, data and cache below $XDG_CONFIG_HOME, $XDG_DATA_HOME and
// $XDG_CACHE_HOME (each only when absolute, else below the home folder), and
// the documents and pictures folders of the user-dirs file. Nothing is ever
// kept beside the program.
#pragma once

#include "platform/strings/kvo_string.h"

#include <string>

namespace Zantiq::Orvella::App {

enum class XdgKind { Config, Data, Cache, Documents, Pictures };

// The base folder of that kind (no trailing "/"); empty when no home is known.
// Documents and pictures: XDG_DOCUMENTS_DIR and XDG_PICTURES_DIR of
// user-dirs.dirs in the configuration folder ("$HOME/..." forms and
// absolute paths), else ~/Documents and ~/Pictures.
std::string XdgFolder(XdgKind kind);
// The program's own folder inside the base folder of that kind
// ("<base>/Orvella"); empty when no home is known. Not made here.
std::string UserFolder(XdgKind kind);


} // namespace Zantiq::Orvella::App
