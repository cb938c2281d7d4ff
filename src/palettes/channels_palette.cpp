/*
 * Keeps one row for each channel of the current canvas and turns clicks on rows into changes of
 * the channel list. reload builds the ChannelItem objects, and each item looks its entry up again
 * through InList before using it, so a stale row answers with empty values. Clicks run through
 * ChangeFromItem, which holds a Busy while the change is made, because selecting a channel can
 * reload the panel under the running item. The channel code reaches the panel through
 * PanelForChannelList and has to report an entry's removal so that the rows can forget it.
 */
#include "palettes/channels_palette.h"

#include <algorithm>
#include <limits>

#include "document/edit_area.h"
#include "masks/channel_attributes.h"
#include "masks/channel_list.h"
#include "masks/channel_view.h"
#include "palettes/thumb_list_settings.h"
#include "palettes/thumbnails.h"
#include "picture/canvas.h"
#include "platform/core/main_thread.h"

namespace Zantiq::Orvella::Palettes {

namespace {

constexpr const char* kVisibility = "visibility";
constexpr const char* kIcon = "icon";

// The canvas of the current edit area; null when there is none.
Picture::canvas* ActiveCanvas() {
    Document::EditArea* area = Document::EditArea::GetCurrent();
    return area != nullptr ? area->GetCanvas() : nullptr;
}

// The channel list is a ring whose head is c->channels itself, so the walk ends when it comes back
// to the head. The entry is compared by address and not read, which lets a row ask about an entry
// that has gone.
bool InList(const Picture::canvas* c, const mask_entry* entry) {
    if (c == nullptr || entry == nullptr) return false;
    for (const Utility::queue* q = c->channels.next; q != &c->channels; q = q->next)
        if (mask_entry::FromLink(const_cast<Utility::queue*>(q)) == entry) return true;
    return false;
}

// A click on an item's box: `change(palette, c, e)` runs with the panel
// kept busy (a reload it causes retires the item, which stays alive until
// the click ends); nothing without a document or with the item's channel
// gone.
template <class Change> void ChangeFromItem(const ChannelItem& item, Change&& change) {
    ORVELLA_ASSERT_MAIN_THREAD();
    ChannelsPalette& palette = *ChannelsPalette::instance();
    const ChannelsPalette::Busy busy(palette);
    Picture::canvas* c = ActiveCanvas();
    mask_entry* e = item.entry();
    if (c == nullptr || e == nullptr) return;
    change(palette, c, e);
}

// What the channel code tells the panel.
class PanelForChannelList : public IChannelsPanel {
public:
    void reload(Picture::canvas* c) override { ChannelsPalette::instance()->reload(c); }
    void reset_selection() override { ChannelsPalette::instance()->resetSelection(); }
    void entry_removed(const mask_entry* entry) override { ChannelsPalette::instance()->entryRemoved(entry); }
    short thumbnail_size() override { return CThumbListSettings::GetThumbListSettings().GetMaskThumbnailSize(); }
};

} // namespace

// ---- items

mask_entry* ChannelItem::entry() const { return InList(ActiveCanvas(), mEntry) ? mEntry : nullptr; }

std::wstring ChannelItem::getName() const {
    const mask_entry* e = entry();
    return e != nullptr ? std::wstring(e->name) : std::wstring();
}

bool ChannelItem::isVisible() const {
    const mask_entry* e = entry();
    return e != nullptr && Masks::mask_is_visible(e);
}

bool ChannelItem::isSelected() const {
    const mask_entry* e = entry();
    return e != nullptr && e->selected;
}

void ChannelItem::setVisible(bool) {
    ChangeFromItem(*this, [](ChannelsPalette& palette, Picture::canvas* c, mask_entry* e) {
        Masks::set_mask_visibility(c, e, !Masks::mask_is_visible(e));
        rec_mask_attributes(e);
        c->Invalidate();
        palette.resetVisibility();
    });
}

void ChannelItem::setSelected(bool) {
    // Selecting reloads the panel, which retires this item.
    ChangeFromItem(*this, [](ChannelsPalette& palette, Picture::canvas* c, mask_entry* e) {
        // A channel that is already selected skips all this and just has the canvas and the panel
        // refreshed.
        if (!e->selected) {
            if (!Masks::mask_is_visible(e)) {
                // The loop hides the canvas channels, e among them when it is one, so showing e
                // has to come after it.
                if (e->type == mask_composite || e->type == mask_channel)
                    for (Utility::queue* q = c->channels.next; q != &c->channels; q = q->next)
                        if (mask_entry* other = mask_entry::FromLink(q); other->type == mask_channel)
                            Masks::set_mask_visibility(c, other, false);
                if (e->type == mask_channel) {
                    // A canvas channel is viewed alone.
                    Masks::set_mask_visibility(c, e, true);
                    Masks::set_mask_visibility(c, get_nth_mask(c, 0), false);
                } else if (e->type == mask_layer_channel || e->type == mask_layer_mask) {
                    // Layer channels and masks are shown without hiding the others.
                    Masks::set_mask_visibility(c, e, true);
                }
            }
            rec_select_mask(c, e);
            select_mask(c, e, false);
        }
        // The item may have forgotten its entry by now through the reload, so the rest uses c, e
        // and palette and not the item.
        c->Invalidate();
        palette.resetSelection();
        palette.resetVisibility();
    });
}

Platform::ImageBuffer* ChannelItem::getIcon(unsigned long size) {
    Picture::canvas* c = ActiveCanvas();
    if (c == nullptr || c->thumbnails == nullptr) return nullptr;
    // Limits the size before it is narrowed to short: 40000 becomes 32767 instead of wrapping to a
    // negative number.
    const short side = short(std::min<unsigned long>(size, std::numeric_limits<short>::max()));
    mask_entry* e = entry();
    // A row whose entry went shows no icon.
    if (e == nullptr) return nullptr;
    if (e->mask != nullptr) {
        if (e->type == mask_layer_mask) return c->thumbnails->Get(static_cast<layer_mask*>(e->mask), side);
        return c->thumbnails->Get(e->mask, side);
    }
    // An entry without a mask of its own shows the image of the whole canvas.
    return c->thumbnails->Get(c, side);
}

// ---- the panel

ChannelsPalette::ChannelsPalette()
    : DataBinding::ListDataSource<DataBinding::IChannel*>("channels-list", nullptr, false) {}

ChannelsPalette* ChannelsPalette::instance() {
    static ChannelsPalette palette;
    return &palette;
}

// Busy objects can nest. With two alive the first to end leaves the count at 1 and keeps the
// retired items; the last one brings it to 0 and deletes them.
ChannelsPalette::Busy::~Busy() {
    if (--mPalette.mBusy == 0) mPalette.mRetired.clear();
}

void ChannelsPalette::reload(const Picture::canvas* document) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // With no edit area ActiveCanvas() is null, so reload(nullptr) passes this test and empties
    // the list.
    if (document != ActiveCanvas()) return;
    batchChange(true);
    // The list holds plain pointers to the objects in mOwned, so it is emptied before they are
    // deleted.
    items.clear();
    enabledFlags.clear();
    setSelectedIndex(DataBinding::NoSelection);
    // An item whose operation is running stays alive until it ends.
    for (std::unique_ptr<ChannelItem>& item : mOwned) {
        // A retired item lives on without its entry, so whatever it is still asked gives an empty
        // answer.
        item->forget();
        if (mBusy > 0) mRetired.push_back(std::move(item));
    }
    mOwned.clear();
    if (document != nullptr)
        for (const Utility::queue* q = document->channels.next; q != &document->channels;
             q = q->next) {
            mask_entry* e = mask_entry::FromLink(const_cast<Utility::queue*>(q));
            mOwned.push_back(std::make_unique<ChannelItem>(e));
            addBack(mOwned.back().get(), std::wstring(e->name), true);
        }
    batchChange(false);
    // Done after the batch has ended, because resetSelection does not announce a change while a
    // batch is open.
    resetSelection();
    resetVisibility();
}

