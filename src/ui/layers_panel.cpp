// The layers panel's list over the rows of the layers data source.
#include "ui/layers_panel.h"

#include "ui/image_buffers.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QDropEvent>
#include <QHeaderView>
#include <QImage>
#include <QListView>
#include <QPixmap>
#include <QScrollBar>
#include <QTreeWidgetItemIterator>

#include <algorithm>

#include "databinding/data_source_registry.h"
#include "platform/image/image_buffer.h"

namespace Zantiq::Orvella::UI {

namespace {

constexpr int kItemRole = Qt::UserRole + 1;

// A layer's thumbnail with its outermost pixels drawn as a frame of the
// given colour, so that a thumbnail as white as the list (a blank canvas, an
// empty layer) is still seen.
QIcon ThumbnailOf(DataBinding::LayerListItem* item, const QColor& frame, bool mask = false) {
    const Platform::ImageBuffer* image = item->GetThumbnail(mask);
    QImage picture = ImageOf(image);
    if (picture.isNull()) return {};
    const QRgb line = frame.rgb();
    for (int x = 0; x < picture.width(); ++x) {
        picture.setPixel(x, 0, line);
        picture.setPixel(x, picture.height() - 1, line);
    }
    for (int y = 0; y < picture.height(); ++y) {
        picture.setPixel(0, y, line);
        picture.setPixel(picture.width() - 1, y, line);
    }
    return QIcon(QPixmap::fromImage(picture));
}

} // namespace

LayersPanel::LayersPanel(const std::string& sourceName, QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("layers-panel"));
    setColumnCount(5);
    setHeaderLabels({tr("Layer"), tr("Visible"), tr("Locked"), tr("Kind"), tr("Mask")});
    // The flags take what they show; the name the rest, and the user may
    // drag it wider or narrower.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(kName, QHeaderView::Interactive);
    for (const int column : {int(kVisible), int(kLocked), int(kInfo), int(kMask)})
        header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    setColumnHidden(kMask, true);
    // The kind goes in the name's tool tip rather than a column of its own:
    // in a panel a quarter of a small screen wide the name needs the room.
    setColumnHidden(kInfo, true);
    connect(header(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
        if (column == kName && !mFitting && !mRebuilding) mNameWidthChosen = true;
    });
    // Every row is as tall as a thumbnail, whatever it shows.
    setUniformRowHeights(true);
    setIconSize(QSize(32, 32));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragDropMode(QAbstractItemView::InternalMove);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    mSource = dynamic_cast<DataBinding::LayersDataSource*>(
        DataBinding::DataSourceRegistry::instance()->find(sourceName, false));
    if (mSource) mSource->registerForChangeNotifications(&mListener, false);
    connect(this, &QTreeWidget::itemChanged, this, &LayersPanel::onChanged);
    connect(this, &QTreeWidget::itemClicked, this, &LayersPanel::onClicked);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* row) { onExpanded(row, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* row) { onExpanded(row, false); });
    rebuild();
}

LayersPanel::~LayersPanel() {
    if (mSource) mSource->unregisterForChangeNotifications(&mListener);
}

DataBinding::LayerListItem* LayersPanel::itemOf(QTreeWidgetItem* row) const {
    if (row == nullptr) return nullptr;
    bool ok = false;
    const int index = row->data(kName, kItemRole).toInt(&ok);
    return ok && index >= 0 && size_t(index) < mItems.size() ? mItems[size_t(index)] : nullptr;
}

