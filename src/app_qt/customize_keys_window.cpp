// The Customize Keys window on screen and the menus' side of the shortcuts.
#include "app_qt/customize_keys_window.h"
#include "app/shell_parts.h"

#include "app/feature.h"
#include "commands/command_table.h"
#include "platform/strings/string_table.h"
#include "ui/bound_controls.h"
#include "ui/layout_files.h"
#include "ui/menu_shortcuts.h"
#include "ui/qt_framework.h"
#include "ui/user_experience.h"
#include "workspace/customize_keys.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <cctype>
#include <functional>
#include <map>
#include <set>

namespace Zantiq::Orvella::App {

namespace {

using namespace Workspace;

// One key that has no printable code of its own, as a shortcut code stores it. Order in the table
// matters when a code is turned back into a key, because the first match wins: Tab stands before
// Backtab and Return before Enter, so 0x3009 comes back as Tab and 0x240D as Return.
struct SpecialKey {
    int qt;
    uint8_t virtualKey;
    uint8_t character;
};
// Qt's keys and the virtual keys and characters their codes carry.
constexpr SpecialKey kSpecialKeys[] = {
    {Qt::Key_F1, 0x7A, 0x10},    {Qt::Key_F2, 0x78, 0x10},       {Qt::Key_F3, 0x63, 0x10},
    {Qt::Key_F4, 0x76, 0x10},    {Qt::Key_F5, 0x60, 0x10},       {Qt::Key_F6, 0x61, 0x10},
    {Qt::Key_F7, 0x62, 0x10},    {Qt::Key_F8, 0x64, 0x10},       {Qt::Key_F9, 0x65, 0x10},
    {Qt::Key_F10, 0x6D, 0x10},   {Qt::Key_F11, 0x67, 0x10},      {Qt::Key_F12, 0x6F, 0x10},
    {Qt::Key_F13, 0x69, 0x10},   {Qt::Key_Tab, 0x30, 0x09},      {Qt::Key_Backspace, 0x33, 0x08},
    {Qt::Key_Help, 0x72, 0x05},  {Qt::Key_Delete, 0x75, 0x7F},   {Qt::Key_Home, 0x73, 0x01},
    {Qt::Key_End, 0x77, 0x04},   {Qt::Key_PageUp, 0x74, 0x0B},   {Qt::Key_PageDown, 0x79, 0x0C},
    {Qt::Key_Up, 0x7E, 0x1E},    {Qt::Key_Down, 0x7D, 0x1F},     {Qt::Key_Left, 0x7B, 0x1C},
    {Qt::Key_Right, 0x7C, 0x1D}, {Qt::Key_Clear, 0x47, 0x1B},    {Qt::Key_Space, 0x31, 0x20},
    {Qt::Key_Return, 0x24, 0x0D}, {Qt::Key_Escape, 0x35, 0x1B},  {Qt::Key_Enter, 0x24, 0x0D},
    {Qt::Key_Backtab, 0x30, 0x09},
};

// Read in both directions, from Qt to a code and back, so a modifier listed here survives the
// round trip and one that is not listed is dropped.
struct ModifierPair {
    Qt::KeyboardModifier qt;
    ShortcutKeyCode bit;
};
constexpr ModifierPair kModifiers[] = {
    {Qt::ControlModifier, kShortcutCommand},
    {Qt::ShiftModifier, kShortcutShift},
    {Qt::AltModifier, kShortcutOption},
    {Qt::MetaModifier, kShortcutControl},
};

// Shared by all separator rows. It has no entry of its own in mItems, so looking it up gives no
// item.
constexpr const char* kSeparatorGuid = "MenuFile|(-";
// Put before a submenu's key to make its row's GUID, and taken off again in itemTitle().
const std::string kSubmenuPrefix = "submenu:";

QString Text(const wchar_t* key, const wchar_t* fallback) {
    return QString::fromStdWString(CustomizeKeysText(key, fallback));
}

// The menus as their layout files give them: the menu bar, its menus and
// submenus as bars by their keys, and the toolbox's tools.
class ScreenShortcutMenus final : public IShortcutMenus {
public:
    // Hands out a copy, so a later re-reading of the layouts does not change what the caller
    // holds.
    std::map<std::string, MenuBarRecord> menuBars() override {
        read();
        return mBars;
    }
    std::optional<MenuItemRecord> itemForGuid(const std::string& guid) override {
        read();
        const auto found = mItems.find(guid);
        if (found == mItems.end()) return std::nullopt;
        return found->second;
    }
    // The text the menus and the toolbox show for the key; without its
    // mnemonic, every "&" marking one is dropped ("&&" stays one "&").
    bool itemTitle(const std::string& guid, bool noMnemonic, std::wstring& title) override {
        // Texts are stored under the plain key, so a submenu's prefix has to go before the lookup.
        const std::string key = guid.rfind(kSubmenuPrefix, 0) == 0 ? guid.substr(kSubmenuPrefix.size()) : guid;
        QString text = UI::ItemText(key);
        // Getting the key itself back is taken to mean that there is no text for it, and the base
        // class is asked instead.
        if (text == QString::fromStdString(key)) return IShortcutMenus::itemTitle(key, noMnemonic, title);
        if (noMnemonic) {
            QString plain;
            for (qsizetype i = 0; i < text.size(); ++i) {
                // Skips the mark and keeps the character after it: "&Save && Close" becomes "Save
                // & Close". A single "&" at the very end has nothing after it and stays.
                if (text[i] == '&' && i + 1 < text.size()) ++i;
                plain += text[i];
            }
            text = plain;
        }
        title = text.toStdWString();
        return true;
    }
    // As the menus' items show their shortcuts; a key they have no name
    // for in the words of the key list.
    std::wstring keyText(ShortcutKeyCode code) override {
        const QKeySequence sequence = KeySequenceOfCode(code);
        return sequence.isEmpty() ? IShortcutMenus::keyText(code)
                                  : sequence.toString(QKeySequence::NativeText).toStdWString();
    }
    std::map<std::string, ShortcutKeyCode> defaultShortcuts() override {
        read();
        return mDefaults;
    }
    // Brings the actions already built in the main window into line with the active table. Actions
    // are matched by object name, which must be the item's key.
    void shortcutsChanged() override {
        UI::QtUserExperience* framework = UI::CurrentFramework();
        if (framework == nullptr) return;
        read();
        for (QAction* action : framework->mainWindow().findChildren<QAction*>()) {
            const std::string key = action->objectName().toStdString();
            const auto item = mItems.find(key);
            // Leaves out unnamed actions, those the layouts do not list, and rows that open a bar
            // of their own, since a menu title takes no shortcut.
            if (key.empty() || item == mItems.end() || !item->second.subBar.empty()) continue;
            const QKeySequence sequence = KeySequenceOfCode(ShortcutService::instance().ShortcutForItem(key));
            // An empty sequence is set as well; that is how a removed shortcut leaves its action.
            action->setShortcut(sequence);
            // A tool's button names its key in its tooltip.
            if (auto* button = qobject_cast<QToolButton*>(action->parent()))
                button->setToolTip(sequence.isEmpty() ? UI::ItemText(key)
                                                      : UI::ItemText(key) + " (" + sequence.toString(QKeySequence::NativeText) + ")");
        }
    }
    bool lightEdition() override { return Feature::Enabled("Dorrimel-SCK-dialog"); }
    bool knows(const std::string& key) {
        read();
        return mItems.count(key) != 0;
    }

private:
    // Fills the three tables from the layouts and keeps them until the layout folder changes.
    // Every method that uses the tables calls this first, so none depends on another having run.
    void read() {
        UI::QtUserExperience* framework = UI::CurrentFramework();
        const std::string folder = framework ? framework->layoutFolder() : std::string();
        // mRead is needed beside the folder name: with no framework the folder is empty, just as
        // mFolder is at the start, and without the flag the first call would return with empty
        // tables.
        if (mRead && folder == mFolder) return;
        mRead = true;
        mFolder = folder;
        mBars.clear();
        mItems.clear();
        mDefaults.clear();
        std::string error;
        std::optional<UI::MenuBarLayout> bar;
        if (!folder.empty()) bar = UI::ReadMenuBarLayout(folder + "/MainOrvellaMenuBar.xml", error);
        // Used when there is no folder and also when reading the file gave nothing, so there is a
        // menu bar in either case.
        if (!bar) bar = UI::BuiltInMenuBar("MainOrvellaMenuBar");
        // The reference stays valid while add() inserts more bars, because std::map does not move
        // its elements.
        MenuBarRecord& main = mBars["MainOrvellaMenuBar"];
        main.name = "MainOrvellaMenuBar";
        for (const UI::MenuLayout& menu : bar->menus) {
            main.items.push_back(menu.titleKey);
            // The title key serves twice, as the row in the main bar and as the name of the bar it
            // opens.
            mItems[menu.titleKey] = {menu.titleKey, menu.titleKey};
            add(menu.titleKey, menu.items);
        }
        std::optional<UI::PaletteLayout> toolbox;
        if (!folder.empty()) toolbox = UI::ReadPaletteLayout(folder + "/Palettes/Toolbox.xml", error);
        // The toolbox falls back on its own, so a folder may supply one of the two layouts and not
        // the other.
        if (!toolbox) toolbox = UI::BuiltInToolbox();
        MenuBarRecord& tools = mBars["Toolbox"];
        tools.name = "Toolbox";
        addTools(tools, toolbox->controls);
    }
    // Lists one menu's rows in order and calls itself for submenus, so every level becomes a bar
    // of its own in mBars. Kinds other than the three handled are left out.
    void add(const std::string& barName, const std::vector<UI::ControlLayout>& items) {
        // Done before the loop so that a menu with no rows still has a named bar.
        mBars[barName].name = barName;
        for (const UI::ControlLayout& item : items) {
            switch (item.kind) {
            case UI::ControlLayout::Kind::Separator: mBars[barName].items.push_back(kSeparatorGuid); break;
            case UI::ControlLayout::Kind::Submenu: {
                // A submenu's key may also be an item's (the Window menu's
                // panel items): its row has a GUID of its own.
                const std::string guid = kSubmenuPrefix + item.key;
                mBars[barName].items.push_back(guid);
                mItems[guid] = {guid, guid};
                // A submenu with a fill or a table gets an empty bar; only one whose children
                // stand in the layout has them listed.
                add(guid, item.fill.empty() && item.table == 0 ? item.children : std::vector<UI::ControlLayout>());
                break;
            }
            case UI::ControlLayout::Kind::Item:
                mBars[barName].items.push_back(item.key);
                mItems[item.key] = {item.key, {}};
                note(item.key, item.shortcut);
                break;
            default: break;
            }
        }
    }
    // Flattens nested controls into one list, a tool before the tools inside it. Controls that are
    // not tools are not listed themselves, but their children are searched.
    void addTools(MenuBarRecord& tools, const std::vector<UI::ControlLayout>& controls) {
        for (const UI::ControlLayout& control : controls) {
            if (control.kind == UI::ControlLayout::Kind::Tool) {
                tools.items.push_back(control.key);
                mItems[control.key] = {control.key, {}};
                note(control.key, control.shortcut);
            }
            addTools(tools, control.children);
        }
    }
    // Records a layout shortcut as the default for its key. The first one found for a key is kept,
    // and a text that gives no key sequence or no code leaves the key without a default.
    void note(const std::string& key, const std::string& shortcut) {
        if (shortcut.empty() || mDefaults.count(key)) return;
        const QKeySequence sequence(QString::fromStdString(shortcut));
        if (sequence.isEmpty()) return;
        // Only the first key combination counts: "Ctrl+N" is stored as 'n' with the bit paired
        // with ControlModifier.
        const QKeyCombination combination = sequence[0];
        if (const auto code = ShortcutCodeOfKey(combination.key(), combination.keyboardModifiers()))
            mDefaults[key] = *code;
    }

