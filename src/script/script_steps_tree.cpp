// The script steps tree: built from the script list walk of the current
// script, each value line formatted from the bytes it names, and one line
// rebuilt after its value was edited.
#include "script/script_steps_tree.h"

#include "content/types/script_item.h"
#include "platform/core/main_thread.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "script/playback.h"
#include "script/recording.h"
#include "script/script_commands.h"
#include "script/script_list.h"
#include "script/script_step_edit.h"
#include "script/script_steps.h"
#include "script/session.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

namespace Zantiq::Orvella::Script {

namespace {

using DataBinding::ITreeData;

constexpr short kValueTexts = 400;      // string list of the check box and colour texts
constexpr short kCheckOff = 107, kCheckOn = 108, kColourFormat = 109;
constexpr short kChoiceTexts = 24;      // string list of the choices

std::string Whole(long long value) { return " " + std::to_string(value); }

// " %f": six decimals with "." whatever the locale.
std::string Real(double value) {
    char text[400];
    const auto made = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    if (made.ec != std::errc()) return " nan";
    return " " + std::string(text, made.ptr);
}

std::string ListText(short list, short index) {
    std::wstring text;
    if (!GetIndexString(text, list, index)) return {};
    return w_to_utf8(text);
}

// The colour text: each "%d" of the format takes the next of red, green and
// blue ("%%" is a percent sign); any other conversion is copied as it is.
std::string ColourText(const std::string& format, uint32_t pixel) {
    const int parts[3] = {int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)};
    std::string out;
    int next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 'd') {
                out += next < 3 ? std::to_string(parts[next++]) : std::string();
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

// Reads n bytes of stream kind `kind` at the channel's offset into the value.
template <class T> bool Read(session_channel* channel, T& value, short kind) {
    value = T{};
    return session_get_bytes(channel, reinterpret_cast<char*>(&value), short(sizeof(T)), kind) == 0;
}

// The value text of a line whose value the channel is positioned at; empty
// when the line shows no value or the value cannot be read.
std::string ValueText(session_channel* channel, script_list_element& element) {
    switch (element.element_kind) {
    case kElementCharCheckBox: {
        int8_t on = 0;
        if (!Read(channel, on, 0)) return {};
        return ListText(kValueTexts, on ? kCheckOn : kCheckOff);
    }
    case kElementCheckBox: {
        int16_t on = 0;
        if (!Read(channel, on, 1)) return {};
        return ListText(kValueTexts, on ? kCheckOn : kCheckOff);
    }
    case kElementRadioButtons: {
        // The chosen option's text stands in for the label; the line shows nothing.
        int16_t chosen = 0;
        if (Read(channel, chosen, 1)) {
            const int index = int(chosen) + int(element.short_min);
            if (index >= -32768 && index <= 32767 && IndexStringExists(kChoiceTexts, short(index))) {
                std::wstring text;
                GetIndexString(text, kChoiceTexts, short(index));
                element.label = TKvoStringUTF8(text);
            }
        }
        return {};
    }
    case kElementShort:
    case kElementSliderShort: {
        int16_t v = 0;
        if (!Read(channel, v, 1)) return {};
        return Whole(v);
    }
    case kElementSliderFloat: {
        // The unsigned 16-bit slider shares this kind but keeps two bytes.
        if (element.real_min == 0 && element.real_max == 0 && element.long_max != 0) {
            uint16_t v = 0;
            if (!Read(channel, v, 1)) return {};
            return Whole(v);
        }
        float v = 0;
        if (!Read(channel, v, 4)) return {};
        return Real(double(v));
    }
    case kElementFloat: {
        float v = 0;
        if (!Read(channel, v, 4)) return {};
        return Real(double(v));
    }
    case kElementSliderFixed:
    case kElementFixed: {
        int32_t v = 0;
        if (!Read(channel, v, 3)) return {};
        return Real(double(v) / 65536.0);
    }
    case kElementSliderDouble:
    case kElementDouble: {
        double v = 0;
        if (!Read(channel, v, 5)) return {};
        return Real(v);
    }
    case kElementLong: {
        int32_t v = 0;
        if (!Read(channel, v, 2)) return {};
        return Whole(v);
    }
    case kElementFract: {
        int32_t v = 0;
        if (!Read(channel, v, 3)) return {};
        return Real(double(v) / 1073741824.0);
    }
    case kElementPixel: {
        uint32_t v = 0;
        if (!Read(channel, v, 2)) return {};
        return ColourText(ListText(kValueTexts, kColourFormat), v);
    }
    case kElementPascalString: {
        // A length byte and at most 255 characters, never past the line's bytes.
        if (element.value_size < 1) return " \"\"";
        const short size = short(std::min<int32_t>(element.value_size, 256));
        unsigned char text[256] = {};
        if (session_get_bytes(channel, reinterpret_cast<char*>(text), size, 0) != 0) return {};
        const int length = std::min<int>(text[0], size - 1);
        return " \"" + std::string(reinterpret_cast<const char*>(text + 1), std::size_t(length)) + "\"";
    }
    default:
        return {};
    }
}

bool IsHeading(short kind) {
    return kind == kElementWordString || kind == kElementParameter || kind == 18;
}

// Numbers the first script of the script libraries and makes it current.
short FirstScriptMadeCurrent() {
    if (!Content::ScriptItemLibrary::Current()) return -1;
    Content::Script* first = Content::ScriptStore::GetNthItem(0);
    if (!first) return -1;
    const short number = first->GetScriptNo(false);
    if (number >= 0) Content::ScriptCollectionsOf().currentScript = number;
    return number;
}

// The script the tree and the editor act on: the step list's, else the
// selected item's, else the first script's.
short ShownScript() {
    script_step_list& steps = script_steps();
    if (steps.current_script == -1) steps.current_script = Content::ScriptStore::Current();
    if (steps.current_script == -1) steps.current_script = FirstScriptMadeCurrent();
    return steps.current_script;
}

} // namespace

// ---- nodes and the data source ----

ScriptDataNode::~ScriptDataNode() {
    for (ITreeData* child : mChildren)
        delete child;
}

ITreeData* ScriptDataNode::findByID(int id) {
    if (mID == id) return this;
    for (ITreeData* child : mChildren)
        if (ITreeData* found = child->findByID(id)) return found;
    return nullptr;
}

void ScriptDataNode::addChild(ScriptDataNode* child) {
    if (!child) return;
    child->mParent = this;
    mChildren.push_back(child);
}

void ScriptTreeDataSource::changeItemText(int id, const std::wstring& text) {
    ITreeData* root = getValue();
    ITreeData* node = root ? root->findByID(id) : nullptr;
    mLastChanged = node;
    if (!node) return;
    node->setText(text);
    const DataBinding::TreeNodeChangedArgs arguments("node-changed", node);
    mChanged.fireEvent(this, &arguments);
}

// ---- building ----

namespace {

// The build in progress: the tree and the node that receives the next lines.
struct StepsTreeBuild {
    std::unique_ptr<ScriptDataNode> root = std::make_unique<ScriptDataNode>();
    ScriptDataNode* current = nullptr;
    short numberOfElements = 0;
    short numberOfElementsProcessed = 0;

