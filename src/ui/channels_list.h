// The channels list on screen: one row per item of a list of channels (its
// eye, icon and name), read again whenever the list announces a change of
// its items, selection, visibility or icons. A click on the eye shows or
// hides the channel, a click on the row selects it.
#pragma once

#include <QTreeWidget>

#include <string>

#include "databinding/list_data_source.h"
#include "databinding/palette_item_interfaces.h"
#include "platform/binding/data_binding_events.h"

namespace Zantiq::Orvella::UI {

class ChannelsList : public QTreeWidget {
    Q_OBJECT

public:
    enum Column { kEye = 0, kName = 1 };
    // Whether the row's channel shows (on the eye column).
    static constexpr int kVisibleRole = Qt::UserRole + 1;

    // Binds to the list of that name and to the short source of the icon
    // size (32 pixels without one), when they exist.
    ChannelsList(const std::string& sourceName, const std::string& sizeName, QWidget* parent = nullptr);
    ~ChannelsList() override;

    // Reads the rows again.
    void rebuild();
    void showSelection();
    void showVisibility();
    void showIcons();
    int thumbnailSize() const { return mSize; }

private:
    class Responder : public DataBinding::EventResponder {
    public:
        explicit Responder(ChannelsList& list) : mList(list) {}
        void onEvent(const DataBinding::IEvent*, const DataBinding::IEventSender*,
                     const DataBinding::IEventArguments* arguments) override;

    private:
        ChannelsList& mList;
    };
    class SizeListener : public DataBinding::IDataListener {
    public:
        explicit SizeListener(ChannelsList& list) : mList(list) {}
        void onSourceChanged(const DataBinding::IDataSource* source) override;

    private:
        ChannelsList& mList;
    };

    DataBinding::IChannel* channelAt(int row) const;
    void onClicked(QTreeWidgetItem* row, int column);

    DataBinding::ListDataSource<DataBinding::IChannel*>* mSource = nullptr;
    DataBinding::IDataSource* mSizeSource = nullptr;
    Responder mResponder{*this};
    SizeListener mSizeListener{*this};
    int mSize = 32;
};

} // namespace Zantiq::Orvella::UI