    bool mRead = false;
    std::string mFolder;
    std::map<std::string, MenuBarRecord> mBars;
    std::map<std::string, MenuItemRecord> mItems;
    std::map<std::string, ShortcutKeyCode> mDefaults;
};

ScreenShortcutMenus& Menus() {
    return TheShellParts().held<ScreenShortcutMenus>();
}

// The menus and the toolbox take the active table's shortcuts when built.
class TableShortcuts final : public UI::IMenuShortcuts {
public:
    QKeySequence shortcutFor(const std::string& key, const QKeySequence& layout) override {
        // Keys outside the layouts keep the shortcut they came with. For known keys the table
        // decides, even when that means none.
        if (!Menus().knows(key)) return layout;
        return KeySequenceOfCode(ShortcutService::instance().ShortcutForItem(key));
    }
};

// The shortcut cell being edited: every key typed (Return, Tab and Escape
// among them) is a shortcut, never text.
class KeyEditor final : public QLineEdit {
public:
    KeyEditor(std::function<void(ShortcutKeyCode)> typed, QWidget* parent)
        : QLineEdit(parent), mTyped(std::move(typed)) {
        // Nothing typed or pasted may enter as text; the dialog sets the text after each key.
        setReadOnly(true);
        setObjectName("ShortcutEditor");
    }

protected:
    bool event(QEvent* event) override {
        // Accepting this makes Qt deliver the combination here as a key press; otherwise an action
        // with the same shortcut would run.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        // Caught in event() because QWidget moves the focus on Tab before keyPressEvent() is
        // called. Every press ends here, even one without a code, so Escape does not close the
        // dialog during an edit.
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (const auto code = ShortcutCodeOfKey(key->key(), key->modifiers())) mTyped(*code);
            return true;
        }
        return QLineEdit::event(event);
    }

private:
    std::function<void(ShortcutKeyCode)> mTyped;
};

// A view on CustomizeKeysController, which holds the key sets, the pages and the state of the
// edit. Buttons end any edit as needed, call the controller and then refresh() from its answers.
// The dialog itself keeps only the tree's rows, which rows were expanded, and the open cell
// editor.
class CustomizeKeysDialog final : public QDialog {
public:
    CustomizeKeysDialog() {
        setObjectName("CustomizeKeysWindow");
        setWindowTitle(Text(L"Title", L"Customize Keys"));
        auto* layout = new QVBoxLayout(this);
        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(Text(L"KeySetLabel", L"Key set:")));
        mSets = new QComboBox;
        mSets->setObjectName("KeySetPopUp");
        top->addWidget(mSets, 1);
        mNew = button(top, "NewButton", Text(L"NewButton", L"New..."), [this] { act([&] { mKeys.newSet(); }); });
        mOpen = button(top, "OpenButton", Text(L"OpenButton", L"Open..."), [this] { act([&] { mKeys.openSet(); }); });
        mSave = button(top, "SaveButton", Text(L"SaveButton", L"Save..."), [this] { act([&] { mKeys.saveSet(); }); });
        mDelete = button(top, "DeleteButton", Text(L"DeleteButton", L"Delete"), [this] { act([&] { mKeys.deleteSet(); }); });
        layout->addLayout(top);

