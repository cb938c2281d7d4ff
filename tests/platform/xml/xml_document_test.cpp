// Tests of the XML tree model: walking cursor, lookups by name and attribute,
// removal, the bulk readers and ownership of nodes.
#include "platform/xml/xml_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Zantiq::Orvella::Platform::XML;

// A root whose children are named by the given names, in order.
struct Tree {
    // Must stay declared before kids: members are initialised in declaration order, and kids is
    // bound to a list inside this document.
    Document doc;
    // Refers into the root made by the constructor, so it is valid only until the document gets
    // another root.
    NodeChildren& kids;
    explicit Tree(const std::vector<std::string>& names) : kids(doc.create("root")->children) {
        for (const std::string& n : names) kids.create(n);
    }
};

TEST(XmlNodeChildren, NewNodeAndListStartEmpty) {
    Node node("n");
    EXPECT_EQ(node.name, "n");
    EXPECT_TRUE(node.value.empty());
    EXPECT_TRUE(node.attributes.empty());
    EXPECT_EQ(node.children.owner(), &node);
    EXPECT_EQ(node.parent, nullptr);
    EXPECT_EQ(node.children.count("x"), 0u);
    EXPECT_EQ(node.children.first(), nullptr);
    EXPECT_EQ(node.children.next(), nullptr);
    EXPECT_EQ(node.children.firstOf("x"), nullptr);
    EXPECT_EQ(node.children.nextOf("x"), nullptr);
}

TEST(XmlNodeChildren, CreateInsertAndGetSetParentAndAppend) {
    Tree t({"a"});
    Node* own = new Node("b");
    // The tree owns the node from here on; deleting it in the test as well would free it twice.
    t.kids.insert(own);
    // No child is named c, so the last argument, true, makes get create one that carries k=v. With
    // false it would return null.
    Node* made = t.kids.get("c", "k", "v", true);
    ASSERT_EQ(t.kids.size(), 3u);
    EXPECT_EQ(t.kids.at(1), own);
    EXPECT_EQ(t.kids.at(2), made);
    for (Node* n : t.kids) EXPECT_EQ(n->parent, t.doc.root);
    EXPECT_EQ(made->attributes.size(), 1u);
    EXPECT_EQ(made->attributes["k"], "v");
}

TEST(XmlNodeChildren, NextWrapsToFirstAfterRunningOffTheEnd) {
    Tree t({"only"});
    Node* only = t.kids.first();
    ASSERT_NE(only, nullptr);
    // The cursor stands on the only child, so this step runs off the end. The null marks the end
    // once, and the step after it starts over.
    EXPECT_EQ(t.kids.next(), nullptr);
    EXPECT_EQ(t.kids.next(), only);

    Tree three({"a", "b", "c"});
    std::string seen;
    // The loop has to stop at the null: one more call to next would begin a second round.
    for (Node* n = three.kids.first(); n; n = three.kids.next()) seen += n->name;
    EXPECT_EQ(seen, "abc");
}

TEST(XmlNodeChildren, NamedWalkVisitsEachMatchOnceThenRestarts) {
    Tree t({"x", "y", "x", "z", "x"});
    std::vector<Node*> seen;
    for (Node* n = t.kids.firstOf("x"); n; n = t.kids.nextOf("x")) seen.push_back(n);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], t.kids.at(0));
    EXPECT_EQ(seen[1], t.kids.at(2));
    EXPECT_EQ(seen[2], t.kids.at(4));
    EXPECT_EQ(t.kids.nextOf("x"), t.kids.at(0));

    EXPECT_EQ(t.kids.firstOf("none"), nullptr);
    // Asked twice because a search that finds nothing must not leave the cursor where the next one
    // would report a match.
    EXPECT_EQ(t.kids.nextOf("none"), nullptr);
    EXPECT_EQ(t.kids.nextOf("none"), nullptr);
}

TEST(XmlNodeChildren, GetNthCountsFromZeroAmongTheNamed) {
    Tree t({"item", "other", "item", "item"});
    EXPECT_EQ(t.kids.getNth("item", 0), t.kids.at(0));
    // The items stand at positions 0, 2 and 3, so number 2 among them is the child at position 3.
    EXPECT_EQ(t.kids.getNth("item", 2), t.kids.at(3));
    EXPECT_EQ(t.kids.getNth("item", 3), nullptr);
    EXPECT_EQ(t.kids.getNth("other", 0), t.kids.at(1));
    EXPECT_EQ(t.kids.count("item"), 3u);
}

TEST(XmlNodeChildren, ChangingTheListEndsAWalk) {
    Tree t({"x", "x"});
    EXPECT_EQ(t.kids.firstOf("x"), t.kids.at(0));
    t.kids.create("x");
    // The walk was ended, so the next step starts from the first child again.
    EXPECT_EQ(t.kids.nextOf("x"), t.kids.at(0));
    EXPECT_EQ(t.kids.nextOf("x"), t.kids.at(1));
    // No child has the attribute k, and an absent attribute matches the empty string, so the first
    // x goes. Two are left, and the walk begins again at the new first child.
    t.kids.remove("x", "k", "");
    EXPECT_EQ(t.kids.next(), t.kids.at(0));
}