    // One line of the walk: 1, or 0 for a null line.
    short add(script_list_element* element, short index);
};

short StepsTreeBuild::add(script_list_element* element, short index) {
    if (!element) return 0;
    session_channel* channel = script_steps().scr_chan;
    const int saved = get_session_offset(channel);
    session_address(channel, element->value_offset);
    const short kind = short(element->element_kind);
    if (kind == kElementCommand) {
        auto* node = new ScriptDataNode(static_cast<std::wstring>(element->label), index, element->level, kind);
        root->addChild(node);
        ++numberOfElementsProcessed;
        if (numberOfElements > 0)
            (void)wk_fraction(float(numberOfElementsProcessed) / float(numberOfElements), false);
        current = node;
    } else if (IsHeading(kind)) {
        // Headings are siblings under their command; before any command they
        // hang under the root.
        ScriptDataNode* under = current ? current : root.get();
        if (under->kind() != kElementCommand && under->parent()) under = under->parent();
        auto* node = new ScriptDataNode(static_cast<std::wstring>(element->label), index, element->level, kind);
        under->addChild(node);
        current = node;
    } else {
        const std::wstring text = _ScriptElementToString(element);
        if (!text.empty()) {
            ScriptDataNode* under = current ? current : root.get();
            under->addChild(new ScriptDataNode(text, index, element->level, kind));
        }
    }
    session_address(channel, saved);
    return 1;
}

} // namespace

std::unique_ptr<ScriptTreeDataSource> generateDataSource() {
    ORVELLA_ASSERT_MAIN_THREAD();
    StepsTreeBuild build;
    const short script = ShownScript();
    if (script != -1) {
        wk_start(std::string("ScriptPanel|LoadingScript"));
        build.numberOfElements = number_of_script_elements();
        // The walk lists every line of the script.
        if (build.numberOfElements > 0)
            for_all_script_list_elements(
                script, [&build](script_list_element* element, short index) { return build.add(element, index); },
                2, false, true);
        wk_done();
    }
    return std::make_unique<ScriptTreeDataSource>(kScriptStepsSource, std::move(build.root));
}

std::wstring _ScriptElementToString(script_list_element* element) {
    if (!element) return {};
    session_channel* channel = script_steps().scr_chan;
    if (!channel) return {};
    const std::string value = ValueText(channel, *element);
    if (value.empty()) return {};
    return static_cast<std::wstring>(element->label) + utf8_to_w(value);
}

std::wstring scriptElementToString(script_list_element* element) {
    if (!element) return {};
    script_step_list& steps = script_steps();
    session_channel* opened = nullptr;
    if (!steps.scr_chan) {
        opened = session_init(script_sessions().session_storage_type, steps.current_script, 1, nullptr);
        if (!opened) return {};
        steps.scr_chan = opened;
    }
    const int saved = get_session_offset(steps.scr_chan);
    session_address(steps.scr_chan, element->value_offset);
    const std::wstring text = _ScriptElementToString(element);
    session_address(steps.scr_chan, saved);
    if (opened) {
        session_dispose(opened);
        steps.scr_chan = nullptr;
    }
    return text;
}

// ---- the dialog ----

bool ScriptSessionRunning() {
    const script_playback_state& playback = script_playback();
    return isFullPlayback() || playback.play_paused || playback.global_pbs != nullptr ||
           script_recording().full_recording;
}

void ScriptEditor::EditScript(Content::Script&) {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (ScriptSessionRunning()) return;
    if (mShown) return; // one dialog at a time
    DataBinding::EventHandler<ScriptEditor> handler(kEditScriptItemEvent, this, &ScriptEditor::onEditScriptItem);
    std::unique_ptr<ScriptTreeDataSource> source = generateDataSource();
    mShown = source.get();
    (void)ScriptCommandHost().RunModalDialog(kEditScriptDialog);
    mShown = nullptr;
}

void ScriptEditor::onEditScriptItem(const DataBinding::IEventSender*, const DataBinding::IEventArguments* arguments) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const auto* click = dynamic_cast<const DataBinding::TreeViewDoubleClickArguments*>(arguments);
    if (!click || click->nodeID() < 0 || click->nodeID() > 32767) return;
    const short index = short(click->nodeID());
    script_list_element element;
    element.element_kind = 0xFFFF; // stays so when there is no such line
    get_indexed_script_element_full(index, &element);
    if (element.element_kind == 0xFFFF) return;
    if (!OnDoubleClickScriptItem(element, index)) return;
    // A text of another length moved the bytes after it: read the line anew.
    get_indexed_script_element_full(index, &element);
    const std::wstring text = scriptElementToString(&element);
    if (mShown) mShown->changeItemText(index, text);
}

void AttachScriptEditing(ScriptEditor& editor) { Registered<Content::IScriptEditing>::set(&editor); }

void DetachScriptEditing(ScriptEditor& editor) {
    if (&Registered<Content::IScriptEditing>::get() == &editor) Registered<Content::IScriptEditing>::set(nullptr);
}

} // namespace Zantiq::Orvella::Script
