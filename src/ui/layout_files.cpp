#include "ui/layout_files.h"

#include "commands/command_table.h"
#include "commands/dialog_layout_source.h"
#include "commands/item_names.h"

#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>

namespace Zantiq::Orvella::UI {
namespace {

// Layout files are small; anything larger is not one.
constexpr qint64 kMaxLayoutBytes = 1 << 20;
constexpr int kMaxDepth = 16;

// One element of a layout file with its attributes and children.
struct Node {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::vector<Node> children;
    qint64 line = 0;

    const std::string* attribute(const std::string& key) const {
        const auto it = attributes.find(key);
        return it == attributes.end() ? nullptr : &it->second;
    }
    std::string value(const std::string& key, const std::string& fallback = {}) const {
        const std::string* found = attribute(key);
        return found ? *found : fallback;
    }
};

// Thrown inside this file only: a fault of the file being read.
struct LayoutFault {
    std::string text;
};

[[noreturn]] void fault(const Node& node, const std::string& text) {
    throw LayoutFault{"line " + std::to_string(node.line) + ": " + text};
}

bool readNode(QXmlStreamReader& xml, Node& node, int depth) {
    if (depth > kMaxDepth) {
        xml.raiseError(QStringLiteral("elements nested too deeply"));
        return false;
    }
    node.name = xml.name().toString().toStdString();
    node.line = xml.lineNumber();
    for (const QXmlStreamAttribute& a : xml.attributes())
        node.attributes[a.name().toString().toStdString()] = a.value().toString().toStdString();
    while (xml.readNextStartElement()) {
        node.children.emplace_back();
        if (!readNode(xml, node.children.back(), depth + 1)) return false;
    }
    return !xml.hasError();
}

// The root element read from `xml`, which must be called rootName.
Node readRoot(QXmlStreamReader& xml, const char* rootName) {
    Node root;
    if (!xml.readNextStartElement() || !readNode(xml, root, 0)) {
        const std::string why =
            xml.hasError() ? xml.errorString().toStdString() : std::string("no root element");
        throw LayoutFault{"line " + std::to_string(xml.lineNumber()) + ": " + why};
    }
    // Anything but whitespace and comments after the root is a fault too.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) throw LayoutFault{"more than one root element"};
    }
    if (xml.hasError())
        throw LayoutFault{"line " + std::to_string(xml.lineNumber()) + ": " +
                          xml.errorString().toStdString()};
    if (root.name != rootName)
        fault(root, "the root element must be <" + std::string(rootName) + ">");
    return root;
}

// The root element of the file, which must be called rootName.
Node readFile(const std::string& path, const char* rootName) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) throw LayoutFault{"cannot be read"};
    if (file.size() > kMaxLayoutBytes) throw LayoutFault{"is larger than a layout file can be"};
    QXmlStreamReader xml(&file);
    return readRoot(xml, rootName);
}

// The root element of a layout held as text.
Node readText(const std::string& text, const char* rootName) {
    if (qint64(text.size()) > kMaxLayoutBytes) throw LayoutFault{"is larger than a layout file can be"};
    QXmlStreamReader xml(QByteArray::fromStdString(text));
    return readRoot(xml, rootName);
}

const std::string& required(const Node& node, const std::string& key) {
    const std::string* found = node.attribute(key);
    if (!found || found->empty())
        fault(node, "<" + node.name + "> needs a \"" + key + "\" attribute");
    return *found;
}

template <class Int>
Int number(const Node& node, const std::string& key, Int fallback, long long low, long long high) {
    const std::string* text = node.attribute(key);
    if (!text) return fallback;
    long long value = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc() || stop != end || value < low || value > high)
        fault(node, "\"" + key + "\" must be a number from " + std::to_string(low) + " to " +
                        std::to_string(high));
    return Int(value);
}

bool flag(const Node& node, const std::string& key, bool fallback) {
    const std::string* text = node.attribute(key);
    if (!text) return fallback;
    if (*text == "true" || *text == "1") return true;
    if (*text == "false" || *text == "0") return false;
    fault(node, "\"" + key + "\" must be true or false");
}

// The update category a control follows, by its name in the category table
// ("Current Tool"); -1 without one.
short categoryOf(const Node& node) {
    const std::string* name = node.attribute("category");
    if (!name) return -1;
    const int category = NameToCategory(name->c_str());
    if (category < 0) fault(node, "\"category\" names no update category: \"" + *name + "\"");
    return short(category);
}

// The function a control reports its changes to, by its name in the
// command-name table ("Set Brush Opacity"); empty without one.
std::string functionOf(const Node& node) {
    const std::string name = node.value("function");
    if (!name.empty() && NameToCommand(name.c_str()) < 0)
        fault(node, "\"function\" names no control function: \"" + name + "\"");
    return name;
}

