// Controls of palettes and dialogs made from their layout records and bound
// to the program: a control with a data source shows the source's value and
// writes the user's changes back; a button fires its event responder or runs
// its command; a control with an update category enters the update table,
// so that the update dispatchers enable it and push values to it.
#pragma once

class QListWidget;

#include "databinding/palette_object_proxy.h"
#include "databinding/typed_data_source.h"
#include "ui/layout_files.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::UI {

// The text of an item key: the item strings of the menus first, then the
// program's string table; the key itself when neither has it.
QString ItemText(const std::string& key);

// Whether a row (a property bar, a bar's section, a dialog's row) shows the
// control's name before it: a slider's or a pop-up's.
bool NamedInARow(const ControlLayout& control);

// Fills a menu from menu items as they are now: each enabled and checked as
// its update function says and run by `run` when chosen; a list shows its
// source's entries, the selected one checked, and a pick selects the entry
// (the source is looked up again at the pick: it may have gone).
void FillCommandMenu(QMenu* menu, const std::vector<ControlLayout>& items,
                     const std::function<void(const std::string&)>& run);

// A control as the update dispatchers and the palette function dispatcher
// see it: each pushed value goes to the matching hook (an absent hook ignores
// it), and the getters answer the control's value when it reports a change.
// It enters the update table for its category on construction (a category
// that cannot take it is reported) and leaves it on destruction; with
// category -1 it only carries values.
class ControlUpdateObject : public DataBinding::IPaletteObject {
public:
    explicit ControlUpdateObject(short category);
    ~ControlUpdateObject() override;
    ControlUpdateObject(const ControlUpdateObject&) = delete;
    ControlUpdateObject& operator=(const ControlUpdateObject&) = delete;

    short GetType() const override { return 0; }
    void Update(bool) override {
        if (onUpdate) onUpdate();
    }
    void Enable(bool enable, bool) override {
        if (onEnable) onEnable(enable);
    }
    bool HasFixed() override { return bool(getFixed); }
    bool HasShort() override { return bool(getShort); }
    bool HasBool() override { return bool(getBool); }
    bool HasString() override { return false; }
    int GetFixed() override { return getFixed ? getFixed() : 0; }
    short GetShort() override { return getShort ? getShort() : short(0); }
    bool GetBool() override { return getBool ? getBool() : false; }
    void GetString(TKvoStringUTF8&) override {}
    void SetBool(bool value, bool) override {
        if (onBool) onBool(value);
    }
    void SetShort(short value, bool) override {
        if (onShort) onShort(value);
    }
    void SetFixed(int value, bool) override {
        if (onFixed) onFixed(value);
    }
    void SetPixel(unsigned int, bool) override {}
    void SetString(const TKvoStringUTF8& value, bool) override {
        if (onString) onString(value);
    }

    short category() const { return mCategory; }

    std::function<void()> onUpdate;
    std::function<void(bool)> onEnable;
    std::function<void(bool)> onBool;
    std::function<void(short)> onShort;
    std::function<void(int)> onFixed;
    std::function<void(const TKvoStringUTF8&)> onString;
    std::function<int()> getFixed; // 16.16
    std::function<short()> getShort;
    std::function<bool()> getBool;

private:
    short mCategory;
};

// Everything that keeps the controls of one palette or dialog bound; it must
// go before the widgets' owner does (the widgets themselves may go first).
// Reports a change of a control to its function through the palette function
// dispatcher, with the object that carries the control's value.
void ReportToFunction(const std::string& function, DataBinding::IPaletteObject* object);

// A button that runs a command shows what a click on it does now, as the
// command's menu item does ("Stop Recording Script..." while recording);
// a command that names no state keeps the button's own text. Buttons of no
// command are left alone.
void RefreshCommandButton(QWidget* button);

class ControlBindings {
public:
    ControlBindings();
    ~ControlBindings();
    ControlBindings(const ControlBindings&) = delete;
    ControlBindings& operator=(const ControlBindings&) = delete;