        auto* pages = new QHBoxLayout;
        pages->addWidget(new QLabel(Text(L"ShortcutsLabel", L"Shortcuts:")));
        mPages = new QComboBox;
        mPages->setObjectName("ShortcutsPopUp");
        mPages->addItems({Text(L"ApplicationMenusItem", L"Application Menus"), Text(L"PaletteMenusItem", L"Palette Menus"),
                          Text(L"ToolsItem", L"Tools"), Text(L"OtherItem", L"Other")});
        pages->addWidget(mPages, 1);
        // Writes the list without closing the cell editor, so an edit under way carries on.
        mExport = button(pages, "ExportToHTMLButton", Text(L"ExportToHTMLButton", L"Export to HTML..."), [this] {
            mKeys.exportHtml();
            refresh();
        });
        layout->addLayout(pages);

        mTree = new QTreeWidget;
        mTree->setObjectName("CustomizeKeysOutline");
        mTree->setColumnCount(2);
        mTree->setHeaderLabels({Text(L"ApplicationCommandsTableColumn", L"Command"), Text(L"ShortcutTableColumn", L"Shortcut")});
        mTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        mTree->header()->setStretchLastSection(false);
        mTree->header()->resizeSection(1, 180);
        mTree->setMinimumSize(560, 420);
        layout->addWidget(mTree, 1);

