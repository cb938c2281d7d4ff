// The tree control of palettes and dialogs: the nodes of a tree data source in
// a QTreeWidget, rebuilt from the root whenever the source changes, one node's
// text updated when the source tells "node-changed", and a double click on a
// node told to the layout's event with the node's identifier.
#include "ui/bound_controls.h"

#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "databinding/item_interfaces.h"

#include <QPointer>
#include <QTreeWidget>

#include <functional>

namespace Zantiq::Orvella::UI {

namespace {

using DataBinding::ITreeData;

constexpr int kNodeIdRole = Qt::UserRole + 1;
// A tree deeper than this shows its deeper nodes no more (a cycle would
// otherwise never end).
constexpr int kDeepestNode = 64;

// Follows the tree source of a name: shown now when it exists, else as soon
// as it is filed.
class TreeSourceListener final : public DataBinding::IDataListener {
public:
    TreeSourceListener(const std::string& name, std::function<void(DataBinding::IDataSource*)> show)
        : mShow(std::move(show)) {
        auto* registry = DataBinding::DataSourceRegistry::instance();
        if (DataBinding::IDataSource* source = registry->find(name, false))
            source->registerForChangeNotifications(this, true);
        else
            registry->wait(name, this);
    }
    void onSourceChanged(const DataBinding::IDataSource* source) override {
        mShow(const_cast<DataBinding::IDataSource*>(source));
    }

private:
    std::function<void(DataBinding::IDataSource*)> mShow;
};

// Hands each "node-changed" of the followed source to the tree.
class TreeNodeResponder final : public DataBinding::EventResponder {
public:
    explicit TreeNodeResponder(std::function<void(ITreeData*)> changed) : mChanged(std::move(changed)) {}
    void onEvent(const DataBinding::IEvent*, const DataBinding::IEventSender*,
                 const DataBinding::IEventArguments* arguments) override {
        const auto* node = dynamic_cast<const DataBinding::TreeNodeChangedArgs*>(arguments);
        if (node && node->propertyName() == "node-changed" && node->node()) mChanged(node->node());
    }

private:
    std::function<void(ITreeData*)> mChanged;
};

void AddNodes(QTreeWidget* view, QTreeWidgetItem* under, ITreeData* node, int depth) {
    if (!node || depth > kDeepestNode) return;
    for (ITreeData* child : node->getChildren()) {
        if (!child) continue;
        auto* item = under ? new QTreeWidgetItem(under) : new QTreeWidgetItem(view);
        item->setText(0, QString::fromStdWString(child->getText()));
        item->setData(0, kNodeIdRole, child->getID());
        AddNodes(view, item, child, depth + 1);
    }
}

QTreeWidgetItem* FindItem(QTreeWidgetItem* item, int id) {
    if (item->data(0, kNodeIdRole).toInt() == id) return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* found = FindItem(item->child(i), id)) return found;
    return nullptr;
}

} // namespace

QWidget* ControlBindings::buildTreeControl(const ControlLayout& control, QWidget* parent) {
    auto* view = new QTreeWidget(parent);
    view->setColumnCount(1);
    view->setHeaderHidden(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setExpandsOnDoubleClick(false);
    QPointer<QTreeWidget> guard(view);

    // A node's text changed: its row shows the new text.
    auto nodes = std::make_unique<TreeNodeResponder>([guard](ITreeData* node) {
        if (!guard) return;
        for (int i = 0; i < guard->topLevelItemCount(); ++i)
            if (QTreeWidgetItem* item = FindItem(guard->topLevelItem(i), node->getID())) {
                item->setText(0, QString::fromStdWString(node->getText()));
                return;
            }
    });
    TreeNodeResponder* responder = nodes.get();
    mResponders.push_back(std::move(nodes));

    // The source's value is the root: the rows are its descendants.
    mListeners.push_back(std::make_unique<TreeSourceListener>(control.source, [guard, responder](DataBinding::IDataSource* s) {
        if (!guard) return;
        guard->clear();
        auto* tree = dynamic_cast<DataBinding::TypedDataSource<ITreeData*>*>(s);
        if (!tree) return;
        if (auto* notifying = dynamic_cast<DataBinding::INotifyPropertyChanged*>(s))
            notifying->PropertyChanged()->registerForEvent(responder);
        AddNodes(guard, nullptr, tree->getValue(), 0);
        guard->expandAll();
    }));

    if (!control.event.empty()) {
        mEvents.push_back(std::make_unique<DataBinding::EventDoubleClick>());
        DataBinding::Event* event = mEvents.back().get();
        QObject::connect(view, &QTreeWidget::itemDoubleClicked, [event, name = control.event](QTreeWidgetItem* item, int) {
            if (!item) return;
            if (event->responders().empty()) DataBinding::EventResponderRegistry::instance()->bind(name, event);
            const DataBinding::TreeViewDoubleClickArguments arguments(item->data(0, kNodeIdRole).toInt());
            event->fireEvent(nullptr, &arguments);
        });
    }
    return view;
}

} // namespace Zantiq::Orvella::UI