    // The widget of one control record (null for a toolbox tool, which the
    // toolbox builds itself), bound as the record says.
    QWidget* build(const ControlLayout& control, QWidget* parent);
    // A new update object for the category (-1: one that only carries values).
    ControlUpdateObject& updateObject(short category);
    // Keeps the widget enabled while the bool source of that name is true.
    void enableBy(QWidget* widget, const std::string& source);

private:
    std::vector<std::unique_ptr<DataBinding::IDataListener>> mListeners;
    std::vector<std::unique_ptr<ControlUpdateObject>> mUpdateObjects;
    std::vector<std::unique_ptr<DataBinding::Event>> mEvents;
    std::vector<std::unique_ptr<DataBinding::IEventResponder>> mResponders;
    // The context of connections that can fire while the widgets are torn
    // down (a line losing the focus reports that it is done): declared last,
    // it goes first and takes them with it before the bindings go.
    std::unique_ptr<QObject> mAlive = std::make_unique<QObject>();

    // The widget of a control of its kind, bound to its sources, category
    // (object, null for none) and function.
    QWidget* buildKind(const ControlLayout& control, QWidget* parent, ControlUpdateObject* object);
    // Binds what every kind of control shares: its category's enabled state
    // and pushed value, its name, the sources that enable and show it.
    void bindCommon(const ControlLayout& control, QWidget* made, ControlUpdateObject* object);
    // The update object that carries a control's value to its function: its
    // category's, else one of its own.
    ControlUpdateObject& functionCarrier(ControlUpdateObject* object);
    // A new click event, kept while the bindings are.
    DataBinding::EventClick* clickEvent();
    QWidget* buildCheckBox(const ControlLayout& control, QWidget* parent, ControlUpdateObject* object);
    // Text or a picture; one that takes the pointer reports its clicks and drags.
    QWidget* buildLabel(const ControlLayout& control, QWidget* parent, ControlUpdateObject* object);
    // A button that fires its event, reports to its function or runs its command.
    QWidget* buildButton(const ControlLayout& control, QWidget* parent);
    // A field of text, a number or one coordinate of a point.
    QWidget* buildTextField(const ControlLayout& control, QWidget* parent);
    QWidget* buildRadio(const ControlLayout& control, QWidget* parent);
    // A button in its source's colour that opens a colour picker.
    QWidget* buildColorButton(const ControlLayout& control, QWidget* parent);
    QWidget* buildPopup(const ControlLayout& control, QWidget* parent, ControlUpdateObject* object);
    QWidget* buildSlot(const ControlLayout& control, QWidget* parent);
    // The children in a grid of the record's columns, and in one line.
    QWidget* buildGroup(const ControlLayout& control, QWidget* parent);
    QWidget* buildRow(const ControlLayout& control, QWidget* parent);
    QWidget* buildGradientBar(const ControlLayout& control, QWidget* parent);
    // A slider bound to its source, category and function, in a row with its
    // number when it shows one.
    QWidget* buildSlider(const ControlLayout& control, QWidget* parent, ControlUpdateObject* object);
    QWidget* buildColorControl(const ControlLayout& control, QWidget* parent);
    QWidget* buildLibraryControl(const ControlLayout& control, QWidget* parent);
    // Binds a library list to a collection's current library; false when no
    // collection of that name exists yet.
    bool bindLibraryControl(QListWidget* view, const std::string& source);
    QWidget* buildListControl(const ControlLayout& control, QWidget* parent);
    QWidget* buildFormattedField(const ControlLayout& control, QWidget* parent);
    // The mixer's pad and swatches, and a button with a drop-down menu.
    QWidget* buildMixerControl(const ControlLayout& control, QWidget* parent);
    QWidget* buildMenuButton(const ControlLayout& control, QWidget* parent);
    // A button that opens the controls it folds away in a panel below it.
    QWidget* buildFold(const ControlLayout& control, QWidget* parent);
    // The nodes of a tree source, rebuilt when the source changes and one
    // node's text updated on its "node-changed".
    QWidget* buildTreeControl(const ControlLayout& control, QWidget* parent);
};

} // namespace Zantiq::Orvella::UI