        auto* conflict = new QHBoxLayout;
        mConflictImage = new QLabel;
        mConflictImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
        conflict->addWidget(mConflictImage);
        mConflictText = new QLabel;
        mConflictText->setObjectName("ConflictText");
        mConflictText->setWordWrap(true);
        conflict->addWidget(mConflictText, 1);
        layout->addLayout(conflict);

        auto* edits = new QHBoxLayout;
        mAccept = button(edits, "AcceptButton", Text(L"AcceptButton", L"Accept"), [this] {
            // Accept has to come before closeEditor(), which tells the controller that the edit
            // has ended.
            mKeys.accept();
            closeEditor();
            refresh();
        });
        mGoTo = button(edits, "GoToConflictButton", Text(L"GoToConflictButton", L"Go to Conflict"), [this] { goToConflict(); });
        mUndo = button(edits, "UndoButton", Text(L"UndoButton", L"Undo"), [this] { act([&] { mKeys.undo(); }); });
        edits->addStretch(1);
        mReset = button(edits, "ResetButton", Text(L"ResetButton", L"Reset"), [this] { act([&] { mKeys.reset(); }); });
        mDefaults = button(edits, "DefaultsButton", Text(L"DefaultsButton", L"Defaults"), [this] { act([&] { mKeys.defaults(); }); });
        layout->addLayout(edits);