void LayersPanel::rebuild() {
    if (mRebuilding) return;
    mRebuilding = true;
    // The rows stay where they showed: a rebuild after a click on a row
    // leaves the list scrolled as it was, so that the row stays under the
    // pointer and the next click at the same place finds the same layer.
    const int scrolled = verticalScrollBar()->value();
    clear();
    mItems.clear();
    if (mSource) {
        // The chosen thumbnail size; none hides the thumbnails.
        const int edge = int(mSource->GetThumbnailSize());
        setIconSize(QSize(edge, edge));
        const QSize rowSize(0, std::max(edge, fontMetrics().height()) + 6);
        std::vector<QTreeWidgetItem*> parents; // by depth
        bool masks = false;
        for (const DataBinding::LayerRow& layerRow : mSource->Rows()) {
            DataBinding::LayerListItem* item = layerRow.item;
            if (item == nullptr) continue;
            const int depth = std::max(0, layerRow.depth);
            parents.resize(size_t(depth) + 1, nullptr);
            QTreeWidgetItem* parent = depth > 0 ? parents[size_t(depth) - 1] : nullptr;
            auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
            parents[size_t(depth)] = row;
            row->setData(kName, kItemRole, int(mItems.size()));
            row->setSizeHint(kName, rowSize);
            mItems.push_back(item);
            row->setText(kName, QString::fromStdWString(item->GetName()));
            setThumbnails(row, item);
            if (item->IsLayerMaskApplied()) {
                masks = true;
                row->setToolTip(kMask, item->IsLayerMaskDisabled() ? tr("Layer mask (disabled)")
                                       : item->LayerMaskHasFocus() ? tr("Layer mask (being painted)")
                                                                   : tr("Layer mask"));
                if (edge <= 0) row->setText(kMask, item->IsLayerMaskDisabled() ? tr("off") : tr("mask"));
            }
            const bool canvasRow = item->GetLayerType() == 7;
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
            if (!canvasRow) flags |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
            if (item->GetLayerType() == 1) flags |= Qt::ItemIsDropEnabled;
            row->setFlags(flags);
            row->setCheckState(kVisible, item->IsVisible() ? Qt::Checked : Qt::Unchecked);
            if (!canvasRow) row->setCheckState(kLocked, item->IsLocked() ? Qt::Checked : Qt::Unchecked);
            static const char* const kinds[] = {"Image", "Group", "Shape", "Plug-in", "Watercolour",
                                                "Liquid ink", "Text", "Canvas", "Reference", "Floating"};
            const int kind = item->GetLayerType();
            row->setText(kInfo, kind >= 0 && kind < 10 ? tr(kinds[kind]) : QString());
            row->setToolTip(kName, row->text(kInfo).isEmpty() ? row->text(kName)
                                                                : row->text(kName) + QStringLiteral(" (") +
                                                                      row->text(kInfo) + QStringLiteral(")"));
            row->setSelected(item->IsSelected());
            // A group shows its arrow even while closed (no member rows
            // then), so that the user can open it.
            if (dynamic_cast<DataBinding::IGroupItem*>(item) != nullptr)
                row->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            if (item->IsExpanded()) row->setExpanded(true);
        }
        setColumnHidden(kMask, !masks);
    }
    mRebuilding = false;
    fitNameColumn();
    verticalScrollBar()->setValue(scrolled);
    // A chosen row out of sight (a new layer, one chosen from the menu) is
    // brought into it; one in sight stays where it is.
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    if (!chosen.isEmpty() && !viewport()->rect().intersects(visualItemRect(chosen.front())))
        scrollToItem(chosen.front(), QAbstractItemView::EnsureVisible);
}

