// A scope over the Resource Manager: for its lifetime a given resource file
// is current (and resource loading on, when asked); the previous current file
// and loading state come back when it ends.
#pragma once

class ResourceHelper {
public:
    ResourceHelper(short refNum, bool load);
    ~ResourceHelper();
    ResourceHelper(const ResourceHelper&) = delete;
    ResourceHelper& operator=(const ResourceHelper&) = delete;

private:
    short mPrevious;
    bool mTurnedLoadOn = false;
};