        auto* end = new QHBoxLayout;
        end->addStretch(1);
        button(end, "CancelButton", DialogText(L"Cancel"), [this] {
            // The edit is ended before the controller is told to cancel, and the same goes for OK
            // below. done() closes the dialog without passing through reject().
            closeEditor();
            mKeys.cancel();
            done(QDialog::Rejected);
        });
        QPushButton* ok = button(end, "OKButton", DialogText(L"OK"), [this] {
            closeEditor();
            mKeys.ok();
            done(QDialog::Accepted);
        });
        ok->setAutoDefault(false);
        layout->addLayout(end);

        // Filling the list here or later does not switch sets, because activated is sent only for
        // the user's own choice.
        fillSets();
        QObject::connect(mSets, &QComboBox::activated, this, [this](int index) {
            act([&] { mKeys.switchSet(size_t(index)); });
        });
        QObject::connect(mPages, &QComboBox::activated, this, [this](int index) {
            closeEditor();
            showPage(index);
        });
        QObject::connect(mTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
            // A click in the shortcut column edits that cell; any other
            // click ends the edit under way.
            if (column == 1)
                startEditing(item);
            else if (item != mEditing)
                closeEditor();
        });
        // Comes before refresh(), which compares against the page and generation noted here and so
        // finds nothing to rebuild.
        buildTree();
        refresh();
    }

    // The row of a GUID on the page shown, or null.
    QTreeWidgetItem* itemOf(const std::string& guid) const {
        for (const auto& [item, row] : mRowOf)
            if (row->guid == guid) return item;
        return nullptr;
    }
    CustomizeKeysController& keys() { return mKeys; }

    void startEditing(QTreeWidgetItem* item) {
        const auto found = mRowOf.find(item);
        // Only a known, changeable row without children takes a shortcut; a click on a menu's own
        // row does nothing.
        if (found == mRowOf.end() || found->second->readOnly || !found->second->children.empty()) return;
        // The previous edit must be ended before beginEdit(), since the dialog keeps one editor at
        // a time.
        closeEditor();
        mKeys.beginEdit(found->second);
        mEditing = item;
        mEditor = new KeyEditor([this](ShortcutKeyCode code) { typed(code); }, mTree);
        mEditor->setText(QString::fromStdWString(found->second->keyString));
        // The tree takes ownership of the editor and deletes it when the cell's widget is removed,
        // so the dialog never deletes it.
        mTree->setItemWidget(item, 1, mEditor);
        mEditor->setFocus();
        mEditor->selectAll();
    }

protected:
    // The close box neither stores nor cancels.
    void reject() override {
        // Also reached by Escape when no cell is being edited. The edit is ended so that the cell
        // editor does not outlast it.
        closeEditor();
        QDialog::reject();
    }