// The deferred thumbnail refresh tells of one layer at a time: only its
// rows are drawn again. Everything else may change the rows themselves.
void LayersPanel::sourceChanged() {
    if (mSource != nullptr &&
        mSource->GetLastOperationResult().GetChangeDescription() == Layers::kChangeThumbnail) {
        refreshThumbnail(mSource->GetLastOperationResult().GetArgumentScalar());
        return;
    }
    if (mInRowSignal) {
        if (!mRebuildQueued) {
            mRebuildQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    mRebuildQueued = false;
                    rebuild();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    rebuild();
}

// The mask's thumbnail is framed in the highlight colour while strokes go
// into the mask rather than the layer's pixels.
void LayersPanel::setThumbnails(QTreeWidgetItem* row, DataBinding::LayerListItem* item) {
    if (mSource == nullptr || int(mSource->GetThumbnailSize()) <= 0) return;
    row->setIcon(kName, ThumbnailOf(item, palette().color(QPalette::Mid)));
    row->setIcon(kMask, item->IsLayerMaskApplied()
                            ? ThumbnailOf(item,
                                          palette().color(item->LayerMaskHasFocus() ? QPalette::Highlight : QPalette::Mid),
                                          true)
                            : QIcon());
}

void LayersPanel::refreshThumbnails() {
    if (mSource == nullptr || mRebuilding || int(mSource->GetThumbnailSize()) <= 0) return;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if (DataBinding::LayerListItem* item = itemOf(*it)) setThumbnails(*it, item);
}

void LayersPanel::refreshThumbnail(const DataBinding::ILayerListItem* changed) {
    if (changed == nullptr || mSource == nullptr || mRebuilding || int(mSource->GetThumbnailSize()) <= 0) return;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        DataBinding::LayerListItem* item = itemOf(*it);
        if (item != nullptr && static_cast<const DataBinding::ILayerListItem*>(item) == changed) setThumbnails(*it, item);
    }
}

// A row's height: a thumbnail's or a line of text's, with room around it.
QSize LayersPanel::minimumSizeHint() const {
    const int edge = mSource ? int(mSource->GetThumbnailSize()) : 0;
    const int row = std::max(edge, fontMetrics().height()) + 6;
    const int top = isHeaderHidden() ? 0 : header()->sizeHint().height();
    const QSize least = QTreeWidget::minimumSizeHint();
    return {least.width(), std::max(least.height(), top + kLeastRows * row + 2 * frameWidth())};
}

QSize LayersPanel::sizeHint() const {
    const QSize hint = QTreeWidget::sizeHint();
    return {hint.width(), std::max(hint.height(), minimumSizeHint().height())};
}

void LayersPanel::updateGeometries() {
    QTreeWidget::updateGeometries();
    fitNameColumn();
}

void LayersPanel::fitNameColumn() {
    if (mFitting || mNameWidthChosen) return;
    mFitting = true;
    int others = 0;
    for (const int column : {int(kVisible), int(kLocked), int(kInfo), int(kMask)})
        if (!isColumnHidden(column)) others += header()->sectionSize(column);
    const int width = std::max(viewport()->width() - others, header()->minimumSectionSize());
    if (header()->sectionSize(kName) != width) header()->resizeSection(kName, width);
    mFitting = false;
}

void LayersPanel::onChanged(QTreeWidgetItem* row, int column) {
    if (mRebuilding) return;
    DataBinding::LayerListItem* item = itemOf(row);
    if (item == nullptr) return;
    // The view is inside the row's own change: the document changes now, the
    // rows are read again after.
    const QScopedValueRollback<bool> inSignal(mInRowSignal, true);
    switch (column) {
    case kName:
        if (row->text(kName).toStdWString() != item->GetName()) item->SetName(row->text(kName).toStdWString());
        break;
    case kVisible:
        item->SetVisibility(row->checkState(kVisible) == Qt::Checked);
        break;
    case kLocked:
        item->SetLocked(row->checkState(kLocked) == Qt::Checked);
        break;
    default:
        break;
    }
}

void LayersPanel::onClicked(QTreeWidgetItem* row, int column) {
    if (mRebuilding || (column != kName && column != kMask)) return;
    DataBinding::LayerListItem* item = itemOf(row);
    if (item == nullptr) return;
    const QScopedValueRollback<bool> inSignal(mInRowSignal, true);
    // A click on the mask's thumbnail makes the layer current with its mask
    // taking the strokes; one on the layer gives them to its pixels again.
    if (column == kMask) {
        if (!item->IsLayerMaskApplied()) return;
        if (!item->IsSelected()) item->SetSelected(true);
        item->SetFocusedItem(true);
        return;
    }
    if (item->IsLayerMaskApplied() && item->LayerMaskHasFocus() && item->IsSelected() &&
        !(QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        item->SetFocusedItem(false);
        return;
    }
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    // The rows in the order the list shows them, and where this one stands.
    std::vector<QTreeWidgetItem*> shown;
    for (QTreeWidgetItemIterator at(this); *at; ++at) shown.push_back(*at);
    const auto place = [&](QTreeWidgetItem* r) { return int(std::find(shown.begin(), shown.end(), r) - shown.begin()); };
    const int clicked = place(row), anchor = mAnchorPlace;
    if ((modifiers & Qt::ShiftModifier) && anchor >= 0 && anchor < int(shown.size()) && anchor != clicked) {
        // Shift: the rows from the last clicked one to this one are the
        // choice (Ctrl too: added to it).
        std::vector<DataBinding::LayerListItem*> range;
        for (int i = std::min(anchor, clicked); i <= std::max(anchor, clicked); ++i)
            if (DataBinding::LayerListItem* each = itemOf(shown[size_t(i)])) range.push_back(each);
        DataBinding::LayerListItem* first = itemOf(shown[size_t(anchor)]);
        if (!(modifiers & Qt::ControlModifier) && first != nullptr) first->SetSelected(true);
        for (DataBinding::LayerListItem* each : range)
            if (!each->IsSelected()) each->ExtendIntoExistingSelection();
        return;
    }
    mAnchorPlace = clicked;
    if (modifiers & Qt::ControlModifier) {
        if (item->IsSelected())
            item->RemoveFromExistingSelection();
        else
            item->ExtendIntoExistingSelection();
    } else {
        item->SetSelected(true);
    }
}

// The request goes out once the view has finished opening or closing the
// row: answering it reads the rows again, which replaces this one.
void LayersPanel::onExpanded(QTreeWidgetItem* row, bool open) {
    if (mRebuilding) return;
    DataBinding::LayerListItem* item = itemOf(row);
    if (item == nullptr || item->IsExpanded() == open) return;
    QMetaObject::invokeMethod(
        this,
        [this, item, open] {
            // Still one of the listed layers, and still to be changed.
            if (std::find(mItems.begin(), mItems.end(), item) != mItems.end() && item->IsExpanded() != open)
                item->SetExpanded(open);
        },
        Qt::QueuedConnection);
}

// A dragged row becomes a move request: into the group dropped on (at its
// top), or to the row dropped above or below; the list is then read again
// from the document rather than moved by the widget.
void LayersPanel::dropEvent(QDropEvent* event) {
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    QTreeWidgetItem* moved = currentItem();
    DataBinding::LayerListItem* item = itemOf(moved);
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (mSource == nullptr || item == nullptr || target == nullptr || target == moved) return;
    DataBinding::LayerListItem* targetItem = itemOf(target);
    if (targetItem == nullptr) return;
    DataBinding::IGroupItem* destination = nullptr;
    unsigned long index = 0;
    switch (dropIndicatorPosition()) {
    case QAbstractItemView::OnItem:
        destination = dynamic_cast<DataBinding::IGroupItem*>(targetItem);
        if (destination == nullptr) return;
        break;
    default: {
        QTreeWidgetItem* parent = target->parent();
        destination = parent ? dynamic_cast<DataBinding::IGroupItem*>(itemOf(parent)) : nullptr;
        const int at = parent ? parent->indexOfChild(target) : indexOfTopLevelItem(target);
        index = static_cast<unsigned long>(at + (dropIndicatorPosition() == QAbstractItemView::BelowItem ? 1 : 0));
        // The row leaves its place first when it stood above in the same list.
        const QTreeWidgetItem* from = moved->parent();
        const int was = from ? from->indexOfChild(moved) : indexOfTopLevelItem(moved);
        if (from == parent && was < at && index > 0) --index;
        break;
    }
    }
    DataBinding::ILayerListItem* items[] = {item};
    mSource->MoveItems(items, destination, index);
    rebuild();
}

ListChoiceBox::ListChoiceBox(const std::string& sourceName, QWidget* parent) : QComboBox(parent) {
    setObjectName(QString::fromStdString(sourceName));
    DataBinding::IDataSource* source = DataBinding::DataSourceRegistry::instance()->find(sourceName, false);
    mList = dynamic_cast<DataBinding::IListDataSource*>(source);
    if (source && mList) {
        source->registerForChangeNotifications(&mListener, false);
        if (DataBinding::PropertyChangedEvent* changed = mList->PropertyChanged())
            changed->registerForEvent(&mItemsResponder);
    }
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!mRefreshing && mList && index >= 0) mList->setSelectedIndex(static_cast<unsigned long>(index));
    });
    refresh();
}

ListChoiceBox::~ListChoiceBox() {
    if (auto* source = dynamic_cast<DataBinding::IDataSource*>(mList)) source->unregisterForChangeNotifications(&mListener);
}

void ListChoiceBox::refresh() {
    if (mRefreshing) return;
    mRefreshing = true;
    clear();
    if (mList) {
        auto* rows = qobject_cast<QListView*>(view());
        for (unsigned long i = 0; i < mList->count(); ++i) {
            const std::wstring text = mList->getValueAtIndex(i);
            addItem(QString::fromStdWString(text));
            if (mList->getIsEnabledAtIndex(i)) continue;
            setItemData(int(i), 0, Qt::UserRole - 1); // shown, but cannot be picked
            // Without a name it only keeps the place of a value never offered.
            if (rows && text.empty()) rows->setRowHidden(int(i), true);
        }
        const unsigned long selected = mList->getSelectedIndex();
        setCurrentIndex(selected == DataBinding::NoSelection || selected >= mList->count() ? -1 : int(selected));
    }
    setEnabled(mList != nullptr && currentIndex() >= 0);
    mRefreshing = false;
}

} // namespace Zantiq::Orvella::UI