// The tools whose property bar a palette is: "tool" on its root, one tool
// number or several with commas ("4,5"); none without it.
std::vector<short> barToolsOf(const Node& node) {
    std::vector<short> tools;
    const std::string* text = node.attribute("tool");
    if (!text) return tools;
    const char* at = text->data();
    const char* end = at + text->size();
    for (;;) {
        const char* comma = std::find(at, end, ',');
        int value = 0;
        const auto [stop, error] = std::from_chars(at, comma, value);
        if (at == comma || error != std::errc() || stop != comma || value < 1 || value > 37)
            fault(node, "\"tool\" must be tool numbers from 1 to 37, separated by commas");
        if (std::find(tools.begin(), tools.end(), short(value)) == tools.end()) tools.push_back(short(value));
        if (comma == end) break;
        at = comma + 1;
    }
    return tools;
}

ControlLayout readMenuItem(const Node& node, bool listsAllowed = false) {
    ControlLayout item;
    if (node.name == "list" && listsAllowed) {
        item.kind = ControlLayout::Kind::MenuList;
        item.source = required(node, "source");
        // fill="toggles": each entry's flag is its check mark, and every
        // entry can be chosen (a list of things to show or hide).
        // fill="submenus": each entry is a submenu showing the list named by
        // the list's item command followed by the entry's key.
        item.fill = node.value("fill");
        if (!item.fill.empty() && item.fill != "toggles" && item.fill != "submenus")
            fault(node, "a list's fill is \"toggles\", \"submenus\" or nothing");
    } else if (node.name == "separator") {
        item.kind = ControlLayout::Kind::Separator;
    } else if (node.name == "item") {
        item.key = required(node, "key");
        item.shortcut = node.value("shortcut");
        item.alias = node.value("alias");
        item.palette = node.value("palette");
        item.category = categoryOf(node);
    } else if (node.name == "submenu") {
        item.kind = ControlLayout::Kind::Submenu;
        item.key = required(node, "title");
        item.fill = node.value("fill");
        if (!item.fill.empty() && item.fill != "layouts")
            fault(node, "\"fill\" can only be layouts");
        if (!item.fill.empty() && !node.children.empty())
            fault(node, "a filled submenu holds no items");
        // table="N": the program's own menu N of its menu table.
        item.table = number<short>(node, "table", 0, 1, 32767);
        if (item.table != 0 && (!item.fill.empty() || !node.children.empty()))
            fault(node, "a submenu of the menu table holds no items and is filled by nobody else");
        for (const Node& child : node.children)
            item.children.push_back(readMenuItem(child, listsAllowed));
    } else {
        fault(node, "<" + node.name + "> is not a menu element");
    }
    return item;
}

// The most steps a slider's end lies from 0.
constexpr int kMostSliderSteps = 1000000;

// The ends a dialog's slider without "min" and "max" shows: those the
// declared slider of its source gives (a palette's, without `declared`, shows
// 0 to 100). A slider with neither is refused, not shown without a range.
std::optional<Commands::SliderEnds> declaredEnds(const Node& node, const std::string& source,
                                                 const Commands::IDialogLayoutSource* declared) {
    if (declared == nullptr || node.attribute("min") != nullptr || node.attribute("max") != nullptr)
        return std::nullopt;
    if (source.empty())
        fault(node,
              "a <slider> without \"min\" and \"max\" needs the \"source\" of a declared slider");
    std::optional<Commands::SliderEnds> ends = declared->sliderEnds(source);
    if (!ends)
        fault(node, "the <slider> of \"" + source +
                        "\" has no \"min\" and \"max\", and no declared slider of that source "
                        "gives its ends");
    return ends;
}

// A declared end in a slider's steps.
int stepsOf(const Node& node, double end, int scale) {
    const double steps = std::round(end * scale);
    if (!(std::abs(steps) <= kMostSliderSteps))
        fault(node, "the declared ends lie beyond " + std::to_string(kMostSliderSteps) + " steps");
    return int(steps);
}

ControlLayout readControl(const Node& node, bool toolsAllowed,
                          const Commands::IDialogLayoutSource* declared = nullptr);

// Each reader below fills the control of one element from its attributes
// and children; readControl picks the reader by the element's name. A
// dialog's readers see the sliders its sources declare.
using DeclaredSliders = const Commands::IDialogLayoutSource*;

void readToolElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::Tool;
    control.key = required(node, "key");
    control.tool = number<short>(node, "tool", 0, 1, 37);
    if (control.tool == 0) fault(node, "<tool> needs a \"tool\" number");
    control.shortcut = node.value("shortcut");
    control.event = node.value("doubleclick"); // the event a double-click on it fires
}

void readCheckBoxElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::CheckBox;
    control.key = required(node, "text");
    control.source = node.value("source");
    control.function = functionOf(node);
    control.category = categoryOf(node);
}