private:
    static QString DialogText(const wchar_t* key) {
        bool found = false;
        const std::wstring text = Platform::String::Table::instance()->getString(L"Dialogs", key, found);
        // A missing or empty string falls back to the key, which is itself readable: "Cancel" or
        // "OK".
        return found && !text.empty() ? QString::fromStdWString(text) : QString::fromWCharArray(key);
    }
    QPushButton* button(QHBoxLayout* row, const char* name, const QString& text, std::function<void()> pressed) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        // Without this, Return could press one of the buttons, as QDialog makes its push buttons
        // automatic defaults.
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, this, [pressed = std::move(pressed)] { pressed(); });
        row->addWidget(b);
        return b;
    }
    // Every action but Accept and Export ends the edit first.
    void act(const std::function<void()>& action) {
        closeEditor();
        action();
        refresh();
    }
    // Ends the edit in the controller and puts plain text back in the cell. Does nothing when no
    // cell is open, so callers need not check.
    void closeEditor() {
        if (mEditor == nullptr) return;
        // Told first, so that the row's key string read below is the one that holds after the
        // edit.
        mKeys.endEditing();
        QTreeWidgetItem* item = mEditing;
        // Cleared before the widget is removed, so a call that arrives during the removal finds no
        // edit to end.
        mEditor = nullptr;
        mEditing = nullptr;
        if (item && mRowOf.count(item)) {
            mTree->removeItemWidget(item, 1);
            item->setText(1, QString::fromStdWString(mRowOf[item]->keyString));
        }
    }
    // Runs for each key caught by the editor. The controller takes the code, the cell shows the
    // resulting text, and refresh() updates the conflict line and the buttons. The edit stays
    // open, so another key can follow.
    void typed(ShortcutKeyCode code) {
        mKeys.typed(code);
        if (mEditor) mEditor->setText(QString::fromStdWString(mKeys.currentObject()->keyString));
        refresh();
    }
    void goToConflict() {
        // The controller is not told that the edit ended, so it still has the current edit when it
        // is asked for the conflict.
        closeEditorWithoutEnding();
        const auto row = mKeys.goToConflict();
        // Must run before the search: the controller may have turned to another page, and its rows
        // exist in the tree only after this rebuild.
        refresh();
        if (!row) return;
        if (QTreeWidgetItem* item = itemOf(row->guid)) {
            // Opens every menu above the row; inside a collapsed parent it could not be scrolled
            // into view.
            for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) up->setExpanded(true);
            mTree->scrollToItem(item);
            startEditing(item);
        }
    }
    // Takes the editor off the cell but leaves the controller's edit as it is. Used when jumping
    // to a conflict and before the tree is emptied.
    void closeEditorWithoutEnding() {
        if (mEditor == nullptr) return;
        QTreeWidgetItem* item = mEditing;
        mEditor = nullptr;
        mEditing = nullptr;
        if (item) mTree->removeItemWidget(item, 1);
    }
    // Refills the whole list and selects the controller's current set, so indexes in the list
    // match those passed to switchSet().
    void fillSets() {
        mSets->clear();
        for (const KeySetEntry& set : mKeys.keySets().sets()) mSets->addItem(QString::fromStdWString(set.name));
        mSets->setCurrentIndex(int(mKeys.keySets().current()));
    }
    void showPage(int page) {
        // Has to come first: mRowOf and mShownPage still describe the page being left.
        remember();
        mKeys.showPage(page);
        buildTree();
    }
    // The titles of the expanded rows of the page shown.
    void remember() {
        // Kept separately for each page, so that going back to a page opens the same menus again.
        // Titles are stored because the tree items do not survive a rebuild.
        std::vector<std::wstring>& titles = mExpanded[mShownPage];
        titles.clear();
        for (const auto& [item, row] : mRowOf)
            if (item->isExpanded()) titles.push_back(row->title);
    }
    // Adds rows in order and their children beneath them, and records which row each tree item
    // shows. A null parent puts the rows at the top level.
    void addRows(QTreeWidgetItem* parent, const CustomizeKeysRows& rows) {
        for (const auto& row : rows) {
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(mTree);
            item->setText(0, QString::fromStdWString(row->title));
            item->setText(1, QString::fromStdWString(row->keyString));
            // Greys the shortcut of a row that startEditing() will refuse.
            if (row->readOnly) item->setForeground(1, palette().brush(QPalette::Disabled, QPalette::Text));
            mRowOf[item] = row;
            addRows(item, row->children);
        }
    }
    void buildTree() {
        // The editor and mEditing point into the tree and must be dropped before clear() deletes
        // its items.
        closeEditorWithoutEnding();
        // The keys are tree items about to be deleted, so they go first; a stale one could be
        // matched by a new item at the same address.
        mRowOf.clear();
        mTree->clear();
        mShownPage = mKeys.shownPage();
        addRows(nullptr, mKeys.page(mShownPage));
        // Expanded again by title: the first row of each title, top to bottom.
        for (const std::wstring& title : mExpanded[mShownPage]) {
            for (QTreeWidgetItemIterator it(mTree); *it; ++it)
                if ((*it)->text(0).toStdWString() == title && !(*it)->isExpanded()) {
                    (*it)->setExpanded(true);
                    // One row is opened for each remembered title. If two open rows had the same
                    // title, it was stored twice, and the second search passes over the row
                    // already opened.
                    break;
                }
        }
        // Noted last, as the state this tree was built from; refresh() rebuilds when the
        // controller's number differs.
        mGeneration = mKeys.generation();
    }
    // Brings the window into line with the controller and may be called after any action. The tree
    // is rebuilt only when the generation or page has changed; otherwise it stays, with its scroll
    // position and any open cell editor.
    void refresh() {
        if (mGeneration != mKeys.generation() || mShownPage != mKeys.shownPage()) {
            // Saves the open rows before buildTree() discards them, so a change on the same page
            // does not fold the menus.
            if (mShownPage == mKeys.shownPage()) remember();
            mPages->setCurrentIndex(mKeys.shownPage());
            buildTree();
            fillSets();
        }
        const bool shown = mKeys.conflictShown();
        // Escaped because the label receives markup for the italics below. The holder's name is
        // escaped in the same way, so a name with an ampersand is still found in the text.
        QString text = mKeys.conflictText().empty() ? QString() : QString::fromStdWString(mKeys.conflictText()).toHtmlEscaped();
        const QString holder = QString::fromStdWString(mKeys.conflictHolder()).toHtmlEscaped();
        // An empty name is skipped, since an empty search string would match at every position.
        if (!holder.isEmpty()) text.replace(holder, "<i>" + holder + "</i>");
        mConflictText->setText(text);
        mConflictImage->setVisible(shown);
        mAccept->setEnabled(mKeys.acceptEnabled());
        mGoTo->setEnabled(mKeys.goToConflictEnabled());
        mUndo->setEnabled(mKeys.undoEnabled());
        mReset->setEnabled(mKeys.resetEnabled());
        // Catches a change of the current set or of the number of sets that came without a
        // rebuild.
        if (mSets->currentIndex() != int(mKeys.keySets().current()) || mSets->count() != int(mKeys.keySets().sets().size()))
            fillSets();
    }

    CustomizeKeysController mKeys;
    QComboBox* mSets = nullptr;
    QComboBox* mPages = nullptr;
    QTreeWidget* mTree = nullptr;
    QLabel* mConflictImage = nullptr;
    QLabel* mConflictText = nullptr;
    QPushButton *mNew = nullptr, *mOpen = nullptr, *mSave = nullptr, *mDelete = nullptr, *mExport = nullptr;
    QPushButton *mAccept = nullptr, *mGoTo = nullptr, *mUndo = nullptr, *mReset = nullptr, *mDefaults = nullptr;
    // Shares ownership of the rows, so a tree item's row stays valid even if the controller builds
    // its pages anew before the tree follows.
    std::map<QTreeWidgetItem*, std::shared_ptr<CustomizeKeysRow>> mRowOf;
    std::vector<std::wstring> mExpanded[CustomizeKeysController::kPageCount];
    int mShownPage = 0;
    int mGeneration = -1;
    // Set and cleared together with mEditing; null means that no cell is open.
    KeyEditor* mEditor = nullptr;
    QTreeWidgetItem* mEditing = nullptr;
};

