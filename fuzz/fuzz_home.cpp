// Makes the fuzz programs' scratch folder, with HOME and the user folders in
// it, before any static object of the libraries runs (the default priority
// comes after the numbered ones): a target that never asks for the folder
// still stores no preferences or alerts into the user's own at exit.
#include "fuzz_support.h"

namespace {

[[gnu::constructor(101)]] void MakeScratchFolderFirst() {
    (void)orvella_fuzz::ScratchFolder();
}

} // namespace