void readSliderElement(const Node& node, ControlLayout& control, DeclaredSliders declared) {
    control.kind = ControlLayout::Kind::Slider;
    control.key = node.value("text");
    control.source = node.value("source");
    const std::optional<Commands::SliderEnds> ends =
        declaredEnds(node, control.source, declared);
    control.scale = number<int>(node, "scale", ends ? ends->scale : 1, 1, 10000);
    if (ends) {
        control.minimum = stepsOf(node, ends->least, control.scale);
        control.maximum = stepsOf(node, ends->most, control.scale);
    } else {
        control.minimum = number<int>(node, "min", 0, -kMostSliderSteps, kMostSliderSteps);
        control.maximum = number<int>(node, "max", 100, -kMostSliderSteps, kMostSliderSteps);
    }
    if (control.minimum > control.maximum) fault(node, "\"min\" lies above \"max\"");
    control.length = number<int>(node, "length", 0, 0, 1000);
    control.percent = flag(node, "percent", false);
    // log="true": a drag along it changes the value by a ratio (its
    // ends above 0); the keys still step it by its steps.
    control.logarithmic = flag(node, "log", false);
    if (control.logarithmic && (control.minimum < 1 || control.maximum <= control.minimum))
        fault(node, "a slider in ratios needs ends above 0");
    if (control.percent && control.minimum == control.maximum) fault(node, "a percentage needs a range");
    // fixed="true": the source holds 16.16 and the slider's position is
    // value / scale (max 4, scale 4: five steps from 0 to 1).
    control.fixed = flag(node, "fixed", false);
    // degrees="true": the source holds radians and the slider's range
    // and steps are in degrees (min -180, max 180: a whole turn).
    control.degrees = flag(node, "degrees", false);
    if (control.degrees && control.fixed) fault(node, "an angle in degrees takes no \"fixed\"");
    // Declared ends are in the units the slider shows, degrees for one in
    // degrees; those of one over 16.16 would be in the source's own.
    if (ends && control.fixed)
        fault(node, "a <slider> over 16.16 gives its own \"min\" and \"max\"");
    control.function = functionOf(node);
    control.category = categoryOf(node);
}

void readLabelElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::Label;
    control.key = node.value("text");
    control.source = node.value("source");
    control.category = categoryOf(node); // a text the program sends, when named
    if (control.key.empty() && control.source.empty() && control.category < 0)
        fault(node, "<label> needs \"text\" or \"source\"");
    // A label whose source is a picture file's path shows the picture.
    const std::string picture = node.value("picture", "false");
    if (picture != "true" && picture != "false") fault(node, "\"picture\" is true or false");
    control.icons = picture == "true";
    // A picture label may tell events of the pointer over it (see
    // user_experience.h).
    control.event = node.value("mouse");
    control.mouseDown = node.value("mousedown");
    control.mouseDrag = node.value("mousedrag");
    control.mouseUp = node.value("mouseup");
    control.area = node.value("area");
    control.modifiers = node.value("modifiers");
    control.cursor = node.value("cursor");
    const bool pointed = !control.event.empty() || !control.mouseDown.empty() || !control.mouseDrag.empty() ||
                         !control.mouseUp.empty() || !control.modifiers.empty() || !control.cursor.empty();
    if ((pointed || !control.area.empty()) && !control.icons)
        fault(node, "\"mouse\", \"mousedown\", \"mousedrag\", \"mouseup\", \"modifiers\", \"cursor\" and "
                    "\"area\" need picture=\"true\"");
}

void readButtonElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::Button;
    control.key = required(node, "text");
    control.event = node.value("event");
    control.alias = node.value("command"); // the command it runs, if not an event
    control.function = functionOf(node);
}

// The rows of a layers data source.
void readLayerListElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::LayerList;
    control.source = required(node, "source");
}

// The rows of the channels list, their icons sized by a short source.
void readChannelListElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::ChannelList;
    control.source = required(node, "source");
    control.sizeSource = node.value("size");
}

// A choice among the entries of a list data source.
void readListChoiceElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::ListChoice;
    control.source = required(node, "source");
}

// Edits the HSV colour word of its source; "size" names a short
// source whose 1 makes the wheel small.
void readColorWheelElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::ColorWheel;
    control.source = required(node, "source");
    control.sizeSource = node.value("size");
}

// Shows the RGB colour word of its source; a click sets `target`.
void readColorSwatchElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::ColorSwatch;
    control.key = node.value("text");
    control.source = required(node, "source");
    control.target = node.value("target");
    const std::string value = node.value("value", "true");
    if (value != "true" && value != "false") fault(node, "\"value\" is true or false");
    control.targetValue = value == "true";
}