void CMDCustomizeKeys(const CMDParams&) { ShowCustomizeKeysDialog(); }

} // namespace

// Turns a Qt key with its modifiers into a shortcut code, with the character in the low byte, the
// virtual key in the next and the modifiers as further bits. F5 gives 0x60 and 0x10, so 0x6010.
// Keys that are not in the table, such as Shift on its own, give no code.
std::optional<ShortcutKeyCode> ShortcutCodeOfKey(int key, Qt::KeyboardModifiers modifiers) {
    ShortcutKeyCode code = 0;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Letters are stored in lower case whatever the Shift state, which only its bit records:
        // Ctrl+Shift+S is 's' with two modifier bits.
        code = ShortcutKeyCode('a' + (key - Qt::Key_A));
    } else if (key >= 0x21 && key <= 0x7E) {
        code = ShortcutKeyCode(key);
    } else {
        for (const SpecialKey& special : kSpecialKeys)
            if (special.qt == key) code = ShortcutKeyCode(special.virtualKey) << 8 | special.character;
        if (code == 0) return std::nullopt;
    }
    for (const ModifierPair& m : kModifiers)
        if (modifiers & m.qt) code |= m.bit;
    // Shift+Tab reaches Qt as Backtab: the code is Tab with Shift.
    if (key == Qt::Key_Backtab) code |= kShortcutShift;
    return code;
}

