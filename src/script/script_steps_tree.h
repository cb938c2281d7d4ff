// The steps of the current script as a tree for the script editing dialog:
// one node per recorded command, its settings as readable lines grouped under
// their parameter headings, and the editing of one line's recorded value.
#pragma once

#include "content/types/script_editing.h"
#include "databinding/data_source.h"
#include "databinding/events.h"
#include "databinding/item_interfaces.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>

struct script_list_element;

namespace Zantiq::Orvella::Script {

// One node of the steps tree. Its identifier is the number of the script
// list line it shows (-1 for the root); it owns its children.
class ScriptDataNode : public DataBinding::ITreeData {
public:
    ScriptDataNode() = default;
    ScriptDataNode(const std::wstring& text, int id, int level, short kind)
        : mText(text), mID(id), mLevel(level), mKind(kind) {}
    ~ScriptDataNode() override;
    ScriptDataNode(const ScriptDataNode&) = delete;
    ScriptDataNode& operator=(const ScriptDataNode&) = delete;

    std::wstring getText() const override { return mText; }
    void setText(const std::wstring& text) override { mText = text; }
    int getID() const override { return mID; }
    std::list<DataBinding::ITreeData*>& getChildren() override { return mChildren; }
    // This node or the first descendant, depth first, with that identifier.
    DataBinding::ITreeData* findByID(int id) override;

    // Takes the child over and appends it.
    void addChild(ScriptDataNode* child);
    ScriptDataNode* parent() const { return mParent; }
    int level() const { return mLevel; }
    short kind() const { return mKind; }

private:
    std::wstring mText;
    int mID = -1;
    int mLevel = 0;
    short mKind = -1;
    ScriptDataNode* mParent = nullptr;
    std::list<DataBinding::ITreeData*> mChildren;
};

// The data source a tree view shows: its value is the root, which it owns. A
// change of one node's text is told on its property-changed event as a
// "node-changed" with the node.
class ScriptTreeDataSource : public DataBinding::DataSource<DataBinding::ITreeData*>,
                             public DataBinding::INotifyPropertyChanged {
public:
    ScriptTreeDataSource(const std::string& name, std::unique_ptr<ScriptDataNode> root)
        : DataBinding::DataSource<DataBinding::ITreeData*>(name, root.get(), false), mRoot(std::move(root)) {}

    DataBinding::PropertyChangedEvent* PropertyChanged() override { return &mChanged; }
    // Sets the text of the node with that identifier and tells the change;
    // nothing when no node has it.
    void changeItemText(int id, const std::wstring& text);
    DataBinding::ITreeData* lastChanged() const { return mLastChanged; }

private:
    std::unique_ptr<ScriptDataNode> mRoot;
    DataBinding::PropertyChangedEvent mChanged;
    DataBinding::ITreeData* mLastChanged = nullptr;
};

// The name under which the dialog finds the steps.
constexpr const char* kScriptStepsSource = "current-script-steps";
// The event the dialog raises on a double click of a step.
constexpr const char* kEditScriptItemEvent = "onEditScriptItem";
// The layout of the dialog.
constexpr const char* kEditScriptDialog = "Libraries/Edit Script";

// The script editing dialog: opened by a script item's double click (not
// while a script plays or records), it shows the steps and edits the value of
// a double-clicked line.
class ScriptEditor final : public Content::IScriptEditing {
public:
    // Runs the dialog; returns once it has closed and the tree has gone.
    void EditScript(Content::Script& item) override;
    // The dialog's "onEditScriptItem": the tree-view double click of a line.
    void onEditScriptItem(const DataBinding::IEventSender* sender, const DataBinding::IEventArguments* arguments);
    // The source of the open dialog; none while no dialog shows a tree.
    ScriptTreeDataSource* shown() const { return mShown; }

private:
    ScriptTreeDataSource* mShown = nullptr;
};

// Builds the tree of the current script (making the first script of the
// script libraries current when there is none) and a new source that owns it.
std::unique_ptr<ScriptTreeDataSource> generateDataSource();
// The line's text, its value read at the step channel's current offset.
std::wstring _ScriptElementToString(script_list_element* element);
// The same with the channel positioned at the value and put back, on a
// channel opened for the moment when none is open.
std::wstring scriptElementToString(script_list_element* element);

// Whether a script is being played, paused or recorded.
bool ScriptSessionRunning();

// Registers the editor as the script items' editing dialog (start-up); the
// caller keeps it alive until it is detached.
void AttachScriptEditing(ScriptEditor& editor);
void DetachScriptEditing(ScriptEditor& editor);

} // namespace Zantiq::Orvella::Script