// A line of text that edits its string source, or its number source
// when the line is done (Enter or leaving it).
void readTextFieldElement(const Node& node, ControlLayout& control, DeclaredSliders declared) {
    control.kind = ControlLayout::Kind::TextField;
    control.key = node.value("text");
    control.source = required(node, "source");
    control.decimals = number<int>(node, "decimals", -1, 0, 6);
    // fixed="true": the number source holds 16.16 and the line shows pixels.
    const std::string fixed = node.value("fixed", "false");
    if (fixed != "true" && fixed != "false") fault(node, "\"fixed\" is true or false");
    control.fixed = fixed == "true";
    // format="...": the formatter source that shows and reads the number.
    control.format = node.value("format");
    if (!control.format.empty() && control.fixed) fault(node, "a formatted field takes no \"fixed\"");
    // degrees="true": the number source holds radians and the line shows degrees.
    control.degrees = flag(node, "degrees", false);
    if (control.degrees && (control.fixed || !control.format.empty()))
        fault(node, "an angle in degrees takes no \"fixed\" or \"format\"");
    // part="x" or "y": one coordinate of a point source.
    control.part = node.value("part");
    if (!control.part.empty() && control.part != "x" && control.part != "y") fault(node, "\"part\" is x or y");
    if (!control.part.empty() && !control.format.empty()) fault(node, "a point's coordinate takes no \"format\"");
    // A dialog's plain line over a declared slider's source shows the
    // decimals it declares, where the file gives none.
    const bool plain =
        !control.fixed && !control.degrees && control.format.empty() && control.part.empty();
    if (declared != nullptr && plain && node.attribute("decimals") == nullptr)
        if (const std::optional<Commands::SliderEnds> ends =
                declared->sliderEnds(control.source))
            control.decimals = ends->decimals;
}

// The colours of a list source keyed by colour words; a click selects.
void readColorSetElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::ColorSet;
    control.source = required(node, "source");
}

// The items of the current library of a collection (its library list
// source); choosing one installs it.
void readLibraryItemsElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::LibraryItems;
    control.source = required(node, "source");
}

// The rows of a list source (with their pictures when "icons" is
// true); choosing a row selects it in the list.
void readItemListElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::ItemList;
    control.source = required(node, "source");
    const std::string icons = node.value("icons", "false");
    if (icons != "true" && icons != "false") fault(node, "\"icons\" is true or false");
    control.icons = icons == "true";
    // iconwidth="N" iconheight="N": the pictures' size (48 x 48 unless given).
    control.iconWidth = number<int>(node, "iconwidth", 48, 8, 512);
    control.iconHeight = number<int>(node, "iconheight", 48, 8, 512);
    // The event told which row's library item the pointer rests on.
    control.event = node.value("hover");
}

// The nodes of a tree source; a double click on one tells `event` its identifier.
void readTreeElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::Tree;
    control.source = required(node, "source");
    control.event = node.value("event");
    if (!node.children.empty()) fault(node, "<tree> holds no elements");
}

// One choice of a string or number source: chosen while the source
// holds `value`, and choosing it sets that value.
void readRadioElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::Radio;
    control.key = required(node, "text");
    control.source = required(node, "source");
    control.value = required(node, "value");
}

// Shows the RGB colour word of its source; a click asks for a colour.
void readColorButtonElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::ColorButton;
    control.key = node.value("text");
    control.source = required(node, "source");
    control.event = node.value("event"); // fired at a click, before the colour is asked for
}

// A fixed choice of texts: it shows the choice whose value its
// category pushes, and reports the chosen one's value to its function.
void readPopupElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::Popup;
    control.key = node.value("text");
    control.function = functionOf(node);
    // source="...": a number source that holds the chosen value.
    control.source = node.value("source");
    for (const Node& child : node.children) {
        if (child.name != "choice") fault(child, "<popup> holds only <choice> elements");
        ControlLayout choice;
        choice.kind = ControlLayout::Kind::Choice;
        choice.key = required(child, "text");
        choice.choiceValue = number<short>(child, "value", short(control.children.size()), -32768, 32767);
        for (const ControlLayout& other : control.children)
            if (other.choiceValue == choice.choiceValue)
                fault(child, "a second choice of value " + std::to_string(choice.choiceValue));
        control.children.push_back(std::move(choice));
    }
    if (control.children.empty()) fault(node, "<popup> needs at least one <choice>");
}

// An external slot: shows the fragment file its string source names
// (below the layouts folder), swapped whenever the source changes.
// A property bar's sections are slots too.
void readSlotElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::Slot;
    control.source = required(node, "source");
    control.row = flag(node, "row", false);
}

// The colour mixer's pad, drawn from the pad the program registers.
void readMixerPadElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::MixerPad;
    if (!node.children.empty()) fault(node, "<mixerpad> holds no elements");
}

