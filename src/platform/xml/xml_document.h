// The small XML tree model used for the program's settings, presets and list
// files: a Document owning a tree of Nodes, each with ordered children and
// sorted attributes, plus reading it through expat and writing it in the one
// fixed layout (declaration, one tab per level, attributes by name).
#pragma once

#include "platform/binding/data_binding_types.h"
#include "platform/prefvalues/qzv_pref.h"
#include "platform/strings/string_conversions.h"

#include <cstddef>
#include <expat.h>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TKvoStringUTF8;

namespace Zantiq::Orvella::Platform::XML {

class Node;

// The empty string that lookups of absent attributes refer to; made on first
// use, so that lookups from other static objects' constructors find it made.
const std::string& EmptyString();

// Deepest element nesting a parse accepts; deeper input fails to load.
inline constexpr unsigned kMaxElementDepth = 256;

// Attribute name -> value of one element, in ascending byte order of the names.
class NodeAttributes {
public:
    using Map = std::map<std::string, std::string>;
    using const_iterator = Map::const_iterator;

    // The attribute's value, or EmptyString() when absent; never adds an entry.
    const std::string& operator[](const std::string& name) const;
    // Adds the attribute or replaces its value.
    void set(const std::string& name, const std::string& value);

    bool contains(const std::string& name) const { return mMap.count(name) != 0; }
    std::size_t size() const { return mMap.size(); }
    bool empty() const { return mMap.empty(); }
    const_iterator begin() const { return mMap.begin(); }
    const_iterator end() const { return mMap.end(); }

    // Copies the pairs of an expat attribute array (name, value, ..., null)
    // into out (may be null); a pair with a null value is skipped and an
    // entry already in out keeps its value. Answers the number of pairs read.
    static std::size_t getAttributes(const XML_Char** atts, std::map<std::string, std::string>* out);
    static std::size_t getAttributes(const XML_Char** atts, std::map<std::wstring, std::wstring>* out);

    // Writes the attributes of one start tag: ` name="value"` each.
    void write(std::ostream& stream) const;

private:
    Map mMap;
};

// The ordered child list of one node; it owns its children. One walk at a
// time (first/next, firstOf/nextOf); any change of the list ends a walk.
class NodeChildren {
public:
    explicit NodeChildren(Node* owner) : mOwner(owner) {}
    ~NodeChildren();
    NodeChildren(const NodeChildren&) = delete;
    NodeChildren& operator=(const NodeChildren&) = delete;

    Node* owner() const { return mOwner; }
    std::size_t size() const { return mNodes.size(); }
    bool empty() const { return mNodes.empty(); }
    Node* at(std::size_t index) const { return mNodes.at(index); }
    std::vector<Node*>::const_iterator begin() const { return mNodes.begin(); }
    std::vector<Node*>::const_iterator end() const { return mNodes.end(); }

    unsigned count(const std::string& name) const;

    Node* first();
    Node* next();
    Node* firstOf(const std::string& name);
    Node* nextOf(const std::string& name);
    Node* getNth(const std::string& name, unsigned n);

    Node* create(const std::string& name);
    void insert(Node* node);
    Node* get(const std::string& name, const std::string& attrName, const std::string& attrValue,
              bool create);
    bool remove(const std::string& name, const std::string& attrName, const std::string& attrValue);

    std::vector<DataBinding::WString> getAll(const std::string& name, const std::string& attrName) const;
    std::vector<std::string> getAll_string(const std::string& name, const std::string& attrName) const;
    std::map<std::string, std::string> getAll() const;

    // Replaces every child by one new element of the given name per item, in
    // order, each holding the item's preference text.
    template <typename T>
    void setAll(const std::string& name, const std::vector<T>& items);

    void cleanup();

    // Writes each child, in list order, at the given depth.
    void write(std::ostream& stream, unsigned depth) const;

private:
    static constexpr std::size_t kAtEnd = static_cast<std::size_t>(-1);

    std::size_t find(const std::string& name, const std::string& attrName,
                     const std::string& attrValue) const;
    std::size_t findNamed(const std::string& name, std::size_t from) const;
    void append(Node* node);

    Node* const mOwner;
    std::vector<Node*> mNodes;
    std::size_t mCursor = kAtEnd; // index of a child, or kAtEnd
};

// One element: name, attributes, one text value and child elements.
class Node {
public:
    explicit Node(const std::string& nodeName);
    ~Node() = default; // the children's list destroys the subtree
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string name;
    std::string value;
    NodeAttributes attributes;
    NodeChildren children;
    Node* parent = nullptr;

    // The value as the UTF-8 form of the preference text of a typed value;
    // name, attributes and children are untouched.
    template <typename T>
    void setValue(const T& typedValue) {
        value = w_to_utf8(QzvPref::ToString<T>(typedValue));
    }
    // The typed value of the preference text in value; throws
    // QzvPref::Detail::BadConversion when it does not convert.
    template <typename T>
    T getValue() const {
        return QzvPref::FromString<T>(utf8_to_w(value));
    }

