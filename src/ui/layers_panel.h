// The layers panel's list: one row per layer of the current document (its
// thumbnail, name, visibility, lock, group nesting and layer mask), read from the rows
// of the layers data source: a changed thumbnail redraws its row, any other
// change the source reports rebuilds the list.
// The user's clicks, edits and drags go back as the source's requests, which
// the layer operations answer.
#pragma once

#include <QComboBox>
#include <QTreeWidget>

#include "databinding/events.h"
#include "databinding/layers_data_source.h"
#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"

namespace Zantiq::Orvella::UI {

class LayersPanel : public QTreeWidget {
    Q_OBJECT

public:
    // Binds to the data source of that name when it exists.
    LayersPanel(const std::string& sourceName, QWidget* parent = nullptr);
    ~LayersPanel() override;

    // Reads the rows again.
    void rebuild();
    // The row's item (not owned), or null.
    DataBinding::LayerListItem* itemOf(QTreeWidgetItem* row) const;
    // Draws every row's thumbnail again from the source, keeping the rows
    // as they are.
    void refreshThumbnails();
    // Draws the rows of that item's thumbnail again.
    void refreshThumbnail(const DataBinding::ILayerListItem* item);
    // Rows the list shows at least (several, not one, on a small screen).
    static constexpr int kLeastRows = 4;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // The mask column shows the layer masks' thumbnails; it is shown only
    // while a layer has one.
    enum Column { kName = 0, kVisible = 1, kLocked = 2, kInfo = 3, kMask = 4 };

protected:
    void dropEvent(QDropEvent* event) override;
    // The name column takes the room the other columns leave, until the
    // user gives it a width of their own.
    void updateGeometries() override;

private:
    void fitNameColumn();
    // The row's thumbnails: the layer's, and its mask's when it has one.
    void setThumbnails(QTreeWidgetItem* row, DataBinding::LayerListItem* item);

    class Listener : public DataBinding::IDataListener {
    public:
        explicit Listener(LayersPanel& panel) : mPanel(panel) {}
        void onSourceChanged(const DataBinding::IDataSource*) override { mPanel.sourceChanged(); }

    private:
        LayersPanel& mPanel;
    };

    void sourceChanged();
    void onChanged(QTreeWidgetItem* row, int column);
    void onClicked(QTreeWidgetItem* row, int column);
    void onExpanded(QTreeWidgetItem* row, bool open);

    DataBinding::LayersDataSource* mSource = nullptr;
    Listener mListener{*this};
    std::vector<DataBinding::LayerListItem*> mItems; // by the row's stored index
    bool mRebuilding = false;
    // Set while a row's own signal is answered: reading the rows again then
    // would delete the row the view is still working on, so the list is read
    // once the view is done (mRebuildQueued) instead.
    bool mInRowSignal = false;
    bool mRebuildQueued = false;
    bool mFitting = false;
    bool mNameWidthChosen = false; // the user resized the name column
    // Where the row last clicked without Shift stands in the list (a
    // Shift+click's range starts there), -1 before any.
    int mAnchorPlace = -1;
};

// A choice among the entries of a list data source (the composite methods of
// the current layer, for one): shows the list's entries and its selection,
// and a pick selects the entry in the list, whose owner acts on it.
class ListChoiceBox : public QComboBox {
    Q_OBJECT

public:
    ListChoiceBox(const std::string& sourceName, QWidget* parent = nullptr);
    ~ListChoiceBox() override;
    // Reads the entries and the selection again.
    void refresh();

private:
    class Listener : public DataBinding::IDataListener {
    public:
        explicit Listener(ListChoiceBox& box) : mBox(box) {}
        void onSourceChanged(const DataBinding::IDataSource*) override { mBox.refresh(); }

    private:
        ListChoiceBox& mBox;
    };

    // The list's items changing (its selection comes through the listener).
    class ItemsResponder : public DataBinding::EventResponder {
    public:
        explicit ItemsResponder(ListChoiceBox& box) : mBox(box) {}
        void onEvent(const DataBinding::IEvent*, const DataBinding::IEventSender*,
                     const DataBinding::IEventArguments*) override {
            mBox.refresh();
        }

    private:
        ListChoiceBox& mBox;
    };

    DataBinding::IListDataSource* mList = nullptr;
    Listener mListener{*this};
    ItemsResponder mItemsResponder{*this};
    bool mRefreshing = false;
};

} // namespace Zantiq::Orvella::UI
