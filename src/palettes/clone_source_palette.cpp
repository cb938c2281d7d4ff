// The clone-source panel: its data sources and handlers, its side of the
// picture model's clone-source services, the commands of its menu and its
// registration with the document window and the brush options.
#include "palettes/clone_source_palette.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "brushparams/brush_options.h"
#include "commands/command_table.h"
#include "commands/menu_update_rules.h"
#include "document/documents.h"
#include "document/edit_area.h"
#include "document/edit_commands.h"
#include "palettes/clone_source_cloning.h"
#include "palettes/thumbnails.h"
#include "picture/canvas.h"
#include "picture/clone_reference.h"
#include "picture/clone_reference_neighbour.h"
#include "picture/clone_source_neighbour.h"
#include "picture/clone_source_panel.h"
#include "picture/clone_sources.h"
#include "picture/media_neighbour.h"
#include "picture/picture.h"
#include "platform/core/main_thread.h"
#include "platform/image/image_buffer.h"
#include "platform/services/app_services.h"
#include "platform/strings/string_table.h"

namespace Zantiq::Orvella::Palettes {

using DataBinding::IDataSource;
using DataBinding::IEventArguments;
using DataBinding::IEventSender;
using DataBinding::IImageListItem;
using DataBinding::NoSelection;
using DataBinding::PropertyChangedEventArgs;
using DataBinding::TypedDataSource;
using Platform::ImageBuffer;

namespace {

// Null when no document is current, which the callers have to check.
Picture::canvas* CurrentDocument() { return Picture::canvas::GetCanvasMainBuffer(); }

std::wstring Wide(const TKvoStringUTF8& s) { return std::wstring(s); }

// Compares the bytes, so \"Sky\" and \"sky\" are different names.
bool SameName(const TKvoStringUTF8& a, const TKvoStringUTF8& b) {
    return std::strcmp(a.GetUTF8(), b.GetUTF8()) == 0;
}

float Clamp01(float v) {
    // std::clamp would hand a NaN back unchanged, since each comparison with it is false.
    if (std::isnan(v)) return 0.0f;
    return std::clamp(v, 0.0f, 1.0f);
}

// The panel's localised text, or the fallback when the table lacks it.
std::wstring LocalText(const wchar_t* key, const wchar_t* fallback) {
    bool found = false;
    std::wstring text = Platform::String::Table::instance()->getString(L"Clone-Source-Panel", key, found);
    return found ? text : std::wstring(fallback);
}

} // namespace

// ---- the list item

void CloneSourceItem::setName(const std::wstring& name) {
    // The rename gets no old name, as it works on the document's current source. The row takes the
    // new name even when no document is current.
    const TKvoStringUTF8 wanted(name);
    if (Picture::canvas* c = CurrentDocument()) (void)RenameCurrentCloneSource(*c, wanted);
    mName = wanted;
}

std::wstring CloneSourceItem::getName() const { return Wide(mName); }

void CloneSourceItem::setSelected(bool selected) {
    mSelected = selected;
    Picture::canvas* c = CurrentDocument();
    // Stops when the name is already the current one. setSelection relies on this: it can mark the
    // matching row without switching the source again.
    if (!selected || c == nullptr || SameName(c->clone_prefs.current_name, mName)) return;
    // Stored first, because SetCurrentCloneSource is handed just the canvas and not the name.
    c->clone_prefs.current_name = mName;
    (void)SetCurrentCloneSource(*c);
}

// The image is looked up by name on each call, so a row whose image has been removed gives null
// and not an old pointer. The bytes belong to the image, and the size asked for is not used.
const unsigned char* CloneSourceItem::getIcon(unsigned long) {
    Picture::canvas* c = CurrentDocument();
    Picture::CloneSourceImage* image = c ? CloneSourceImageFind(*c, mName) : nullptr;
    return image ? reinterpret_cast<const unsigned char*>(image->icon) : nullptr;
}

// ---- the panel

SourceImagePalette* SourceImagePalette::spSourceImagePalette = nullptr;

// The flyout keeps the address of m_flyoutHandler, so the destructor and redoMenu have to
// unregister the same object.
SourceImagePalette::SourceImagePalette() {
    m_openFlyout.PropertyChanged()->registerForEvent(&m_flyoutHandler);
}

SourceImagePalette::~SourceImagePalette() {
    m_openFlyout.PropertyChanged()->unregisterForEvent(&m_flyoutHandler, false);
    // The list holds plain pointers and does not delete the rows, so the panel does it.
    dropItems();
}

// Makes the panel on first use, and makes a new one if it is called after Finalize has cleared the
// pointer. A new panel has no bindings until Initialize is called on it.
SourceImagePalette* SourceImagePalette::Instance() {
    ORVELLA_ASSERT_MAIN_THREAD();
    if (spSourceImagePalette == nullptr) spSourceImagePalette = new SourceImagePalette;
    return spSourceImagePalette;
}

// Ties the source type, the clone reference switch and the opacity to their handlers. After this,
// writing one of these values from code can run its handler as a user's change does, and the order
// of writes in the methods below depends on that.
void SourceImagePalette::Initialize() {
    m_sourceTypeBinding.bind(&m_sourceType, this, &SourceImagePalette::onSourceTypeChanged, false);
    m_cloneReferenceBinding.bind(&m_cloneReference, this, &SourceImagePalette::onCloneSourceReferenceEvent, false);
    m_opacityBinding.bind(&m_opacity, this, &SourceImagePalette::onTracingOpacityAmountChanged, false);
}

// Deletes the panel itself, so the caller must not touch it afterwards. The shared pointer is
// cleared first, so that it does not lead to a panel that is being destroyed.
void SourceImagePalette::Finalize() {
    if (spSourceImagePalette != this) return;
    spSourceImagePalette = nullptr;
    delete this;
}

// Compares addresses with the canvases of the open windows. A pattern or an embedded picture is in
// none of those windows and gives false, and so does the document itself.
static bool SourceIsAnotherOpenDocument(const Picture::canvas& document) {
    if (Picture::clone_source == nullptr || Picture::clone_source == &document) return false;
    for (Document::EditArea* area : Document::windows_on_menu())
        if (area != nullptr && area->GetCanvas() == Picture::clone_source) return true;
    return false;
}

std::wstring CloneSourceLabel(std::wstring text, const std::wstring& fileName) {
    static const std::wstring kPlace = L"{filename}";
    // The search goes on behind the inserted name, so a file name that contains the placeholder is
    // not expanded again and the loop ends. With \"Source: {filename}\" and \"a.png\" the match is
    // at 8 and the search resumes at 13.
    for (size_t at = text.find(kPlace); at != std::wstring::npos; at = text.find(kPlace, at + fileName.size()))
        text.replace(at, kPlace.size(), fileName);
    return text;
}

void SourceImagePalette::writeLabel(const Picture::canvas& document) {
    m_currentDocument.setValue(CloneSourceLabel(LocalText(L"FileName", L"{filename}"), Wide(document.file_name)), nullptr);
}

// Brings the panel in line with a document. One with an embedded picture gets the image controls
// and the source its preferences name; one without gets the pattern, unless another open document
// has been picked as the source. updatePalette then fills the list and the tracing values.
void SourceImagePalette::updateToBuffer(Picture::canvas& document) {
    writeLabel(document);
    m_enableOpenSource.setValue(!Picture::IsCloneReferenceCanvas(document), nullptr);
    if (document.clone_picture != nullptr) {
        enableImageSourceUI(true);
        m_enableDeleteSource.setValue(true, nullptr);
        if (document.clone_prefs.image_source) {
            setSourceType(kCloneSourceImage);
            (void)Document::toggle_tracing_paper(true, document.clone_prefs.tracing_paper);
            // Written after setSourceType, whose handler may switch the source as well, so that
            // the document's own picture is the source in the end.
            Picture::clone_source = document.clone_picture;
            if (_AppServices()->FeatureEnabled("OrvellaSpriggCommonLogic")) set_use_clone_color(true);
        } else {
            setSourceType(kCloneSourcePattern);
        }
    } else {
        // A source picked in another open document (Alt and a click there)
        // stays the source of a document that has no image of its own.
        Picture::picture* picked = SourceIsAnotherOpenDocument(document) ? Picture::clone_source : nullptr;
        // The picked source was read before this call because the switch can replace
        // Picture::clone_source.
        SwitchCloneSource(document, false);
        if (picked != nullptr && Picture::clone_source != picked) {
            Picture::clone_source = picked;
            // The source was put back by a plain assignment, so the change has to be announced
            // here.
            Registered<Picture::IMediaState>::get().clone_source_changed();
        }
    }
    updatePalette(&document, true);
}

void SourceImagePalette::updatePalette(Picture::canvas* document, bool reloadList) {
    if (document == nullptr) return;
    if (document->clone_images.empty()) {
        setSourceType(kCloneSourcePattern);
        return;
    }
    // Both ways end in setSelection; a reload rebuilds the rows before it.
    if (reloadList) reload(document, true);
    else setSelection();
    m_tracingPaperOn.setValue(document->clone_prefs.tracing_paper, nullptr);
    // The document stores a weight and the panel shows an opacity, each being 1 minus the other: a
    // weight of 0.25 shows as 0.75. onTracingOpacityAmountChanged turns it back.
    m_opacity.setValue(Clamp01(1.0f - document->clone_prefs.tracing_weight), nullptr);
    m_enableTracingPaper.setValue(document->clone_prefs.image_source, nullptr);
    setSourceType(document->clone_prefs.image_source ? kCloneSourceImage : kCloneSourcePattern);
}

// Deletes the rows that reload made with new. Between the loop and clear() the list holds dangling
// pointers, so nothing may read it in between.
void SourceImagePalette::dropItems() {
    for (unsigned long i = 0; i < m_cloneSourceList.count(); ++i) delete m_cloneSourceList.getKeyAtIndex(i);
    m_cloneSourceList.clear();
}

// Rebuilds the flyout of open documents as well as the rows. A null document leaves the list
// empty.
void SourceImagePalette::reload(Picture::canvas* document, bool select) {
    (void)redoMenu();
    m_cloneSourceList.batchChange(true);
    dropItems();
    if (document != nullptr)
        for (Picture::CloneSourceImage* image : document->clone_images) {
            auto* item = new CloneSourceItem(image->name);
            m_cloneSourceList.addBack(item, item->getName(), true);
        }
    m_cloneSourceList.batchChange(false);
    // setSelection looks at CurrentDocument() and not at the document passed in.
    if (select) setSelection();
}

void SourceImagePalette::reload(bool select) { reload(CurrentDocument(), select); }

bool SourceImagePalette::redoMenu() {
    // The handler is taken off while the menu is rebuilt; otherwise clearing and filling it could
    // be taken for a choice by the user and embed or clone a picture.
    m_openFlyout.PropertyChanged()->unregisterForEvent(&m_flyoutHandler, false);
    m_openFlyout.batchChange(true);
    m_openFlyout.clear();
    short key = 0;
    for (Document::EditArea* area : Document::windows_on_menu()) {
        Picture::canvas* c = area ? area->GetCanvas() : nullptr;
        m_openFlyout.addBack(key, c ? Wide(c->file_name) : std::wstring(), true);
        // Every open document can be chosen: the current one embeds a copy
        // of itself, another becomes a source through a clone copy.
        m_openFlyout.setIsEnabledAtIndex((unsigned long)key, c != nullptr);
        // Counts windows without a canvas too, so that a key is also the index into
        // windows_on_menu(). For windows A, none, B the keys are 0, 1 and 2, and
        // onContextMenuEvent finds B under 2.
        ++key;
    }
    m_openFlyout.batchChange(false);
    m_openFlyout.PropertyChanged()->registerForEvent(&m_flyoutHandler);
    return true;
}

void SourceImagePalette::namesChanged() {
    (void)redoMenu();
    if (const Picture::canvas* c = CurrentDocument()) writeLabel(*c);
}

// Marks the rows whose name is the document's current source name and then lets reselect move the
// list's index to match. If two rows share that name, both are marked and the first gets the
// index.
void SourceImagePalette::setSelection() {
    Picture::canvas* c = CurrentDocument();
    if (c == nullptr) return;
    for (unsigned long i = 0; i < m_cloneSourceList.count(); ++i) {
        auto* item = static_cast<CloneSourceItem*>(m_cloneSourceList.getKeyAtIndex(i));
        if (item) item->setSelected(SameName(item->name(), c->clone_prefs.current_name));
    }
    reselect();
}

// Derives the list's index from the rows' flags: the first selected row, row 0 when none is
// selected, and NoSelection for an empty list.
void SourceImagePalette::reselect() {
    const unsigned long n = m_cloneSourceList.count();
    unsigned long index = n == 0 ? NoSelection : 0;
    for (unsigned long i = 0; i < n; ++i) {
        IImageListItem* item = m_cloneSourceList.getKeyAtIndex(i);
        if (item && item->isSelected()) {
            index = i;
            break;
        }
    }
    m_cloneSourceList.setSelectedIndex(index);
}

void SourceImagePalette::enableImageSourceUI(bool on) {
    if (on) {
        m_enableImageSource.setValue(true, nullptr);
        m_cloneReferenceEnabled.setValue(true, nullptr);
        Picture::canvas* c = CurrentDocument();
        // Shows whether the reference of the current document is open now, instead of keeping what
        // the switch said for the document before.
        m_cloneReference.setValue(c != nullptr && Picture::CloneReferenceIsOpen(*c), nullptr);
        return;
    }
    setSourceType(kCloneSourcePattern);
    m_enableImageSource.setValue(false, nullptr);
    // Has to come before the switch itself is cleared: onCloneSourceReferenceEvent does nothing
    // while this is false, so clearing the switch does not close the document's reference.
    m_cloneReferenceEnabled.setValue(false, nullptr);
    m_cloneReference.setValue(false, nullptr);
    m_tracingPaperOn.setValue(false, nullptr);
    m_enableTracingPaper.setValue(false, nullptr);
}

void SourceImagePalette::setImageSourceUI(bool image) { setSourceType(image ? kCloneSourceImage : kCloneSourcePattern); }

// Moves the panel to sampling: opening and deleting sources are disabled, offset sampling is
// enabled and the list is rebuilt without a selection. leavePointToPoint is the way back.
void SourceImagePalette::enablePointToPointCloning() {
    // Tracing paper is turned off on entry alone. A second call while the mode is on leaves it as
    // the user has set it since.
    if (!mPointToPoint && Document::is_tracing_paper_on()) (void)Document::toggle_tracing_paper(true, false);
    mPointToPoint = true;
    m_enableOpenSource.setValue(false, nullptr);
    m_enableDeleteSource.setValue(false, nullptr);
    const Document::EditArea* area = Document::EditArea::GetCurrent();
    const Picture::canvas* c = area ? area->GetCanvas() : nullptr;
    if (c != nullptr && c->clone_picture != nullptr) enableImageSourceUI(true);
    else m_enableTracingPaper.setValue(false, nullptr);
    reload(false);
    m_enableOffsetSampling.setValue(true, nullptr);
    // With a document open, onSourceTypeChanged returns early for this type, so the clone source
    // stays as it is.
    setSourceType(kCloneSourceSampling);
}

void SourceImagePalette::leavePointToPoint() {
    // Goes back to normal cloning without recording it and resets the clone offsets.
    Palettes::CloneSourceCloning::get().set_clone_type(0, false, true);
    m_enableOffsetSampling.setValue(false, nullptr);
    // Cleared before updateToBuffer, which sets the source type. The handler of that type calls
    // this method while the flag is set, and would come back in here.
    mPointToPoint = false;
    if (Document::EditArea* area = Document::EditArea::GetCurrent())
        if (Picture::canvas* c = area->GetCanvas()) updateToBuffer(*c);
}

void SourceImagePalette::disablePointToPointCloning() {
    if (!mPointToPoint) return;
    leavePointToPoint();
}

// All three must hold: the reference switch is enabled, it is on, and the source type is the
// image.
bool SourceImagePalette::isImageCloningOn() const {
    return m_cloneReferenceEnabled.getValue() && m_cloneReference.getValue() &&
           m_sourceType.getValue() == kCloneSourceImage;
}

void SourceImagePalette::onSourceTypeChanged(const IDataSource* source) {
    // The change may come from another data source bound to this one. Its value is copied when it
    // differs, and an equal value is not written again, so the two do not keep notifying each
    // other.
    if (auto* typed = dynamic_cast<const TypedDataSource<std::wstring>*>(source))
        if (typed != &m_sourceType && typed->getValue() != m_sourceType.getValue())
            m_sourceType.setValue(typed->getValue(), nullptr);
    Picture::canvas* c = CurrentDocument();
    // A copy, not a reference: leavePointToPoint below can change m_sourceType through
    // updateToBuffer, and the switch must still follow the type that was asked for.
    const std::wstring type = m_sourceType.getValue();
    if (c != nullptr && type == kCloneSourceImage) {
        if (mPointToPoint) leavePointToPoint();
        SwitchCloneSource(*c, true);
        return;
    }
    // Sampling changes nothing here while a document is open. Without a document each type goes on
    // to the pattern, the one source that needs no canvas.
    if (type != kCloneSourcePattern && c != nullptr) return;
    if (mPointToPoint) leavePointToPoint();
    Picture::IMediaState& media = Registered<Picture::IMediaState>::get();
    Picture::picture* pattern = media.InstallCurrentPattern();
    // Without a pattern the clone source stays as it was.
    if (pattern == nullptr) return;
    // A document that still clones from its image is switched through its own preferences;
    // otherwise the pattern is set directly.
    if (c != nullptr && c->clone_prefs.image_source) SwitchCloneSource(*c, false);
    else media.set_clone_to_pattern(pattern);
}

void SourceImagePalette::onCloneSourceReferenceEvent(const IDataSource*) {
    Picture::canvas* c = CurrentDocument();
    // Acts on the user's switch while it is enabled; enableImageSourceUI relies on this when it
    // clears the switch.
    if (c == nullptr || !m_cloneReferenceEnabled.getValue()) return;
    if (m_cloneReference.getValue()) {
        Picture::CloneReferenceOpen(*c);
    } else {
        (void)Picture::CloneReferenceCanUserClose(*c, nullptr);
        Picture::CloneReferenceClose(*c);
    }
    m_enableOpenSource.setValue(!Picture::IsCloneReferenceCanvas(*c), nullptr);
}

void SourceImagePalette::onToggleTracingPaper(const IEventSender*, const IEventArguments*) {
    (void)Document::toggle_tracing_paper(false, false);
    // Flips once for each call of this handler and does not follow the real display state:
    // SetTracingOpacity turns tracing paper on and leaves this flag alone.
    mTracingToggled = !mTracingToggled;
}

void SourceImagePalette::onTracingOpacityAmountChanged(const IDataSource* source) {
    Picture::canvas* c = CurrentDocument();
    // Where tracing paper cannot be used, a new opacity stays in the panel and does not reach the
    // document.
    if (c == nullptr || !Palettes::CloneSourceCloning::get().can_use_tracing_paper(c)) return;
    if (auto* typed = dynamic_cast<const TypedDataSource<float>*>(source))
        if (typed != &m_opacity && typed->getValue() != m_opacity.getValue())
            m_opacity.setValue(typed->getValue(), nullptr);
    // The reverse of updatePalette: an opacity of 0.75 is stored as a weight of 0.25.
    c->clone_prefs.tracing_weight = Clamp01(1.0f - m_opacity.getValue());
    // The edit area traces with the new weight.
    if (Document::EditArea* area = Document::EditArea::GetFromWindow(c->getWindow())) area->tracingOpacity = c->clone_prefs.tracing_weight;
    Registered<Picture::ICloneSourceServices>::get().inval_all_buffers();
    Palettes::CloneSourceCloning::get().update_frames_for_tracing_paper();
    c->Invalidate();
}

// Defined further down and declared here so that the panel's handlers run the same commands as the
// menu.
void CMDSourceImageDeleteImage(const CMDParams&);
void CMDSourceImageSelectImage(const CMDParams&);

void SourceImagePalette::onDeleteSourceImage(const IEventSender*, const IEventArguments*) {
    CMDSourceImageDeleteImage(CMDParams());
}

void SourceImagePalette::onContextMenuEvent(const IEventSender*, const IEventArguments* arguments) {
    auto* changed = dynamic_cast<const PropertyChangedEventArgs*>(arguments);
    // The flyout reports other property changes too; a new selection is the one that counts as a
    // choice.
    if (changed == nullptr || changed->propertyName() != DataBinding::ListProperty::kSelection) return;
    if (m_openFlyout.getSelectedIndex() == NoSelection) return;
    const short key = m_openFlyout.getSelectedKey();
    // The key was given out when the menu was built and the windows may have changed since, so it
    // is checked against the present list before use.
    const auto& windows = Document::windows_on_menu();
    if (key == -2) {
        CMDSourceImageSelectImage(CMDParams());
    } else if (key >= 0 && size_t(key) < windows.size() && windows[size_t(key)] != nullptr) {
        Document::EditArea* area = windows[size_t(key)];
        Picture::canvas* c = CurrentDocument();
        // The current document embeds a copy of itself, while another one is handed to the cloning
        // module as a source.
        if (area == Document::EditArea::GetCurrent()) {
            if (c != nullptr) EmbedCloneSourceFromSelf(*c, false, false);
        } else if (Picture::canvas* source = area->GetCanvas()) {
            Palettes::CloneSourceCloning::get().CloneUsingCanvas(source);
        }
    }
    // A later pick of the same entry is a new choice.
    if (m_openFlyout.getSelectedIndex() != NoSelection) (void)redoMenu();
}

// ---- the commands of the panel's menu

// Removes the current document's current embedded image, after the user's
// confirmation.
void CMDSourceImageDeleteImage(const CMDParams&) {
    if (Picture::canvas* c = CurrentDocument()) RemoveCurrentCloneSource(*c, true);
}

// Embeds an image file chosen by the user as a new clone source.
void CMDSourceImageSelectImage(const CMDParams&) {
    // Without a document there is nothing to embed into, so the file chooser is not opened.
    if (CurrentDocument() == nullptr) return;
    (void)Palettes::CloneSourceCloning::get().open_source_image(LocalText(L"Open Source Image", L"Open Source Image"));
}

bool pt_to_pt_cloning() {
    const SourceImagePalette* panel = SourceImagePalette::Existing();
    return panel != nullptr && panel->pointToPointCloning();
}

bool toggleTracingPAperEnabled() {
    const SourceImagePalette* panel = SourceImagePalette::Existing();
    return panel != nullptr && panel->tracingPaperToggled();
}

// ---- the default cloning services

bool Palettes::ICloneSourceCloning::can_use_tracing_paper(Picture::canvas* c) {
    if (c == nullptr) c = CurrentDocument();
    if (c == nullptr || Picture::clone_source == nullptr) return false;
    // The embedded picture counts before the pattern test is made. Another open document as the
    // source passes that test too, while the current pattern fails it.
    if (c->clone_picture != nullptr && Picture::clone_source == c->clone_picture) return true;
    return Picture::clone_source != Registered<Picture::IMediaState>::get().GetCurrentPatternFromLibrary();
}

void Palettes::ICloneSourceCloning::CloneUsingCanvas(Picture::canvas* source) {
    Registered<Picture::ICloneReferenceWindows>::get().CloneUsingCanvas(source, nullptr);
}

namespace {

// The picture model's clone-source services: the panel's list, its switches
// and the thumbnails answered here, everything else by what was registered
// before.
class PanelCloneSourceServices final : public Picture::ForwardingCloneSourceServices {
public:

    void reload(bool select) override {
        // These calls can arrive before the panel is made or after it is gone; they are then
        // dropped and do not create one.
        if (SourceImagePalette* panel = SourceImagePalette::Existing()) panel->reload(select);
    }
    void enableImageSourceUI(bool on) override {
        if (SourceImagePalette* panel = SourceImagePalette::Existing()) panel->enableImageSourceUI(on);
    }
    void setImageSourceUI(bool image) override {
        if (SourceImagePalette* panel = SourceImagePalette::Existing()) panel->setImageSourceUI(image);
    }
    void set_panel_flag(const std::string& name, bool on) override {
        SourceImagePalette* panel = SourceImagePalette::Existing();
        if (panel == nullptr) return;
        // Names other than these three are ignored.
        if (name == "enable-delete-source") panel->m_enableDeleteSource.setValue(on, nullptr);
        else if (name == "enable-tracing-paper") panel->m_enableTracingPaper.setValue(on, nullptr);
        else if (name == "tracing-paper-on") panel->m_tracingPaperOn.setValue(on, nullptr);
    }
    // A copy of the document's image from its thumbnail cache.
    ImageBuffer* thumbnail(Picture::canvas* c, int size) override {
        // The limit of 4096 keeps the cast to short in range. The image is cloned because the
        // cached one stays with the cache. A size of 5000, or a document without a cached image,
        // goes to the service registered before.
        if (c != nullptr && c->thumbnails != nullptr && size > 0 && size <= 4096)
            if (ImageBuffer* cached = c->thumbnails->Get(c, short(size))) return cached->clone();
        return next().thumbnail(c, size);
    }
    // A document renamed (Save As) or opened or closed: the panel's title
    // and its list of open documents name the documents as they are now.
    void redo_windows_menu() override {
        // The earlier service goes first, so the panel reads the window list after that service
        // has done its work.
        next().redo_windows_menu();
        if (SourceImagePalette* panel = SourceImagePalette::Existing()) panel->namesChanged();
    }
    // Answered here without passing it on: each open document is redrawn, not just the current
    // one.
    void inval_all_buffers() override {
        for (Picture::canvas* c : Document::open_documents())
            if (c != nullptr) c->Invalidate();
    }
    TKvoStringUTF8 get_untitled_name() override {
        return TKvoStringUTF8(Document::get_untitled_name().c_str());
    }
};

// The panel as the document window, the edit area and the brush options
// reach it.
class PanelForNeighbours final : public Picture::ICloneSourcePanel {
public:
    void updateToBuffer(Picture::canvas& c) override {
        if (SourceImagePalette* panel = SourceImagePalette::Existing()) panel->updateToBuffer(c);
    }
    void noDocument() override {
        SourceImagePalette* panel = SourceImagePalette::Existing();
        if (panel == nullptr) return;
        panel->m_currentDocument.setValue(L"", nullptr);
        panel->m_enableOpenSource.setValue(false, nullptr);
        panel->m_enableDeleteSource.setValue(false, nullptr);
        // Sets the type to the pattern and turns the image controls off. onSourceTypeChanged
        // accepts this without a document.
        panel->enableImageSourceUI(false);
        // Empties the list, since there is no document, and rebuilds the flyout.
        panel->reload(nullptr, false);
    }
    bool pointToPointCloning() override { return pt_to_pt_cloning(); }
    void enablePointToPointCloning() override {
        if (SourceImagePalette* panel = SourceImagePalette::Existing()) panel->enablePointToPointCloning();
    }
    void disablePointToPointCloning() override {
        if (SourceImagePalette* panel = SourceImagePalette::Existing()) panel->disablePointToPointCloning();
    }
    bool isImageCloningOn() override {
        const SourceImagePalette* panel = SourceImagePalette::Existing();
        return panel != nullptr && panel->isImageCloningOn();
    }
    bool imageIsSource() override {
        const SourceImagePalette* panel = SourceImagePalette::Existing();
        // Looks at the source type alone, whereas isImageCloningOn also wants the clone reference
        // switch enabled and on.
        return panel != nullptr && panel->m_sourceType.getValue() == kCloneSourceImage;
    }
    void tracingPaperShown(bool on, float opacity) override {
        SourceImagePalette* panel = SourceImagePalette::Existing();
        if (panel == nullptr) return;
        panel->m_enableTracingPaper.setValue(true, nullptr);
        panel->m_tracingPaperOn.setValue(on, nullptr);
        // The value is already an opacity and goes in without being turned round, unlike the
        // weight in updatePalette.
        panel->m_opacity.setValue(Clamp01(opacity), nullptr);
    }
    void setTracingPaperEnabled(bool on) override {
        if (SourceImagePalette* panel = SourceImagePalette::Existing()) panel->m_enableTracingPaper.setValue(on, nullptr);
    }
    bool tracingPaperToggled() override { return toggleTracingPAperEnabled(); }
    bool canUseTracingPaper(Picture::canvas* c) override { return CloneSourceCloning::get().can_use_tracing_paper(c); }
    bool tracingPaperOn() override { return Document::is_tracing_paper_on(); }
};

// Writes the percentage into the opacity and turns tracing paper on.
void SetTracingOpacity(int percent) {
    SourceImagePalette* panel = SourceImagePalette::Existing();
    if (panel == nullptr) return;
    // For 75 this writes 0.75, and the bound handler stores the weight 0.25 in the document where
    // tracing paper can be used. It comes before the display is turned on, so that the paper
    // appears with the new weight.
    panel->m_opacity.setValue(float(percent) / 100.0f, nullptr);
    (void)Document::toggle_tracing_paper(true, true);
}

// The percentage is a template argument because the command table stores plain functions and no
// value to go with them.
template <int Percent>
void CMDTracingOpacity(const CMDParams&) {
    SetTracingOpacity(Percent);
}

// Checked while the opacity lies within 5 points of the percentage, the
// window half-open: an opacity exactly between two items checks the upper
// one only (5 points below it counts, 5 above does not).
template <int Percent>
bool CMDTracingOpacityUpdate(CMDUpdateParams& p) {
    const SourceImagePalette* panel = SourceImagePalette::Existing();
    const bool usable = CurrentDocument() != nullptr && CloneSourceCloning::get().can_use_tracing_paper(nullptr);
    bool near = false;
    if (panel != nullptr) {
        // The distance is measured on the weight scale. An opacity of 0.75 gives 25 - 20 = 5 for
        // the 80 item, which is checked, and 25 - 30 = -5 for the 70 item, which is not.
        const float d = (1.0f - panel->m_opacity.getValue()) * 100.0f - float(100 - Percent);
        near = std::fabs(d) < 5.0f || d == 5.0f;
    }
    // An item that cannot be used is not checked even if its percentage matches. The return value
    // depends on tracing paper being usable and not on the opacity.
    p.checkState = usable && near ? 1 : 2;
    return usable;
}

void CMDToggleTracingPaper(const CMDParams&) {
    // The handler reads neither the sender nor the arguments, so null will do for both.
    if (SourceImagePalette* panel = SourceImagePalette::Existing()) panel->onToggleTracingPaper(nullptr, nullptr);
}

// One menu item: its key in the command table, the function that runs it and the one that updates
// its state.
struct OpacityRow {
    const char* key;
    CMDHandler handler;
    CMDUpdate update;
};
// The number in the key and both template arguments must agree in each row, or an item would set
// one opacity and show its check mark at another.
constexpr OpacityRow kOpacityRows[] = {
    {"MenuTracingPaper|Opacity10", &CMDTracingOpacity<10>, &CMDTracingOpacityUpdate<10>},
    {"MenuTracingPaper|Opacity20", &CMDTracingOpacity<20>, &CMDTracingOpacityUpdate<20>},
    {"MenuTracingPaper|Opacity30", &CMDTracingOpacity<30>, &CMDTracingOpacityUpdate<30>},
    {"MenuTracingPaper|Opacity40", &CMDTracingOpacity<40>, &CMDTracingOpacityUpdate<40>},
    {"MenuTracingPaper|Opacity50", &CMDTracingOpacity<50>, &CMDTracingOpacityUpdate<50>},
    {"MenuTracingPaper|Opacity60", &CMDTracingOpacity<60>, &CMDTracingOpacityUpdate<60>},
    {"MenuTracingPaper|Opacity70", &CMDTracingOpacity<70>, &CMDTracingOpacityUpdate<70>},
    {"MenuTracingPaper|Opacity80", &CMDTracingOpacity<80>, &CMDTracingOpacityUpdate<80>},
    {"MenuTracingPaper|Opacity90", &CMDTracingOpacity<90>, &CMDTracingOpacityUpdate<90>},
};

// One object for the whole process: its address is what gets registered, and
// FinalizeCloneSourcePanel compares that address to see whether the registration is still this
// one.
PanelCloneSourceServices& Services() {
    static PanelCloneSourceServices services;
    return services;
}

// Kept the same way and for the same reason as Services().
PanelForNeighbours& Neighbours() {
    static PanelForNeighbours neighbours;
    return neighbours;
}

} // namespace

// Makes and binds the panel before anything is registered, so that the first call from the picture
// model or a menu already finds it.
void InitializeCloneSourcePanel() {
    ORVELLA_ASSERT_MAIN_THREAD();
    SourceImagePalette::Instance()->Initialize();
    PanelCloneSourceServices& services = Services();
    // The member passed here keeps the service registered before, to which next() forwards.
    join_chain(services, &Picture::ForwardingCloneSourceServices::before);
    Picture::CloneSourcePanel::set(&Neighbours());
    for (const OpacityRow& row : kOpacityRows) (void)attach_command(row.key, row.handler, row.update);
    (void)attach_command("CloneSourceOptions|DeleteSourceImage", &CMDSourceImageDeleteImage,
                         &CMDNotACloneReferenceUpdate);
    (void)attach_command("CloneSourceOptions|OpenSourceImage", &CMDSourceImageSelectImage,
                         &CMDNotACloneReferenceUpdate);
    (void)attach_command("CSPanelOpenSource|OpenSource", &CMDSourceImageSelectImage, &CMDNotACloneReferenceUpdate);
    (void)attach_command("MenuCanvas|Tracing_Paper", &CMDToggleTracingPaper, &CMDTracingPaperUpdate);
    (void)attach_command("MenuNavPal|Tracing_Paper", &CMDToggleTracingPaper, &CMDTracingPaperUpdate);
    (void)attach_command("MenuUnknown|TracingPaper", &CMDToggleTracingPaper, &CMDGenericUpdate);
}

// Undoes the registrations and then deletes the panel. The commands stay attached; those that need
// the panel look it up on each call and cope with its absence.
void FinalizeCloneSourcePanel() {
    PanelCloneSourceServices& services = Services();
    // The earlier service is put back when this one is the current registration; a service
    // registered later is left in place.
    if (&Registered<Picture::ICloneSourceServices>::get() == &services)
        Registered<Picture::ICloneSourceServices>::set(services.before);
    // Cleared after the restore above, which still reads it.
    services.before = nullptr;
    if (Picture::CloneSourcePanel::isRegistered() && &Picture::CloneSourcePanel::get() == &Neighbours()) Picture::CloneSourcePanel::set(nullptr);
    // Comes last, when the registrations have been dealt with. The pointer is invalid after this
    // call, because Finalize deletes the object.
    if (SourceImagePalette* panel = SourceImagePalette::Existing()) panel->Finalize();
}

} // namespace Zantiq::Orvella::Palettes
