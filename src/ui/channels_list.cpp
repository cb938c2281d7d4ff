/*
 * Mirrors a named channel list source in a two-column tree, where row n stands for index n of the
 * source and no item keeps a channel pointer. The constructor looks the sources up once and
 * registers two member objects with them. The responder then turns each announced property into a
 * full rebuild or a refresh of one aspect, and the size listener refetches the icons. Clicks go
 * the other way, to the channel alone, and the rows follow when the source announces the change.
 * The destructor unregisters both, so the sources must still exist at that point.
 */
#include "ui/channels_list.h"

#include "ui/image_buffers.h"

#include <algorithm>

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/typed_data_source.h"
#include "platform/image/image_buffer.h"

namespace Zantiq::Orvella::UI {

namespace {

using Channels = DataBinding::ListDataSource<DataBinding::IChannel*>;

// An open eye for a shown channel; nothing for a hidden one.
QIcon EyeIcon(bool open) {
    // The blank picture for a hidden channel has the same 16 by 16 size, so the eye column, which
    // is sized to its contents, keeps its width when all channels are hidden.
    QPixmap eye(16, 16);
    eye.fill(Qt::transparent);
    if (open) {
        QPainter painter(&eye);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1.2));
        painter.drawEllipse(QRectF(1.5, 4.5, 13, 7));
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    }
    return QIcon(eye);
}

// The channel's icon.
QIcon IconOf(const Platform::ImageBuffer* image) {
    // An image that converts to a null picture gives an empty icon, so the row then shows its name
    // alone.
    const QImage picture = ImageOf(image);
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

} // namespace

void ChannelsList::Responder::onEvent(const DataBinding::IEvent*, const DataBinding::IEventSender*,
                                      const DataBinding::IEventArguments* arguments) {
    // The cast also turns null arguments or another kind of event into null, and these are
    // ignored. Property names not listed below change nothing on screen.
    const auto* change = dynamic_cast<const DataBinding::PropertyChangedEventArgs*>(arguments);
    if (change == nullptr) return;
    const std::string& name = change->propertyName();
    if (name == DataBinding::ListProperty::kList)
        mList.rebuild();
    else if (name == DataBinding::ListProperty::kSelection)
        mList.showSelection();
    else if (name == "visibility")
        mList.showVisibility();
    else if (name == "icon")
        mList.showIcons();
}

// Runs when the size source changes. A value of 4 is held to 8 and one of 300 to 256; a source
// that does not hold a short leaves the size as it was.
void ChannelsList::SizeListener::onSourceChanged(const DataBinding::IDataSource* source) {
    const auto* size = dynamic_cast<const DataBinding::TypedDataSource<short>*>(source);
    if (size == nullptr) return;
    // Sizes beyond what a row can show are held to it.
    mList.mSize = std::clamp(int(size->getValue()), 8, 256);
    // The icon size only sets the room for drawing. The pictures themselves are fetched again at
    // the new size by showIcons().
    mList.setIconSize(QSize(mList.mSize, mList.mSize));
    mList.showIcons();
}

ChannelsList::ChannelsList(const std::string& sourceName, const std::string& sizeName, QWidget* parent)
    : QTreeWidget(parent) {
    setObjectName(QStringLiteral("channels-list"));
    setColumnCount(2);
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(kEye, QHeaderView::ResizeToContents);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(mSize, mSize));
    auto* registry = DataBinding::DataSourceRegistry::instance();
    // A missing source, or one of another type, leaves the pointer null. The widget then stays an
    // empty list, and every later use tests for that.
    mSource = dynamic_cast<Channels*>(registry->find(sourceName, false));
    if (!sizeName.empty()) mSizeSource = registry->find(sizeName, false);
    if (mSizeSource) mSizeSource->registerForChangeNotifications(&mSizeListener, true);
    if (mSource) mSource->PropertyChanged()->registerForEvent(&mResponder);
    connect(this, &QTreeWidget::itemClicked, this, &ChannelsList::onClicked);
    rebuild();
}

// The responder and the listener are members that refer back to this widget, so they leave the
// sources before they are destroyed. Otherwise a later change would call into freed memory.
ChannelsList::~ChannelsList() {
    if (mSource) mSource->PropertyChanged()->unregisterForEvent(&mResponder, false);
    if (mSizeSource) mSizeSource->unregisterForChangeNotifications(&mSizeListener);
}

// Answers null for row -1, which Qt gives for an unknown item, and for rows past the source's end,
// as when the source has shrunk before the rows are rebuilt.
DataBinding::IChannel* ChannelsList::channelAt(int row) const {
    if (mSource == nullptr || row < 0 || static_cast<unsigned long>(row) >= mSource->count()) return nullptr;
    return mSource->getKeyAtIndex(static_cast<unsigned long>(row));
}

void ChannelsList::rebuild() {
    // Holds the tree's own signals while rows are dropped and made again, so that its listeners do
    // not take this for the user's doing.
    const QSignalBlocker quiet(this);
    clear();
    if (mSource == nullptr) return;
    for (unsigned long i = 0; i < mSource->count(); ++i) {
        auto* row = new QTreeWidgetItem(this);
        DataBinding::IChannel* channel = mSource->getKeyAtIndex(i);
        // An entry without a channel still gets a row, labelled with the source's value, because
        // row numbers must stay equal to source indexes.
        row->setText(kName, QString::fromStdWString(channel ? channel->getName() : mSource->getValueAtIndex(i)));
    }
    // These walk the existing rows, so they come after the loop that makes them.
    showVisibility();
    showIcons();
    showSelection();
}

void ChannelsList::showSelection() {
    // Copies the source's selection without emitting the tree's selection signals. Inside
    // rebuild() the blockers nest, and this one restores the blocked state it found.
    const QSignalBlocker quiet(this);
    for (int i = 0; i < topLevelItemCount(); ++i) {
        DataBinding::IChannel* channel = channelAt(i);
        topLevelItem(i)->setSelected(channel != nullptr && channel->isSelected());
    }
}

void ChannelsList::showVisibility() {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        DataBinding::IChannel* channel = channelAt(i);
        const bool shown = channel != nullptr && channel->isVisible();
        QTreeWidgetItem* row = topLevelItem(i);
        // The state is stored beside the icon so that it can be read back from the item, which a
        // picture does not allow. A row without a channel counts as hidden.
        row->setData(kEye, kVisibleRole, shown);
        row->setIcon(kEye, EyeIcon(shown));
    }
}

void ChannelsList::showIcons() {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        DataBinding::IChannel* channel = channelAt(i);
        // Each channel is asked for a picture at the current size; a row without a channel has its
        // old icon cleared.
        topLevelItem(i)->setIcon(kName, channel ? IconOf(channel->getIcon(static_cast<unsigned long>(mSize)))
                                                : QIcon());
    }
}

void ChannelsList::onClicked(QTreeWidgetItem* row, int column) {
    DataBinding::IChannel* channel = channelAt(indexOfTopLevelItem(row));
    if (channel == nullptr) return;
    // The item may go with the rows the click rebuilds: nothing of it is
    // used afterwards.
    if (column == kEye)
        channel->setVisible(true);
    else
        channel->setSelected(true);
}

} // namespace Zantiq::Orvella::UI
