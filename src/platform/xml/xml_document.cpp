// The XML tree model: ownership of nodes, the child lists with their shared
// walking cursor, and the lookups by element and attribute name.
#include "platform/xml/xml_document.h"

#include "platform/strings/string_conversions.h"

#include <algorithm>
#include <memory>

namespace Zantiq::Orvella::Platform::XML {

// Ownership runs down the tree: a document deletes its root, and each node's child list deletes
// its children, so deleting one node frees its whole subtree. A child list keeps plain pointers
// and a single cursor shared by its walking methods, so two walks over one list cannot be nested.
// Adding or removing a child resets that cursor. Lookups of absent attributes answer a reference
// to one shared empty string.
const std::string& EmptyString() {
    static const std::string empty;
    return empty;
}

// ---- NodeAttributes ----

const std::string& NodeAttributes::operator[](const std::string& name) const {
    const auto it = mMap.find(name);
    return it == mMap.end() ? EmptyString() : it->second;
}

void NodeAttributes::set(const std::string& name, const std::string& value) {
    mMap[name] = value;
}

// ---- NodeChildren ----

NodeChildren::~NodeChildren() {
    cleanup();
}

unsigned NodeChildren::count(const std::string& name) const {
    unsigned n = 0;
    for (const Node* node : mNodes)
        if (node->name == name) ++n;
    return n;
}

std::size_t NodeChildren::findNamed(const std::string& name, std::size_t from) const {
    for (std::size_t i = from; i < mNodes.size(); ++i)
        if (mNodes[i]->name == name) return i;
    return kAtEnd;
}

std::size_t NodeChildren::find(const std::string& name, const std::string& attrName,
                               const std::string& attrValue) const {
    // An absent attribute reads as empty, so an empty attrValue also matches a node that lacks the
    // attribute.
    for (std::size_t i = 0; i < mNodes.size(); ++i)
        if (mNodes[i]->name == name && mNodes[i]->attributes[attrName] == attrValue) return i;
    return kAtEnd;
}

Node* NodeChildren::first() {
    mCursor = mNodes.empty() ? kAtEnd : 0;
    return mCursor == kAtEnd ? nullptr : mNodes[mCursor];
}

Node* NodeChildren::next() {
    // At the end the walk starts over, so a caller must stop at the first null. A walk whose list
    // was changed midway also resumes at the first child.
    if (mCursor == kAtEnd) return first();
    ++mCursor;
    if (mCursor >= mNodes.size()) {
        mCursor = kAtEnd;
        return nullptr;
    }
    return mNodes[mCursor];
}

Node* NodeChildren::firstOf(const std::string& name) {
    mCursor = findNamed(name, 0);
    return mCursor == kAtEnd ? nullptr : mNodes[mCursor];
}

Node* NodeChildren::nextOf(const std::string& name) {
    if (mCursor == kAtEnd) return firstOf(name);
    // The search starts after the cursor wherever the last call left it: with two children named
    // "a", first() followed by nextOf("a") answers the second.
    mCursor = findNamed(name, mCursor + 1);
    return mCursor == kAtEnd ? nullptr : mNodes[mCursor];
}

Node* NodeChildren::getNth(const std::string& name, unsigned n) {
    Node* node = firstOf(name);
    // n counts from zero. The test of node matters because nextOf restarts after a null: with two
    // matches and n = 3, the third step would otherwise return the first match.
    for (unsigned i = 0; i < n && node; ++i) node = nextOf(name);
    return node;
}

void NodeChildren::append(Node* node) {
    // Room first, so that a failed allocation leaves the list unchanged; the
    // room grows by doubling, so that a list read child by child costs time
    // linear in its length (room for one more each time copies the whole
    // list with every child).
    if (mNodes.size() == mNodes.capacity()) mNodes.reserve(std::max<std::size_t>(8, mNodes.size() * 2));
    // With the room reserved, nothing from here on can throw, so a caller may give up its
    // ownership once append returns.
    node->parent = mOwner;
    mNodes.push_back(node);
    mCursor = kAtEnd;
}

Node* NodeChildren::create(const std::string& name) {
    auto node = std::make_unique<Node>(name);
    // The unique_ptr keeps the node until it is in the list; if append throws, the node is freed
    // and not leaked.
    append(node.get());
    return node.release();
}

void NodeChildren::insert(Node* node) {
    if (!node) return;
    // The list takes ownership at once, even when append throws, so the caller must not delete the
    // node afterwards.
    std::unique_ptr<Node> owned(node);
    append(node);
    owned.release();
}

Node* NodeChildren::get(const std::string& name, const std::string& attrName,
                        const std::string& attrValue, bool create) {
    const std::size_t i = find(name, attrName, attrValue);
    // A match leaves the cursor alone, while creating a node ends a walk in progress.
    if (i != kAtEnd) return mNodes[i];
    if (!create) return nullptr;
    auto node = std::make_unique<Node>(name);
    node->attributes.set(attrName, attrValue);
    append(node.get());
    return node.release();
}

bool NodeChildren::remove(const std::string& name, const std::string& attrName,
                          const std::string& attrValue) {
    const std::size_t i = find(name, attrName, attrValue);
    if (i == kAtEnd) return false;
    Node* node = mNodes[i];
    // Only the first match goes. It leaves the list before it is deleted, so the list never holds
    // a pointer to a freed node.
    mNodes.erase(mNodes.begin() + static_cast<std::ptrdiff_t>(i));
    mCursor = kAtEnd;
    delete node;
    return true;
}

std::vector<DataBinding::WString> NodeChildren::getAll(const std::string& name,
                                                       const std::string& attrName) const {
    std::vector<DataBinding::WString> out;
    for (const Node* node : mNodes)
        if (node->name == name) out.emplace_back(utf8_to_w(node->attributes[attrName]));
    return out;
}

std::vector<std::string> NodeChildren::getAll_string(const std::string& name,
                                                     const std::string& attrName) const {
    std::vector<std::string> out;
    for (const Node* node : mNodes)
        if (node->name == name) out.push_back(node->attributes[attrName]);
    return out;
}

std::map<std::string, std::string> NodeChildren::getAll() const {
    std::map<std::string, std::string> out;
    // Children sharing a name collapse into one entry holding the last one's value, and list order
    // gives way to name order.
    for (const Node* node : mNodes) out[node->name] = node->value;
    return out;
}

void NodeChildren::cleanup() {
    for (Node* node : mNodes) delete node;
    mNodes.clear();
    mCursor = kAtEnd;
}

// ---- Node ----

Node::Node(const std::string& nodeName) : name(nodeName), children(this) {}

// ---- Document ----

Document::~Document() {
    clear();
}

void Document::clear() {
    delete root;
    // The null keeps a second clear, from create or the destructor, from deleting the tree twice.
    root = nullptr;
}

Node* Document::create(const std::string& name) {
    clear();
    // Clearing comes first, so pointers into the old tree are dead by now, and if this allocation
    // throws, the document is left empty.
    root = new Node(name);
    return root;
}

} // namespace Zantiq::Orvella::Platform::XML