// An area to draw a stroke on; every touch, move and lift fires `event`.
void readScratchPadElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::ScratchPad;
    control.event = required(node, "event");
    if (!node.children.empty()) fault(node, "<scratchpad> holds no elements");
}

// The gradient editor's bar: draws the editor map of its source and
// writes what the user does in it into its target.
void readGradientBarElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::GradientBar;
    control.source = required(node, "source");
    control.target = required(node, "target");
    if (!node.children.empty()) fault(node, "<gradientbar> holds no elements");
}

// The mixer's swatches of a list source; a click fires `event`.
void readMixerSwatchesElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::MixerSwatches;
    control.source = required(node, "source");
    control.event = required(node, "event");
}

// A button with a drop-down menu: items, separators, submenus and
// <list source="..."/> as in a context menu.
void readMenuButtonElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::MenuButton;
    control.key = required(node, "text");
    for (const Node& child : node.children)
        control.children.push_back(readMenuItem(child, true));
    if (control.children.empty()) fault(node, "<menubutton> needs at least one item");
}

// Controls side by side in rows of `columns`, filled row by row (a
// name and its slider in two columns; two groups side by side); a
// group in a group takes one place.
void readGroupElement(const Node& node, ControlLayout& control, DeclaredSliders declared) {
    control.kind = ControlLayout::Kind::Group;
    control.columns = number<int>(node, "columns", 1, 1, 8);
    for (const Node& child : node.children)
        control.children.push_back(readControl(child, false, declared));
    if (control.children.empty()) fault(node, "<group> needs at least one control");
}

// <more text="...">: a button that opens the controls it holds below
// it, so that a bar keeps its rarely used ones out of its row.
// <row>: the controls it holds side by side, a slider or pop-up with
// its name before it.
void readFoldOrRowElement(const Node& node, ControlLayout& control, DeclaredSliders declared) {
    control.kind = node.name == "more" ? ControlLayout::Kind::Fold : ControlLayout::Kind::Row;
    if (control.kind == ControlLayout::Kind::Fold) control.key = required(node, "text");
    for (const Node& child : node.children) {
        if (child.name == "more" || child.name == "row" || child.name == "slot")
            fault(child, "<" + node.name + "> holds no <" + child.name + ">");
        control.children.push_back(readControl(child, false, declared));
    }
    if (control.children.empty()) fault(node, "<" + node.name + "> needs at least one control");
}

// The entries of a list source as a drop-down; choosing one selects it.
void readChoiceListElement(const Node& node, ControlLayout& control, DeclaredSliders) {
    control.kind = ControlLayout::Kind::ChoiceList;
    control.source = required(node, "source");
    // chars="N": as wide as N characters (a long list of long names in a bar).
    control.chars = number<int>(node, "chars", 0, 0, 200);
}

// The readers of the control elements by name; <tool> only where tools are allowed.
using ControlReader = void (*)(const Node&, ControlLayout&, DeclaredSliders);
struct ControlElement {
    const char* name;
    ControlReader read;
};
constexpr ControlElement kControlElements[] = {
    {"checkbox", readCheckBoxElement},
    {"slider", readSliderElement},
    {"label", readLabelElement},
    {"button", readButtonElement},
    {"layerlist", readLayerListElement},
    {"channellist", readChannelListElement},
    {"listchoice", readListChoiceElement},
    {"colorwheel", readColorWheelElement},
    {"colorswatch", readColorSwatchElement},
    {"textfield", readTextFieldElement},
    {"colorset", readColorSetElement},
    {"libraryitems", readLibraryItemsElement},
    {"itemlist", readItemListElement},
    {"tree", readTreeElement},
    {"radio", readRadioElement},
    {"colorbutton", readColorButtonElement},
    {"popup", readPopupElement},
    {"slot", readSlotElement},
    {"mixerpad", readMixerPadElement},
    {"scratchpad", readScratchPadElement},
    {"gradientbar", readGradientBarElement},
    {"mixerswatches", readMixerSwatchesElement},
    {"menubutton", readMenuButtonElement},
    {"group", readGroupElement},
    {"more", readFoldOrRowElement},
    {"row", readFoldOrRowElement},
    {"choicelist", readChoiceListElement},
};

ControlLayout readControl(const Node& node, bool toolsAllowed,
                          const Commands::IDialogLayoutSource* declared) {
    ControlLayout control;
    const auto element =
        std::find_if(std::begin(kControlElements), std::end(kControlElements),
                     [&node](const ControlElement& e) { return node.name == e.name; });
    if (node.name == "tool" && toolsAllowed)
        readToolElement(node, control, declared);
    else if (element != std::end(kControlElements))
        element->read(node, control, declared);
    else
        fault(node, "<" + node.name + "> is not a control");
    control.category = categoryOf(node);
    control.enable = node.value("enable");
    control.shown = node.value("shown");
    return control;
}