    // Writes the element and its subtree, starting on a new line at depth.
    void write(std::ostream& stream, unsigned depth) const;
    // Escapes (toSafe) or unescapes the five special characters in place.
    static void processXMLString(std::string& text, bool toSafe);
};

template <typename T>
void NodeChildren::setAll(const std::string& name, const std::vector<T>& items) {
    cleanup();
    for (const T& item : items) {
        auto node = std::make_unique<Node>(name);
        node->setValue<T>(item);
        insert(node.release());
    }
}

// A document owns its root node and through it the whole tree.
class Document {
public:
    Document() = default;
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Discards the tree and starts a new one with a root of the given name.
    Node* create(const std::string& name);

    // Discard the tree, then read a file or a whole document text; false for
    // a missing file or ill-formed, truncated or too deeply nested input
    // (the document is then empty).
    bool load(const TKvoStringUTF8& path);
    bool loadFromMemory(const std::string& text);

    // Write the document in the fixed layout; nothing at all when empty.
    // Writes the document to the file (replacing it whole); false when there is
    // no root or the file could not be written, the old file then unchanged.
    bool save(const TKvoStringUTF8& path) const;
    void saveToMemory(std::string& out) const;

    // Expat callbacks that build the tree; userData is the address of the
    // root slot, which serves as the cursor while a parse runs.
    static void XMLCALL XMLTagStart(void* userData, const XML_Char* name, const XML_Char** atts);
    static void XMLCALL XMLTagEnd(void* userData, const XML_Char* name);
    static void XMLCALL XMLText(void* userData, const XML_Char* text, int length);

    Node* root = nullptr;

private:
    void clear();
    void finishParse(bool ok);
};

// The expat parser for one document: the thread's kept parser, reset for the
// encoding (expat's name; null: the document's own) when no other parse on
// the thread holds it, else one made for this document alone. Either has the
// thread's hash salt, drawn once, and entity expansion bounded as parseXML
// bounds it; the caller installs its handlers. Reset, the kept parser keeps
// its memory, so that the many small documents a start reads (brush
// variants, their headers, string tables) cost no parser, allocations or
// system random numbers each; it is let go after a document over a megabyte.
class DocumentParser {
public:
    explicit DocumentParser(const char* encoding = nullptr);
    ~DocumentParser();
    DocumentParser(const DocumentParser&) = delete;
    DocumentParser& operator=(const DocumentParser&) = delete;

    // Null when no parser could be made.
    XML_Parser get() const { return mParser; }

private:
    XML_Parser mParser = nullptr;
    bool mKept = false;
};

// Runs expat over a file or a whole document text with the caller's handlers
// (any may be null). A null parser: a DocumentParser for the call. External
// entities are never loaded; entity expansion is bounded by expat's
// amplification guard and nesting by kMaxElementDepth.
bool parseXML(XML_Parser parser, const TKvoStringUTF8& path, XML_StartElementHandler startHandler,
              XML_EndElementHandler endHandler, XML_CharacterDataHandler textHandler, void* userData);
bool parseXML(XML_Parser parser, const std::string& text, XML_StartElementHandler startHandler,
              XML_EndElementHandler endHandler, XML_CharacterDataHandler textHandler, void* userData);

// Hands a whole text to the parser in one final call. Expat scans an
// unfinished token again with every piece it is given, so a text fed in
// pieces costs the square of its longest token; whole, it is read in time
// linear in its length. False when the text is longer than expat takes or does
// not parse (the parser then tells where).
bool parseWhole(XML_Parser parser, std::string_view text);

// Text as an attribute value or element text carries it: the five special
// characters as entities; tab, line feed and carriage return as character
// references (raw, a reader turns them into spaces in attributes and treats
// them as layout in element text); other control characters, which XML
// cannot carry, dropped; a byte that starts no UTF-8 character XML allows
// replaced by U+FFFD, so that the file stays readable. `rawApostrophes`: the
// apostrophe stays as it is (a value written between double quotes).
std::string escapeXMLText(std::string_view text, bool rawApostrophes = false);
// Whether escapeXMLText keeps every byte of the text (it reads back the same).
bool XMLCarriesExactly(std::string_view text);
// Any bytes as printable ASCII and back: bytes outside 0x20 to 0x7E, and "%",
// as "%" and two hexadecimal digits. For values that are bytes rather than
// text (file names), stored beside their readable form when that cannot carry
// them. Decoding fails, leaving `bytes` alone, on a "%" without two digits.
std::string percentEncodeBytes(std::string_view bytes);
bool percentDecodeBytes(std::string_view text, std::string& bytes);

// The five special characters to and from their entities ("&" first).
std::string toSafeXML(const std::string& text);
std::string fromSafeXML(const std::string& text);

} // namespace Zantiq::Orvella::Platform::XML