TEST(XmlNodeChildren, GetMatchesWholeStringsAndAbsentAsEmpty) {
    Tree t({"item", "item", "item"});
    t.kids.at(0)->attributes.set("key", "Alpha");
    t.kids.at(2)->attributes.set("key", "alpha");

    // Child 1 has no key at all and is found by the empty value; children 0 and 2 have one and are
    // passed over.
    EXPECT_EQ(t.kids.get("item", "key", "", false), t.kids.at(1));
    EXPECT_EQ(t.kids.get("item", "key", "alpha", false), t.kids.at(2));
    // A prefix is no match, and the next line shows that the case of the element name counts too.
    EXPECT_EQ(t.kids.get("item", "key", "alph", false), nullptr);
    EXPECT_EQ(t.kids.get("Item", "key", "Alpha", false), nullptr);
    EXPECT_EQ(t.kids.size(), 3u);
    // get neither uses nor moves the cursor.
    EXPECT_EQ(t.kids.first(), t.kids.at(0));
    // The match is child 2, yet the walk begun above goes on to child 1.
    t.kids.get("item", "key", "alpha", false);
    EXPECT_EQ(t.kids.next(), t.kids.at(1));
}

TEST(XmlNodeChildren, RemoveTakesOnlyTheFirstMatch) {
    Tree t({"a", "b", "a", "c"});
    t.kids.at(1)->children.create("grandchild");
    // The first a leaves and b moves up to position 0. The second call takes the other a, and the
    // third finds none and returns false.
    EXPECT_TRUE(t.kids.remove("a", "k", ""));
    ASSERT_EQ(t.kids.size(), 3u);
    EXPECT_EQ(t.kids.at(0)->name, "b");
    EXPECT_TRUE(t.kids.remove("a", "k", ""));
    EXPECT_FALSE(t.kids.remove("a", "k", ""));
    EXPECT_TRUE(t.kids.remove("b", "k", "")); // with its subtree
    ASSERT_EQ(t.kids.size(), 1u);
    EXPECT_EQ(t.kids.at(0)->name, "c");
}

TEST(XmlNodeChildren, GetAllListsLineUpByPosition) {
    Tree t({"item", "other", "item", "item"});
    t.kids.at(0)->attributes.set("key", "k\xC3\xA9");
    t.kids.at(0)->attributes.set("enabled", "1");
    // This child has the attribute but not the name asked for, so its value must not turn up in
    // the lists.
    t.kids.at(1)->attributes.set("key", "skip");
    t.kids.at(3)->attributes.set("key", "last");
    // Set after child 3 on purpose: the results follow the position of the children, not the order
    // in which attributes were set.
    t.kids.at(2)->attributes.set("enabled", "0");

    const auto keys = t.kids.getAll("item", "key");
    ASSERT_EQ(keys.size(), 3u);
    // The two UTF-8 bytes C3 A9 become one wide character.
    EXPECT_EQ(keys[0], std::wstring(L"k\u00E9"));
    // The child without a key still takes a place, as an empty string. If it were left out, entry
    // i of keys and entry i of enabled would belong to different children.
    EXPECT_EQ(keys[1], std::wstring());
    EXPECT_EQ(keys[2], std::wstring(L"last"));
    EXPECT_EQ(t.kids.getAll_string("item", "enabled"), (std::vector<std::string>{"1", "0", ""}));
    EXPECT_TRUE(t.kids.getAll("none", "key").empty());
}

TEST(XmlNodeChildren, GetAllMapLetsTheLastOfANameWin) {
    Tree t({"a", "b", "a"});
    t.kids.at(0)->value = "1";
    t.kids.at(1)->value = "2";
    t.kids.at(2)->value = "3";
    const auto all = t.kids.getAll();
    // The value 3 of the last a overwrites the 1 of the first, so a caller that needs both must
    // use another reader.
    EXPECT_EQ(all, (std::map<std::string, std::string>{{"a", "3"}, {"b", "2"}}));
}

TEST(XmlNodeChildren, CleanupEmptiesTheList) {
    Tree t({"a", "b"});
    t.kids.at(0)->children.create("c")->children.create("d");
    // Puts the cursor on a child that cleanup is about to destroy; next must not touch it
    // afterwards.
    t.kids.first();
    t.kids.cleanup();
    EXPECT_TRUE(t.kids.empty());
    EXPECT_EQ(t.kids.next(), nullptr);
}

TEST(XmlNodeAttributes, LookupOfAbsentNameAddsNothing) {
    Node node("n");
    node.attributes.set("z", "1");
    const std::string& absent = node.attributes["missing"];
    // Comparing addresses shows that the shared empty string is returned by reference and no entry
    // is made, unlike the operator [] of std::map.
    EXPECT_EQ(&absent, &EmptyString());
    EXPECT_EQ(node.attributes.size(), 1u);
    EXPECT_FALSE(node.attributes.contains("missing"));
    node.attributes.set("z", "2");
    EXPECT_EQ(node.attributes["z"], "2");
    EXPECT_EQ(node.attributes.size(), 1u);
}

TEST(XmlNodeAttributes, KeptInByteOrderOfNames) {
    Node node("n");
    // Bytes compare as unsigned: M is 0x4D, a is 0x61, z is 0x7A, and the accented letter begins
    // with 0xC3 and comes last. Signed comparison would put it first.
    for (const char* name : {"z", "a", "M", "\xC3\xA9", "aa"}) node.attributes.set(name, "");
    std::vector<std::string> order;
    for (const auto& entry : node.attributes) order.push_back(entry.first);
    EXPECT_EQ(order, (std::vector<std::string>{"M", "a", "aa", "z", "\xC3\xA9"}));
}

TEST(XmlDocument, CreateReplacesTheWholeTree) {
    Document doc;
    EXPECT_EQ(doc.root, nullptr);
    Node* first = doc.create("first");
    first->children.create("child")->children.create("grandchild");
    // The pointer first is dead after this call, since the old root is freed together with its
    // child and grandchild.
    Node* second = doc.create("second");
    EXPECT_EQ(doc.root, second);
    EXPECT_EQ(second->name, "second");
    EXPECT_EQ(second->parent, nullptr);
    EXPECT_TRUE(second->children.empty());
    EXPECT_TRUE(second->attributes.empty());
    // The sanitizers report any node of the first tree that was not freed.
}

} // namespace