// A slider whose source a text field of the same layout shows needs no
// number of its own: the field is where its value is read and typed.
bool ShowsInAField(const std::vector<ControlLayout>& controls, const std::string& source) {
    return std::any_of(controls.begin(), controls.end(), [&](const ControlLayout& c) {
        return (c.kind == ControlLayout::Kind::TextField && c.source == source) ||
               ((c.kind == ControlLayout::Kind::Fold || c.kind == ControlLayout::Kind::Row ||
                 c.kind == ControlLayout::Kind::Group) &&
                ShowsInAField(c.children, source));
    });
}

void LeaveNumbersToFields(std::vector<ControlLayout>& controls, const std::vector<ControlLayout>& layout) {
    for (ControlLayout& control : controls) {
        if (control.kind == ControlLayout::Kind::Fold || control.kind == ControlLayout::Kind::Row ||
            control.kind == ControlLayout::Kind::Group)
            LeaveNumbersToFields(control.children, layout);
        else if (control.kind == ControlLayout::Kind::Slider && !control.source.empty())
            control.number = !ShowsInAField(layout, control.source);
    }
}

void LeaveNumbersToFields(std::vector<ControlLayout>& controls) { LeaveNumbersToFields(controls, controls); }

template <class Read>
auto guarded(const std::string& path, std::string& error, Read read)
    -> std::optional<decltype(read())> {
    try {
        return read();
    } catch (const LayoutFault& f) {
        error = "Layout file \"" + path + "\" refused: " + f.text;
    }
    return std::nullopt;
}

// The items a higher library added (commands/command_table.h) placed in
// the submenu or menu of that title (its items `children`): after the item
// or submenu they follow (which may be another added item, added before or
// after it), first when they follow none, last, in the order they were
// added, when the submenu lacks it. An item the submenu already holds stays
// where the file puts it.
void placeAddedItems(const std::string& title, std::vector<ControlLayout>& children) {
    auto keyed = [&children](const std::string& key) {
        return std::find_if(children.begin(), children.end(), [&key](const ControlLayout& c) {
            return c.kind != ControlLayout::Kind::Separator && c.key == key;
        });
    };
    std::vector<const Commands::AddedMenuItem*> waiting;
    for (const Commands::AddedMenuItem& added : Commands::added_menu_items())
        if (added.submenu == title && keyed(added.key) == children.end()) waiting.push_back(&added);
    auto place = [&children](std::vector<ControlLayout>::iterator at, const std::string& key) {
        ControlLayout placed;
        placed.key = key;
        children.insert(at, placed);
    };
    // Each pass places the items whose place is there; one that follows
    // an item placed in it waits for the next.
    size_t firsts = 0;
    for (bool placing = true; placing && !waiting.empty();) {
        placing = false;
        for (auto w = waiting.begin(); w != waiting.end();) {
            const Commands::AddedMenuItem& added = **w;
            if (added.after.empty()) {
                place(children.begin() + long(firsts++), added.key);
            } else {
                const auto at = keyed(added.after);
                if (at == children.end()) {
                    ++w;
                    continue;
                }
                place(at + 1, added.key);
            }
            w = waiting.erase(w);
            placing = true;
        }
    }
    for (const Commands::AddedMenuItem* added : waiting) place(children.end(), added->key);
}

// The added items placed in every submenu of `items`, however deep.
void placeAddedItemsInSubmenus(std::vector<ControlLayout>& items) {
    for (ControlLayout& item : items) {
        if (item.kind != ControlLayout::Kind::Submenu) continue;
        placeAddedItemsInSubmenus(item.children);
        placeAddedItems(item.key, item.children);
    }
}

} // namespace

std::optional<MenuBarLayout> ReadMenuBarLayout(const std::string& path, std::string& error) {
    return guarded(path, error, [&] {
        const Node root = readFile(path, "menubar");
        MenuBarLayout bar;
        bar.name = required(root, "name");
        uint16_t nextId = 1;
        for (const Node& node : root.children) {
            if (node.name != "menu") fault(node, "<menubar> holds only <menu> elements");
            MenuLayout menu;
            menu.titleKey = required(node, "title");
            menu.id = number<uint16_t>(node, "id", nextId, 1, 65535);
            nextId = uint16_t(menu.id + 1);
            for (const Node& child : node.children)
                menu.items.push_back(readMenuItem(child, true));
            bar.menus.push_back(std::move(menu));
        }
        if (bar.menus.empty()) fault(root, "the menu bar has no menus");
        for (MenuLayout& menu : bar.menus) {
            placeAddedItemsInSubmenus(menu.items);
            placeAddedItems(menu.titleKey, menu.items);
        }
        return bar;
    });
}