void ChannelsPalette::resetSelection() {
    unsigned long selected = 0;
    // The first selected row wins, and with no selected row the index is 0: flags false, false,
    // true, true give 2.
    for (unsigned long i = 0; i < items.size(); ++i)
        if (items[i].key != nullptr && items[i].key->isSelected()) {
            selected = i;
            break;
        }
    // An empty list keeps the index 0 that stands for its first row.
    const unsigned long old = getValue();
    setValue(selected, nullptr);
    if (old != selected && getBatchDepth() == 0) notifyPropertyChanged(DataBinding::ListProperty::kSelection);
}

void ChannelsPalette::resetVisibility() { notifyPropertyChanged(kVisibility); }

void ChannelsPalette::iconNeedsUpdate(unsigned long) { notifyPropertyChanged(kIcon); }

// Retired items are told too, since one of them may be in the middle of the operation that removes
// the entry. The rows themselves stay in the list until the next reload.
void ChannelsPalette::entryRemoved(const mask_entry* entry) {
    for (const std::unique_ptr<ChannelItem>& item : mOwned)
        if (item->shows(entry)) item->forget();
    for (const std::unique_ptr<ChannelItem>& item : mRetired)
        if (item->shows(entry)) item->forget();
}

ChannelItem* ChannelsPalette::itemAt(unsigned long index) const {
    if (index >= items.size()) return nullptr;
    // The cast relies on reload, which fills the list with ChannelItem objects.
    return static_cast<ChannelItem*>(items[index].key);
}

void InstallChannelsPalette() {
    // Static, so the pointer handed to ChannelsPanel stays valid after this function returns.
    static PanelForChannelList panel;
    (void)ChannelsPalette::instance();
    ChannelsPanel::set(&panel);
}

} // namespace Zantiq::Orvella::Palettes