// The way back from a code to what Qt shows and listens for. The result is empty for an invalid
// code or a key Qt is not given here; callers treat that as no shortcut.
QKeySequence KeySequenceOfCode(ShortcutKeyCode code) {
    if (!IsShortcutKeyCode(code)) return {};
    const uint8_t character = uint8_t(code & 0xFF);
    const uint8_t virtualKey = uint8_t((code >> 8) & 0xFF);
    int key = 0;
    if (virtualKey == 0) {
        if (character < 0x21 || character > 0x7E) return {};
        // Undoes the lower case: 's' becomes 'S', 18 places after 'A', which is Key_S. Digits and
        // signs are their own Qt keys.
        key = std::isalpha(character) ? Qt::Key_A + (std::toupper(character) - 'A') : character;
    } else {
        for (const SpecialKey& special : kSpecialKeys)
            if (special.virtualKey == virtualKey && (special.character == character || virtualKey == 0x24 || virtualKey == 0x35)) {
                key = special.qt;
                break;
            }
        if (key == 0) return {};
    }
    int modifiers = 0;
    for (const ModifierPair& m : kModifiers)
        if (code & m.bit) modifiers |= m.qt;
    return QKeySequence(QKeyCombination(Qt::KeyboardModifiers(modifiers), Qt::Key(key)));
}

void ShowCustomizeKeysDialog() {
    // exec() waits for someone to close the window, which would never happen in an unattended run,
    // so the message is reported instead.
    if (UI::IsUnattended()) {
        UI::Report("The Customize Keys window needs someone at the screen; it is not shown.");
        return;
    }
    // Made anew each time, so the controller and the remembered open rows last only as long as
    // this window.
    CustomizeKeysDialog dialog;
    dialog.exec();
}

void RegisterCustomizeKeys() {
    static bool registered = false;
    // Keeps repeated calls from attaching the command again.
    if (registered) return;
    registered = true;
    ShortcutMenus::set(&Menus());
    // Menus ask this object while they are being built; those that already exist are updated by
    // shortcutsChanged() instead.
    UI::MenuShortcuts::set(&TheShellParts().held<TableShortcuts>());
    // The key-set files are asked for through the program's file dialogs in
    // the key-sets folder; failures and the caution are its alerts.
    static IKeySetDialogs dialogs;
    KeySetDialogs::set(&dialogs);
    (void)attach_command("MenuPreferences|Customize_Keys", &CMDCustomizeKeys, &CMDGenericUpdate);
}

} // namespace Zantiq::Orvella::App