namespace {

PaletteLayout paletteOf(const Node& root) {
    PaletteLayout palette;
    palette.name = required(root, "name");
    palette.titleKey = root.value("title", palette.name);
    palette.category = categoryOf(root);
    palette.function = functionOf(root);
    palette.barTools = barToolsOf(root);
    palette.visibleSource = root.value("visible");
    const std::string floating = root.value("floating", "false");
    if (floating != "true" && floating != "false") fault(root, "\"floating\" is true or false");
    palette.floating = floating == "true";
    palette.centredSource = root.value("centred");
    palette.spacing = number<int>(root, "spacing", -1, 0, 20);
    for (const Node& node : root.children)
        palette.controls.push_back(readControl(node, true));
    LeaveNumbersToFields(palette.controls);
    const bool hasTools =
        std::any_of(palette.controls.begin(), palette.controls.end(),
                    [](const ControlLayout& c) { return c.kind == ControlLayout::Kind::Tool; });
    if (hasTools && palette.function.empty())
        fault(root, "a palette of tools needs the \"function\" its buttons report to");
    if (hasTools && !palette.barTools.empty())
        fault(root, "a palette of tools is no tool's property bar");
    palette.keep = root.value("keep");
    if (!palette.keep.empty() &&
        std::none_of(palette.controls.begin(), palette.controls.end(),
                     [&](const ControlLayout& c) { return c.source == palette.keep; }))
        fault(root, "no control of the palette shows \"" + palette.keep + "\", which it is to keep in view");
    return palette;
}

// The palettes read so far, by path, with the bytes each was read from.
// What a palette's file gives depends on its bytes alone (and on the names
// of the control functions, which are only ever added to), so a file read
// again with the same bytes, as every start of the program reads the same
// palettes, gives the palette it gave before. A refused file is not kept: a
// function it names may be added later.
struct ReadPalette {
    QByteArray bytes;
    PaletteLayout palette;
};
std::mutex gReadPalettesLock;
std::map<std::string, ReadPalette>& readPalettes() {
    static std::map<std::string, ReadPalette> palettes;
    return palettes;
}

} // namespace

std::optional<PaletteLayout> ReadPaletteLayout(const std::string& path, std::string& error) {
    QFile file(QString::fromStdString(path));
    // A file that cannot be read whole is refused as readFile refuses it.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxLayoutBytes)
        return guarded(path, error, [&] { return paletteOf(readFile(path, "palette")); });
    const QByteArray bytes = file.readAll();
    {
        const std::lock_guard<std::mutex> lock(gReadPalettesLock);
        const auto kept = readPalettes().find(path);
        if (kept != readPalettes().end() && kept->second.bytes == bytes) return kept->second.palette;
    }
    std::optional<PaletteLayout> palette = guarded(path, error, [&] {
        QXmlStreamReader xml(bytes);
        return paletteOf(readRoot(xml, "palette"));
    });
    if (palette) {
        const std::lock_guard<std::mutex> lock(gReadPalettesLock);
        readPalettes()[path] = ReadPalette{bytes, *palette};
    }
    return palette;
}

namespace {

DialogLayout dialogOf(const Node& root) {
    DialogLayout dialog;
    dialog.name = required(root, "name");
    dialog.titleKey = root.value("title", dialog.name);
    dialog.titleSource = root.value("titlesource");
    const std::string unattended = root.value("unattended", "cancel");
    if (unattended != "ok" && unattended != "cancel")
        fault(root, "\"unattended\" must be ok or cancel");
    dialog.unattendedResult = unattended == "ok" ? 1 : 0;
    dialog.okEnable = root.value("okenable");
    // A slider without ends of its own shows those its declared source gives.
    const Commands::IDialogLayoutSource& declared = Commands::DialogLayoutSource::get();
    for (const Node& node : root.children)
        dialog.controls.push_back(readControl(node, false, &declared));
    LeaveNumbersToFields(dialog.controls);
    return dialog;
}

} // namespace

std::optional<DialogLayout> ReadDialogLayout(const std::string& path, std::string& error) {
    return guarded(path, error, [&] { return dialogOf(readFile(path, "dialog")); });
}

std::optional<DialogLayout> ReadDialogLayoutText(const std::string& text, const std::string& name,
                                                 std::string& error) {
    return guarded(name, error, [&] { return dialogOf(readText(text, "dialog")); });
}

std::optional<FragmentLayout> ReadFragmentLayout(const std::string& path, std::string& error) {
    return guarded(path, error, [&] {
        const Node root = readFile(path, "fragment");
        FragmentLayout fragment;
        for (const Node& node : root.children) {
            if (node.name == "slot") fault(node, "a fragment holds no slot");
            fragment.controls.push_back(readControl(node, false));
        }
        LeaveNumbersToFields(fragment.controls);
        return fragment;
    });
}

