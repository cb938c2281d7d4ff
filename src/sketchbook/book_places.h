// Where the sketchbook keeps things outside its file: the user's documents
// folder (the default place of a new book) and the user's Trash, which
// receives a copy of every page removed from a book.
#pragma once

#include <string>

namespace Zantiq::Orvella::Sketchbook {

// The documents folder, ending with "/": what `xdg-user-dir DOCUMENTS`
// answers (run directly, without a shell), else ~/Documents/. Asked once
// per process.
std::string DocumentsFolder();

// Puts bytes into the freedesktop.org Trash of the user's home ($XDG_DATA_HOME
// /Trash, else ~/.local/share/Trash) as a file called `name` (made unique
// there) that came from `originalPath`: the .trashinfo record is made first
// and exclusively, then the file. False when either cannot be written (the
// record is then removed again).
bool PutIntoTrash(const std::string& name, const std::string& originalPath, const std::string& bytes);

// The Trash's folder (without a final "/").
std::string TrashFolder();

} // namespace Zantiq::Orvella::Sketchbook
