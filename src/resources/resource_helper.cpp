// The resource-file scope object: remembers the current file and the loading
// switch, makes the given file current, and restores both on the way out.
#include "resources/resource_helper.h"

#include "resources/resource_manager.h"

ResourceHelper::ResourceHelper(short refNum, bool load) : mPrevious(CurResFile()) {
    const bool loading = LMGetResLoad();
    UseResFile(refNum); // a file that is not open leaves the current one
    if (load && !loading) {
        SetResLoad(true);
        mTurnedLoadOn = true;
    }
}

ResourceHelper::~ResourceHelper() {
    UseResFile(mPrevious);
    if (mTurnedLoadOn) SetResLoad(false);
}
