// The workspace's part of start-up: what its steps ask of the shell and of
// neighbours the program does not have yet (one registered host with a
// headless default), and the helpers the steps share: library readiness, the
// undo levels record and the default files copied into a workspace.
#pragma once

#include "content/library_collection.h"
#include "platform/core/registered.h"

#include <string>

namespace Zantiq::Orvella::Workspace {

class IWorkspaceStartupHost {
public:
    virtual ~IWorkspaceStartupHost() = default;
    // Whether the framework's menu service can resolve menus and shortcut
    // tables; headless there is nothing to wait for.
    virtual bool menuServiceReady() { return true; }
    // A step ended start-up: tells the user why. Default: standard error.
    virtual void stepFailed(const std::string& text);
    // Something went wrong that does not stop the step. Default: standard error.
    virtual void report(const std::string& text);

    // The shell's own work around the libraries: opening gradients and
    // weaves installs their selected items, which would make them the fill
    // source, so the fill source is held from begin to end; the gradient
    // controls come before the gradients open, the current gradient and
    // weave are installed after.
    virtual void beginFillSourceHold() {}
    virtual void endFillSourceHold() {}
    virtual void beforeGradientsOpen() {}
    virtual void gradientsOpened() {}
    virtual void weavesOpened() {}

    // The preference records and the shape preferences.
    virtual void loadPreferences() {}
    virtual void loadShapePreferences() {}
    // The current colours from the preference record.
    virtual void applySavedColours() {}
    // The colour mixer's brush loading, flipped once at start-up.
    virtual void toggleMixerBrushLoading() {}
    // The document templates list.
    virtual void rebuildTemplates() {}

    // Neighbours not in the program yet; headless they do nothing.
    virtual void emptyFrameStackQueue() {}
    virtual void buildStrokeMenu() {}
    virtual void initMenuInterface() {}
    virtual void initFunctionKeys() {}
    virtual void buildTemplatesMenu() {}
    virtual void initUnderpaintingStyles() {}
};
using WorkspaceStartupHost = Registered<IWorkspaceStartupHost>;

// While one lives, the reasons of failed steps are kept in it instead of
// ending start-up with an alert: a workspace switch names them in its own.
class CollectStepFailures {
public:
    CollectStepFailures();
    ~CollectStepFailures();
    CollectStepFailures(const CollectStepFailures&) = delete;
    CollectStepFailures& operator=(const CollectStepFailures&) = delete;
    void add(const std::string& text);
    const std::string& text() const { return mText; }

private:
    std::string mText;
    CollectStepFailures* mOuter;
};

// A collection is ready when it has a current library with a selected item
// (no fallback to a default).
bool CollectionIsReady(Content::LibraryCollection& collection);
// Makes the collection ready when it can: the current library, else the
// first enabled library of its list, else its first library; then its
// selected item, else its default item, else its first item, selected as the
// program's choice. False when it has no library with items.
bool ForceCollectionReady(Content::LibraryCollection& collection);

template <class L> bool LibraryIsReady() { return CollectionIsReady(L::Collection()); }
template <class L> bool ForceLibraryReady() { return ForceCollectionReady(L::Collection()); }

// Sets the undo levels from settings record 'UNPR' id 0 (its first byte;
// 32 for none or 0).
void LoadUndoLevels();
// Copies the default "Workspace.xml" into the user's workspace folder when
// it has none; an existing one is never replaced.
void CopyDefaultWorkspaceDescription();
// Makes the workspace's "Presets" folder and copies each default preset the
// user does not have into it; the user's own files stay as they are.
void CopyDefaultPresets();

} // namespace Zantiq::Orvella::Workspace