std::optional<std::vector<WorkspaceLayout>> ReadWorkspaceLayouts(const std::string& path,
                                                                 std::string& error) {
    return guarded(path, error, [&] {
        const Node root = readFile(path, "layouts");
        std::vector<WorkspaceLayout> layouts;
        for (const Node& node : root.children) {
            if (node.name != "layout") fault(node, "<layouts> holds only <layout> elements");
            WorkspaceLayout layout;
            layout.name = required(node, "name");
            layout.key = node.value("key", layout.name + ".xml");
            if (layout.key.empty() || layout.key.find('/') != std::string::npos)
                fault(node, "\"key\" must be a file name");
            if (std::any_of(layouts.begin(), layouts.end(), [&](const WorkspaceLayout& l) { return l.key == layout.key; }))
                fault(node, "a second layout with the key \"" + layout.key + "\"");
            layout.panelsShown = flag(node, "panels", true);
            for (const Node& child : node.children) {
                if (child.name != "place") fault(child, "<layout> holds only <place> elements");
                PalettePlacement place;
                place.palette = required(child, "palette");
                place.area = child.value("area", "left");
                if (place.area != "left" && place.area != "right" && place.area != "top" &&
                    place.area != "bottom" && place.area != "floating")
                    fault(child, "\"area\" must be left, right, top, bottom or floating");
                place.visible = flag(child, "visible", true);
                place.x = number<int>(child, "x", 0, -100000, 100000);
                place.y = number<int>(child, "y", 0, -100000, 100000);
                layout.placements.push_back(place);
            }
            layouts.push_back(std::move(layout));
        }
        if (layouts.empty()) fault(root, "no layout is given");
        return layouts;
    });
}

std::optional<std::vector<ContextMenuLayout>> ReadContextMenuLayouts(const std::string& path,
                                                                     std::string& error) {
    return guarded(path, error, [&] {
        const Node root = readFile(path, "contextmenus");
        std::vector<ContextMenuLayout> menus;
        for (const Node& node : root.children) {
            if (node.name != "contextmenu") fault(node, "<contextmenus> holds only <contextmenu> elements");
            ContextMenuLayout menu;
            menu.name = required(node, "name");
            if (std::any_of(menus.begin(), menus.end(), [&](const ContextMenuLayout& m) { return m.name == menu.name; }))
                fault(node, "a second context menu named \"" + menu.name + "\"");
            for (const Node& child : node.children)
                menu.items.push_back(readMenuItem(child, true));
            menus.push_back(std::move(menu));
        }
        return menus;
    });
}

std::vector<ContextMenuLayout> BuiltInContextMenus() {
    auto listMenu = [](const char* name, const char* source) {
        ControlLayout list;
        list.kind = ControlLayout::Kind::MenuList;
        list.source = source;
        return ContextMenuLayout{name, {list}};
    };
    return {listMenu("ContextMenu|BrushTool", "current_brush-variant-list"),
            listMenu("ContextMenu|LayerAdjuster", "layer-adjuster-layers-list")};
}

MenuBarLayout BuiltInMenuBar(const std::string& name) {
    auto item = [](const char* key, const char* shortcut) {
        ControlLayout c;
        c.key = key;
        c.shortcut = shortcut;
        return c;
    };
    ControlLayout separator;
    separator.kind = ControlLayout::Kind::Separator;
    MenuBarLayout bar;
    bar.name = name;
    bar.menus.push_back(
        {"Menu|File",
         1,
         {item("MenuFile|New", "Ctrl+N"), item("MenuFile|Open", "Ctrl+O"), separator,
          item("MenuFile|Close", "Ctrl+W"), item("MenuFile|Save", "Ctrl+S"),
          item("MenuFile|Save_As", "Ctrl+Shift+S"), item("MenuFile|Revert", ""), separator,
          item("MenuFile|Quit", "Ctrl+Q")}});
    bar.menus.push_back(
        {"Menu|Edit", 2, {item("MenuEdit|Undo", "Ctrl+Z"), item("MenuEdit|Redo", "Ctrl+Y")}});
    return bar;
}

PaletteLayout BuiltInToolbox() {
    PaletteLayout toolbox;
    toolbox.name = "Toolbox";
    toolbox.titleKey = "MenuWindow|Toolbox";
    toolbox.category = short(NameToCategory("Current Tool"));
    toolbox.function = "Set Tool";
    ControlLayout brush;
    brush.kind = ControlLayout::Kind::Tool;
    brush.key = "Toolbox|Brush";
    brush.tool = 1;
    toolbox.controls.push_back(brush);
    return toolbox;
}

std::vector<WorkspaceLayout> BuiltInWorkspaces() {
    WorkspaceLayout layout;
    layout.name = "Default";
    layout.key = "Workstation.xml";
    return {layout};
}

} // namespace Zantiq::Orvella::UI
