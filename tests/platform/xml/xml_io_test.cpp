// Tests of reading XML through expat into the tree and writing the tree in
// the fixed layout: exact output, round trips, escaping, hostile input and
// the free parseXML entry points.
#include "platform/xml/xml_document.h"

#include "platform/services/app_services.h"
#include "platform/strings/kvo_string.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include "support/allocation_count.h"
#include "support/expat_feeds.h"
#include "support/test_support.h"

namespace {

using namespace Zantiq::Orvella::Platform::XML;

// Ends without a line feed because the writer starts each element on a new line itself; hence the
// expected texts read kDecl, then a line feed, then the root.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// Starts from an empty string, so a document without a root comes back as empty text.
std::string written(const Document& doc) {
    std::string out;
    doc.saveToMemory(out);
    return out;
}

// The type of the argument decides how it is read: parseXML takes a TKvoStringUTF8 as the path of
// a file and a std::string as the XML text itself. Passing a path without this wrapper would parse
// the path.
TKvoStringUTF8 xmlPathText(const std::string& path) {
    TKvoStringUTF8 s;
    s.FromUTF8(path.c_str());
    return s;
}

// A scratch folder for the file tests, removed afterwards.
class XmlFiles : public ::testing::Test {
protected:
    void SetUp() override { dir = scratch.path(); }
    // Only builds the path and notes it; nothing is created on disk. A test that needs the file to
    // exist calls writeFile.
    std::string file(const std::string& name) {
        made.push_back(dir + "/" + name);
        return made.back();
    }
    static void writeFile(const std::string& path, const std::string& bytes) {
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before the test opens it again. Binary mode keeps line ends as given.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    orvella_test::ScratchFolder scratch;
    std::string dir;
    std::vector<std::string> made;
};

// ---- layout ----

TEST(XmlWrite, FixedLayoutOfASmallDocument) {
    Document doc;
    doc.create("root")->attributes.set("version", "2");
    doc.root->children.create("child")->value = "text";
    // An element begins on its own line with one tab per level, but a value stays on the line of
    // its tags, so the layout adds nothing to it. No line feed follows the last tag.
    EXPECT_EQ(written(doc), kDecl + "\n<root version=\"2\">\n\t<child>text</child>\n</root>");
}

TEST(XmlWrite, EmptyElementsClosedWithSpaceSlashAttributesByName) {
    Document doc;
    Node* root = doc.create("r");
    Node* e = root->children.create("e");
    // Set in the order z, a, M and written as M, a, z, the byte order in which the attributes are
    // kept.
    for (const char* name : {"z", "a", "M"}) e->attributes.set(name, name);
    root->children.create("deep")->children.create("leaf");
    EXPECT_EQ(written(doc), kDecl +
                                "\n<r>"
                                "\n\t<e M=\"M\" a=\"a\" z=\"z\" />"
                                "\n\t<deep>"
                                "\n\t\t<leaf />"
                                "\n\t</deep>"
                                "\n</r>");
    Document lone;
    lone.create("only");
    EXPECT_EQ(written(lone), kDecl + "\n<only />");
}

TEST(XmlWrite, ValueWithChildrenFollowsTheStartTagAndReadsBack) {
    Document doc;
    Node* root = doc.create("r");
    root->value = "head";
    root->children.create("c")->value = "v";
    const std::string text = written(doc);
    // The value comes straight after the start tag, before the line break of the first child. That
    // break and the one before the end tag are raw, so the reader drops them; otherwise head would
    // come back with breaks and a tab behind it.
    EXPECT_EQ(text, kDecl + "\n<r>head\n\t<c>v</c>\n</r>");

    Document back;
    ASSERT_TRUE(back.loadFromMemory(text));
    EXPECT_EQ(back.root->value, "head");
    ASSERT_EQ(back.root->children.size(), 1u);
    EXPECT_EQ(back.root->children.at(0)->value, "v");
    EXPECT_EQ(back.root->children.at(0)->parent, back.root);
}

TEST(XmlWrite, EmptyDocumentWritesNothing) {
    Document doc;
    // The old content shows that saving a document without a root neither clears the string nor
    // appends the declaration to it.
    std::string out = "unchanged";
    doc.saveToMemory(out);
    EXPECT_EQ(out, "unchanged");
}

// ---- escaping ----

TEST(XmlEscape, SafeTextTable) {
    struct Case {
        std::string plain, safe;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a<b>&'\"", "a&lt;b&gt;&amp;&apos;&quot;"},
        {"&lt;", "&amp;lt;"},
        {"&&", "&amp;&amp;"},
        {"\xC3\xA9<", "\xC3\xA9&lt;"},
    };
    // Both directions are checked for each row. The row with a ready-made entity pins the order of
    // the work: its ampersand must be escaped once, giving &amp;lt;, and the way back must stop at
    // &lt; and not go on to a bare bracket.
    for (const Case& c : cases) {
        EXPECT_EQ(toSafeXML(c.plain), c.safe) << c.plain;
        EXPECT_EQ(fromSafeXML(c.safe), c.plain) << c.safe;
        std::string inPlace = c.plain;
        // The flag chooses the direction: true escapes the string in place and false turns it
        // back, with the same results as the two free functions.
        Node::processXMLString(inPlace, true);
        EXPECT_EQ(inPlace, c.safe);
        Node::processXMLString(inPlace, false);
        EXPECT_EQ(inPlace, c.plain);
    }
    // Other entities and character references stay as they are.
    EXPECT_EQ(fromSafeXML("&#9;&nbsp;&amp"), "&#9;&nbsp;&amp");
}

TEST(XmlEscape, SpecialCharactersRoundTripInValuesAndAttributes) {
    Document doc;
    Node* root = doc.create("r");
    root->value = "1 < 2 & 'x' > \"y\"";
    root->attributes.set("a", "<&'\">");
    const std::string text = written(doc);
    // The bracket in front and the end tag behind are part of the search, so the match covers the
    // whole value with nothing before or after it.
    EXPECT_NE(text.find(">1 &lt; 2 &amp; &apos;x&apos; &gt; &quot;y&quot;</r>"), std::string::npos);
    EXPECT_NE(text.find("a=\"&lt;&amp;&apos;&quot;&gt;\""), std::string::npos);

    Document back;
    ASSERT_TRUE(back.loadFromMemory(text));
    EXPECT_EQ(back.root->value, root->value);
    EXPECT_EQ(back.root->attributes["a"], "<&'\">");
}

// Tab, line feed and carriage return in attribute values are written as
// character references; raw, the reader would turn them into spaces.
TEST(XmlEscape, WhitespaceInAttributeValuesSurvivesARoundTrip) {
    Document doc;
    doc.create("r")->attributes.set("v", "a\tb\nc\rd\r\n e");
    const std::string text = written(doc);
    // CR LF is written as two references. Left raw, XML line-end handling would fold the pair into
    // one line feed before the attribute is even looked at. The ordinary space needs no reference
    // and stays as it is.
    EXPECT_EQ(text, kDecl + "\n<r v=\"a&#9;b&#10;c&#13;d&#13;&#10; e\" />");
    Document back;
    ASSERT_TRUE(back.loadFromMemory(text));
    EXPECT_EQ(back.root->attributes["v"], "a\tb\nc\rd\r\n e");
}

TEST(XmlEscape, ControlCharactersXmlCannotCarryAreDropped) {
    Document doc;
    Node* root = doc.create("r");
    // XML 1.0 does not admit these characters even as references, so they vanish without a
    // substitute: the four bytes here come out as az.
    root->value = std::string("a\x01z\x1F", 4);
    root->attributes.set("k", std::string("\x02q\x0B", 3));
    const std::string text = written(doc);
    EXPECT_EQ(text, kDecl + "\n<r k=\"q\">az</r>");
    Document back;
    EXPECT_TRUE(back.loadFromMemory(text));
}

// Bytes that start no UTF-8 character XML allows would make the whole file
// unreadable; the writer puts U+FFFD in their place and the file reads.
TEST(XmlEscape, BytesXmlCannotCarryAreReplacedAndTheFileStillReads) {
    const std::string kReplaced = "\xEF\xBF\xBD";
    struct Case {
        const char* what;
        std::string bytes, written; // written: as escapeXMLText gives it
    };
    // The replacement goes byte by byte, not once per broken sequence: the two bytes of a cut-off
    // character give two marks and a surrogate's three bytes give three. A byte that is good by
    // itself is kept, as the bracket after the lone lead byte shows.
    const std::vector<Case> cases = {
        {"a lone high byte", "a\xFFz", "a" + kReplaced + "z"},
        {"a lead without its follower", "a\xC3(", "a" + kReplaced + "("},
        {"cut short at the end", "a\xE2\x82", "a" + kReplaced + kReplaced},
        {"an overlong NUL", "\xC0\x80", kReplaced + kReplaced},
        {"an overlong slash", "\xE0\x80\xAF", kReplaced + kReplaced + kReplaced},
        {"a surrogate", "\xED\xA0\x80", kReplaced + kReplaced + kReplaced},
        {"U+FFFE", "\xEF\xBF\xBE", kReplaced + kReplaced + kReplaced},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", kReplaced + kReplaced + kReplaced + kReplaced},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(XMLCarriesExactly(c.bytes)) << c.what;
        EXPECT_EQ(escapeXMLText(c.bytes), c.written) << c.what;
        Document doc;
        Node* root = doc.create("r");
        root->value = c.bytes;
        root->attributes.set("k", c.bytes);
        Document back;
        // The same bytes sit in a value and in an attribute, so both ways through the writer have
        // to replace them for the text to be readable.
        ASSERT_TRUE(back.loadFromMemory(written(doc))) << c.what;
        EXPECT_EQ(back.root->value, c.written) << c.what;
        EXPECT_EQ(back.root->attributes["k"], c.written) << c.what;
    }
    // What XML carries is kept byte for byte.
    for (const std::string text : {"", "plain", "a\tb\nc\rd", "\x7F\xC2\x85\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xA8",
                                   "\xEF\xBF\xBD\xF4\x8F\xBF\xBF\xED\x9F\xBF\xEE\x80\x80"}) {
        // The last string holds the nearest allowed neighbours of the forbidden characters:
        // U+FFFD, U+10FFFF, U+D7FF and U+E000. As U+FFFD is allowed itself, a text already
        // repaired is not changed again.
        EXPECT_TRUE(XMLCarriesExactly(text)) << text;
        Document doc;
        doc.create("r")->attributes.set("k", text);
        Document back;
        ASSERT_TRUE(back.loadFromMemory(written(doc))) << text;
        EXPECT_EQ(back.root->attributes["k"], text);
    }
    // A control character is dropped instead of replaced, but the text changes all the same, so it
    // does not count as carried exactly.
    EXPECT_FALSE(XMLCarriesExactly(std::string("a\x01", 2)));
    // With true the apostrophe is left alone, which XML permits outside a value quoted with
    // apostrophes; by default it is escaped.
    EXPECT_EQ(escapeXMLText("it's", true), "it's");
    EXPECT_EQ(escapeXMLText("it's"), "it&apos;s");
}

// Any bytes survive the percent form, and only a "%" without two hexadecimal
// digits fails to decode.
TEST(XmlEscape, PercentFormCarriesAnyBytes) {
    std::string every;
    // Includes the zero byte, which a std::string holds like any other, so neither direction may
    // stop at it.
    for (int b = 0; b < 256; ++b) every += char(b);
    const std::string encoded = percentEncodeBytes(every);
    // Where char is signed, a high byte is negative and fails the first comparison, so the test
    // holds for either kind of char.
    for (const char c : encoded) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(c);
    std::string back;
    ASSERT_TRUE(percentDecodeBytes(encoded, back));
    EXPECT_EQ(back, every);
    // The percent sign is encoded too, as %25; otherwise the decoder could take a literal one for
    // the start of a code. The space is printable and stays.
    EXPECT_EQ(percentEncodeBytes("a%b c\t\xFF"), "a%25b c%09%FF");
    // The decoder takes hexadecimal digits of either case and also codes for characters that need
    // none: %41 is A, and both spellings of 2F are a slash.
    ASSERT_TRUE(percentDecodeBytes("%41%2f%2F", back));
    EXPECT_EQ(back, "A//");
    for (const char* bad : {"%", "%4", "a%G0", "%%", "%4 "}) {
        // A marker for the output: a failed decode must leave it untouched, even for a%G0, where
        // the first character could already have been decoded.
        back = "kept";
        EXPECT_FALSE(percentDecodeBytes(bad, back)) << bad;
        EXPECT_EQ(back, "kept") << bad;
    }
}

// ---- reading ----

// Tabs, line feeds and carriage returns of a value are written as character
// references and survive a write and read; raw ones in a file are layout.
TEST(XmlRead, TabsAndLineFeedsOfValuesSurviveRawOnesAreLayout) {
    Document doc;
    Node* root = doc.create("r");
    root->children.create("t")->value = "a\tb\nc\r\n";
    // Spaces are not treated as layout, unlike tabs and breaks, so a value made of nothing else
    // must come back whole.
    root->children.create("s")->value = "   ";
    const std::string text = written(doc);
    EXPECT_NE(text.find("<t>a&#9;b&#10;c&#13;&#10;</t>"), std::string::npos);

    Document back;
    ASSERT_TRUE(back.loadFromMemory(text));
    // The breaks and tabs that the writer put around the children are raw and are dropped, so the
    // root does not gain a value by being written and read.
    EXPECT_EQ(back.root->value, "");
    EXPECT_EQ(back.root->children.at(0)->value, "a\tb\nc\r\n");
    EXPECT_EQ(back.root->children.at(1)->value, "   ");

    Document raw;
    ASSERT_TRUE(raw.loadFromMemory("<r>\n\t<t>a\tb\r\nc&#x9;</t>\n</r>"));
    EXPECT_EQ(raw.root->value, "");
    // The raw tab and the raw CR LF go, and the tab given as a reference stays: a, b, c and then
    // one tab.
    EXPECT_EQ(raw.root->children.at(0)->value, "abc\t");
}

// Raw breaks and tabs are layout whatever the document's encoding: a CR LF
// in UTF-16 is dropped as in UTF-8, while references are kept in both.
TEST(XmlRead, RawBreaksAreLayoutInEveryEncoding) {
    // Holds the raw forms of a break, CR LF, CR and LF, as well as raw tabs, and then the three
    // characters once more as references.
    const std::string ascii = "<r>\r\n\t<t>a\tb\r\nc\rd\ne&#x9;&#10;&#13;f</t>\r\n</r>";
    const auto utf16 = [&](bool bigEndian) {
        // The text opens with a byte order mark, from which the parser can tell UTF-16 and its
        // byte order without a declaration.
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char c : ascii) {
            // An ASCII character is one UTF-16 unit whose high byte is zero; the zero goes first
            // in big-endian order and second in little-endian order.
            bytes += bigEndian ? '\0' : c;
            bytes += bigEndian ? c : '\0';
        }
        return bytes;
    };
    const struct {
        const char* encoding;
        std::string bytes;
    } cases[] = {
        {"UTF-8", ascii},
        {"UTF-16LE", utf16(false)},
        {"UTF-16BE", utf16(true)},
    };
    for (const auto& c : cases) {
        Document doc;
        ASSERT_TRUE(doc.loadFromMemory(c.bytes)) << c.encoding;
        EXPECT_EQ(doc.root->value, "") << c.encoding;
        EXPECT_EQ(doc.root->children.at(0)->value, "abcde\t\n\rf") << c.encoding;
    }
}

TEST(XmlRead, TextBetweenChildrenJoinsTheParentsValue) {
    Document doc;
    ASSERT_TRUE(doc.loadFromMemory("<r>\n  <a x=\"1\">one</a>\n  mid<b/>\tend\n</r>"));
    // The breaks and the tab are dropped but the spaces are kept: two before the first child, two
    // more before mid, then end. The pieces are joined in document order, and where the children
    // stood between them is lost.
    EXPECT_EQ(doc.root->value, "    midend");
    ASSERT_EQ(doc.root->children.size(), 2u);
    EXPECT_EQ(doc.root->children.at(0)->attributes["x"], "1");
    EXPECT_EQ(doc.root->children.at(1)->value, "");
}

TEST(XmlRead, MarkupTheModelDoesNotKeep) {
    Document doc;
    ASSERT_TRUE(doc.loadFromMemory(
        "<?xml version=\"1.0\"?><!DOCTYPE p:r><!-- note --><?pi data?>"
        "<p:r xmlns:p=\"urn:x\"><![CDATA[<raw> & ]]><!-- c -->t&#65;&lt;</p:r>"));
    // The prefix stays part of the name and the namespace declaration stays an ordinary attribute,
    // so code that looks up such elements must use the prefixed spelling.
    EXPECT_EQ(doc.root->name, "p:r");
    EXPECT_EQ(doc.root->attributes["xmlns:p"], "urn:x");
    // CDATA text is taken literally and the comment after it leaves no gap. Then come t, the
    // reference 65, which is A, and the unescaped bracket.
    EXPECT_EQ(doc.root->value, "<raw> & tA<");
}

TEST(XmlRead, BadInputFailsAndLeavesNoTree) {
    // Builds text that is well formed at any depth, so when a nested case fails, its depth is the
    // reason.
    auto nested = [](unsigned depth) {
        std::string s;
        for (unsigned i = 0; i < depth; ++i) s += "<a>";
        for (unsigned i = 0; i < depth; ++i) s += "</a>";
        return s;
    };
    // Nine levels: the first is 10 characters and each later one is ten times the one before, so
    // the last stands for 10 to the 9th characters from a text of less than a kilobyte. It is used
    // both in an attribute and in text.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE r ["
        "<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
        "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
        "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\">"
        "<!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">"
        "<!ENTITY i \"&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;\">"
        "]><r k=\"&i;\">&i;</r>";
    // One entity of 100000 characters used 100000 times: 10 to the 10th characters from about 400
    // KB of text. No entity contains another, so a limit on entity nesting alone would not stop
    // it.
    const std::string quadratic = "<!DOCTYPE r [<!ENTITY q \"" + std::string(100000, 'q') +
                                  "\">]><r>" + [] {
                                      std::string refs;
                                      for (int i = 0; i < 100000; ++i) refs += "&q;";
                                      return refs;
                                  }() + "</r>";
    // Covers texts with no element, unfinished or mismatched tags, a repeated attribute, a second
    // root, characters XML does not allow, nesting just past the limit and far past it, and the
    // two entity expansions.
    const std::string cases[] = {
        "",
        "   ",
        "just text",
        "<r>",
        "<r><c></c>",
        "<r></x>",
        "<r a=\"1\" a=\"2\"/>",
        "<r/><s/>",
        "<r>&undefined;</r>",
        "<r a=\"" + std::string(1 << 20, 'x'),
        std::string("<r>\x01</r>"),
        "<r>\xFF\xFE</r>",
        nested(kMaxElementDepth + 1),
        nested(100000),
        laughs,
        quadratic,
    };
    for (const std::string& text : cases) {
        Document doc;
        // The document starts with a tree, so the check for a null root shows that a failed load
        // discards the old content as well as whatever was read before the error.
        doc.create("old")->children.create("kept?");
        EXPECT_FALSE(doc.loadFromMemory(text)) << text.substr(0, 40);
        EXPECT_EQ(doc.root, nullptr) << text.substr(0, 40);
    }
}

// Texts read one after another on one thread (which reuse one parser) each
// read as alone: a failed or stopped one leaves nothing to the next, and a
// text read inside another parse's handler reads whole too.
TEST(XmlRead, TextsReadOneAfterAnotherEachReadAsAlone) {
    const std::string good = "<header><key>Paper 1</key><field name=\"a%20b\">x&#9;y</field></header>";
    // A good text follows each failing one, and the failures differ: some end with elements still
    // open and one stops at an undefined entity. Anything left in the reused parser would show in
    // the good text after it.
    const std::string cases[] = {good, "<r><c></c>", good, "<r>&undefined;</r>", good, "<a><b>", good};
    for (const std::string& text : cases) {
        Document doc;
        const bool read = doc.loadFromMemory(text);
        EXPECT_EQ(read, text == good) << text;
        if (text != good) continue;
        ASSERT_NE(doc.root, nullptr);
        ASSERT_EQ(doc.root->children.size(), 2u);
        EXPECT_EQ(doc.root->children.at(0)->value, "Paper 1");
        // The reader leaves percent codes alone; decoding them is up to the caller, through
        // percentDecodeBytes.
        EXPECT_EQ(doc.root->children.at(1)->attributes["name"], "a%20b");
        EXPECT_EQ(doc.root->children.at(1)->value, "x\ty");
    }
    struct Inner {
        // A static member function, since expat takes a plain function pointer. The result travels
        // through the user data pointer, which must point to a bool.
        static void XMLCALL start(void* data, const XML_Char*, const XML_Char**) {
            Document inner;
            *static_cast<bool*>(data) = inner.loadFromMemory("<i><j>text</j></i>") &&
                                        inner.root->children.at(0)->value == "text";
            // Thrown after the inner result is stored, so one run checks two things: a parse
            // nested in a handler works, and an outer parse ended by an exception does not spoil
            // the next one on this thread.
            throw std::bad_alloc();
        }
    };
    bool innerRead = false;
    // A null parser makes parseXML supply its own.
    EXPECT_THROW(parseXML(nullptr, std::string("<r/>"), Inner::start, nullptr, nullptr, &innerRead), std::bad_alloc);
    EXPECT_TRUE(innerRead);
    Document after;
    EXPECT_TRUE(after.loadFromMemory(good));
}

// Document parsers made one after another on one thread (which reuse one
// parser, reset) read each document in the encoding asked for that one,
// whatever the one before was read as, how it ended or how long it was; one
// made while another is held is a parser of its own; each refuses runaway
// entity expansion.
TEST(XmlRead, DocumentParsersReadEachDocumentAsAFreshParserWould) {
    struct Seen {
        static void XMLCALL start(void* data, const XML_Char*, const XML_Char** atts) {
            // Expat passes names and values in turn and ends the list with a null name. The value
            // is copied into the string because the array is valid only during the call.
            for (; atts && atts[0]; atts += 2)
                if (std::string(atts[0]) == "v") *static_cast<std::string*>(data) = atts[1];
        }
    };
    const auto read = [](const char* encoding, const std::string& text, std::string& value) {
        // A marker that differs from the expected values, so a handler that did not run cannot
        // pass for one that found the right text.
        value = "(none)";
        // Given up when the lambda returns, which is what lets the next call reuse it. The
        // handlers and the user data are set again each time because they belong to a single use.
        DocumentParser parser(encoding);
        if (!parser.get()) return false;
        XML_SetUserData(parser.get(), &value);
        XML_SetStartElementHandler(parser.get(), Seen::start);
        return parseWhole(parser.get(), text);
    };
    // The same accented letter is one byte, E9, in Latin-1 and two bytes, C3 A9, in UTF-8.
    const std::string latin = "<a v=\"caf\xE9\"/>", utf8 = "<a v=\"caf\xC3\xA9\"/>";
    const std::string declaredLatin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + latin;
    const std::string longer = "<a v=\"" + std::string((1 << 20) + 10, 'x') + "\"/>";
    // The rows change the encoding between neighbours. Latin-1 read as UTF-8 fails, as E9 has no
    // followers; UTF-8 read as Latin-1 succeeds, but each of its two bytes becomes a character of
    // its own. Latin-1 without a declaration is repeated after a declared one, to show that the
    // declared encoding is forgotten. The texts are held by reference and must outlive the array.
    const struct {
        const char* encoding;
        const std::string& text;
        bool good;
        std::string value;
    } cases[] = {
        {"ISO-8859-1", latin, true, "caf\xC3\xA9"},
        {"UTF-8", utf8, true, "caf\xC3\xA9"},
        {"UTF-8", latin, false, ""},
        {nullptr, declaredLatin, true, "caf\xC3\xA9"},
        {nullptr, latin, false, ""},
        {"ISO-8859-1", latin, true, "caf\xC3\xA9"},
        {nullptr, longer, true, std::string((1 << 20) + 10, 'x')},
        {"ISO-8859-1", utf8, true, "caf\xC3\x83\xC2\xA9"},
        {nullptr, utf8, true, "caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 48));
        std::string value;
        EXPECT_EQ(read(c.encoding, c.text, value), c.good);
        // After a failure the string may hold the marker or a value seen before the error, so it
        // is compared for good texts only.
        if (c.good) EXPECT_EQ(value, c.value);
    }
    {
        // Held across the reads below, so it cannot be handed out again: read and other must get
        // parsers of their own.
        DocumentParser held("ISO-8859-1");
        std::string value;
        EXPECT_TRUE(read("UTF-8", utf8, value));
        EXPECT_EQ(value, "caf\xC3\xA9");
        DocumentParser other;
        EXPECT_NE(held.get(), other.get());
        std::string first;
        XML_SetUserData(held.get(), &first);
        XML_SetStartElementHandler(held.get(), Seen::start);
        // The held parser is first used here, after others have come and gone, and still reads in
        // the encoding it was made with.
        EXPECT_TRUE(parseWhole(held.get(), latin));
        EXPECT_EQ(first, "caf\xC3\xA9");
    }
    // The first entity has 1000 characters and four levels each multiply by ten, so the attribute
    // would grow to 10,000,000 characters from a text of under 2 KB.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"" + std::string(1000, 'a') + "\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\"><!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">"
        "]><a v=\"&e;\"/>";
    // Run twice because the second round gets the parser back after a reset, and the limit on
    // expansion must still be in force then.
    for (int i = 0; i < 2; ++i) {
        std::string value;
        EXPECT_FALSE(read(nullptr, laughs, value));
    }
}

TEST(XmlRead, NestingUpToTheLimitLoads) {
    std::string text;
    for (unsigned i = 0; i < kMaxElementDepth; ++i) text += "<a>";
    for (unsigned i = 0; i < kMaxElementDepth; ++i) text += "</a>";
    Document doc;
    ASSERT_TRUE(doc.loadFromMemory(text));
    // Starts at 1 for the root, which counts towards the limit like any other element.
    unsigned depth = 1;
    for (Node* n = doc.root; !n->children.empty(); n = n->children.at(0)) ++depth;
    EXPECT_EQ(depth, kMaxElementDepth);
    EXPECT_EQ(doc.root->parent, nullptr);
}

TEST(XmlRead, LargeAttributeRoundTrips) {
    Document doc;
    const std::string big(4 << 20, 'v');
    doc.create("r")->attributes.set("big", big);
    Document back;
    ASSERT_TRUE(back.loadFromMemory(written(doc)));
    EXPECT_EQ(back.root->attributes["big"], big);
}

TEST_F(XmlFiles, ExternalEntitiesAreNeverLoaded) {
    const std::string secret = file("secret.txt");
    writeFile(secret, "SECRET");
    const std::string dtd = file("ext.dtd");
    writeFile(dtd, "<!ENTITY leak \"SECRET\">");
    // Three ways to name an outside file: an entity used in the content, a parameter entity inside
    // the DOCTYPE, and the DOCTYPE's own external part.
    const std::string texts[] = {
        "<!DOCTYPE r [<!ENTITY ext SYSTEM \"file://" + secret + "\">]><r>&ext;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + dtd + "\"> %p;]><r>x</r>",
        "<!DOCTYPE r SYSTEM \"file://" + dtd + "\"><r>x</r>",
    };
    for (const std::string& text : texts) {
        Document doc;
        doc.loadFromMemory(text); // either outcome is fine; the file stays unread
        // A refused text leaves no root, so there is a value to look at only when the load went
        // through.
        if (doc.root) {
            EXPECT_EQ(doc.root->value.find("SECRET"), std::string::npos) << text;
        }
    }
}

// ---- attribute arrays ----

TEST(XmlAttributes, GetAttributesFromAnExpatArray) {
    const XML_Char* none[] = {nullptr};
    // Holds an entry beforehand, to show that the call adds to the map and does not clear it.
    std::map<std::string, std::string> out{{"pre", "1"}};
    EXPECT_EQ(NodeAttributes::getAttributes(none, &out), 0u);
    EXPECT_EQ(out.size(), 1u);

    const XML_Char* atts[] = {"b", "2", "skip", nullptr, "pre", "new", "b", "3", "\xC3\xA9", "\xC3\xA8", nullptr};
    // Four of the five pairs have a value and are counted, repeats included. The null value of
    // skip drops that pair but does not end the list; only a null name does. The first value wins:
    // pre keeps 1 and b keeps 2, not 3.
    EXPECT_EQ(NodeAttributes::getAttributes(atts, &out), 4u);
    EXPECT_EQ(out, (std::map<std::string, std::string>{{"pre", "1"}, {"b", "2"}, {"\xC3\xA9", "\xC3\xA8"}}));
    // Without a map the pairs are just counted. The cast is needed because a bare null would not
    // say whether the narrow or the wide overload is meant.
    EXPECT_EQ(NodeAttributes::getAttributes(atts, static_cast<std::map<std::string, std::string>*>(nullptr)), 4u);

    std::map<std::wstring, std::wstring> wide;
    EXPECT_EQ(NodeAttributes::getAttributes(atts, &wide), 4u);
    // Names and values are decoded from UTF-8, so two bytes become one wide character here.
    EXPECT_EQ(wide.at(L"\u00E9"), L"\u00E8");
    EXPECT_EQ(wide.at(L"b"), L"2");
    EXPECT_FALSE(wide.count(L"skip"));
}

// ---- files ----

TEST_F(XmlFiles, SaveAndLoadRoundTripAcrossReadPieces) {
    Document doc;
    Node* root = doc.create("library");
    for (int i = 0; i < 300; ++i) {
        Node* item = root->children.create("item");
        // Characters of three and four bytes run through the whole file, so handling it in pieces
        // that split a character would damage some of them.
        item->attributes.set("key", "k" + std::to_string(i) + "\xE2\x82\xAC");
        item->value = "v\xF0\x9F\x8E\xA8" + std::to_string(i);
    }
    const std::string path = file("doc.xml");
    EXPECT_TRUE(doc.save(xmlPathText(path)));
    const std::string bytes = readFile(path);
    EXPECT_GT(bytes.size(), 4096u);
    // Saving to a file and saving to memory must give the same bytes.
    EXPECT_EQ(bytes, written(doc));

    Document back;
    ASSERT_TRUE(back.load(xmlPathText(path)));
    ASSERT_EQ(back.root->children.size(), 300u);
    EXPECT_EQ(back.root->children.getAll_string("item", "key"), root->children.getAll_string("item", "key"));
    // The literal is split because a hexadecimal escape takes in all the digits that follow it;
    // unsplit, 299 would become part of the last byte.
    EXPECT_EQ(back.root->children.at(299)->value, "v\xF0\x9F\x8E\xA8" "299");
    // Writing the tree that was read gives the same bytes again, so repeated loading and saving
    // does not change a file.
    EXPECT_EQ(written(back), bytes);
}

// Expat scans an unfinished token again with every piece it is given, so a
// reader that feeds a long attribute in pieces takes time in the square of
// its length. A file and a text reach expat in one call, whatever their size.
TEST_F(XmlFiles, FilesAndTextsReachExpatWhole) {
    std::string text = kDecl + "\n<r long=\"" + std::string(300000, 'x') + "\">";
    for (int i = 0; i < 2000; ++i) text += "<e n=\"" + std::to_string(i) + "\"/>";
    text += "</r>";
    const std::string path = file("long.xml");
    writeFile(path, text);
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas below capture nothing and
        // convert to it.
        bool (*load)(Document&, const std::string& pathOrText);
        std::string input;
    };
    const Case cases[] = {
        {"file", [](Document& d, const std::string& p) { return d.load(xmlPathText(p)); }, path},
        {"text", [](Document& d, const std::string& t) { return d.loadFromMemory(t); }, text},
    };
    for (const Case& c : cases) {
        // Created before the load, so that the feeds of the load fall within its lifetime, and
        // made anew for each case so that the counts do not add up.
        orvella_test::ExpatFeedCount count;
        Document doc;
        ASSERT_TRUE(c.load(doc, c.input)) << c.what;
        EXPECT_EQ(doc.root->attributes["long"].size(), 300000u) << c.what;
        EXPECT_EQ(doc.root->children.size(), 2000u) << c.what;
        EXPECT_EQ(count.feeds().calls, 1u) << c.what;
        // One call as large as the whole text leaves no room for an unfinished token to be scanned
        // twice.
        EXPECT_EQ(count.feeds().largest, text.size()) << c.what;
    }
}

// A list read child by child allocates in proportion to its length: eight
// times the children, about eight times the bytes (room for one more child
// at a time would copy the whole list with every child).
TEST(XmlRead, ManyChildrenCostLinearMemory) {
    const auto allocatedForChildren = [](int children) {
        std::string text = kDecl + "<r>";
        for (int i = 0; i < children; ++i) text += "<e/>";
        text += "</r>";
        // Starts after the text is built, so the growth of that string is not counted with the
        // memory of the load.
        orvella_test::AllocationCount count;
        Document doc;
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this lambda
        // returns a size.
        EXPECT_TRUE(doc.loadFromMemory(text));
        EXPECT_EQ(doc.root->children.size(), std::size_t(children));
        return count.bytes();
    };
    const std::size_t few = allocatedForChildren(2000);
    const std::size_t many = allocatedForChildren(16000);
    // Shows that the counter is working; a comparison of two zeros would say nothing about growth.
    EXPECT_GT(few, 0u);
    // Linear growth gives a factor of about 8 and copying the whole list with each child tends
    // towards 64. The bound of 12 leaves room for capacity that grows in steps.
    EXPECT_LT(many, 12 * few) << few << " bytes for 2000 children, " << many << " for 16000";
}

TEST_F(XmlFiles, LoadFailuresEmptyTheDocument) {
    const std::string empty = file("empty.xml");
    writeFile(empty, "");
    const std::string truncated = file("cut.xml");
    writeFile(truncated, kDecl + "\n<r>\n\t<c />");
    // The failures come at different stages: no such file, a file without content, a root left
    // open, and a folder in place of a file. Each must empty the document, not just those that
    // reach the parser.
    const std::string cases[] = {dir + "/missing.xml", empty, truncated, dir};
    for (const std::string& path : cases) {
        Document doc;
        doc.create("old");
        EXPECT_FALSE(doc.load(xmlPathText(path))) << path;
        EXPECT_EQ(doc.root, nullptr) << path;
    }
}

TEST_F(XmlFiles, SaveOfAnEmptyDocumentLeavesTheFileAlone) {
    const std::string path = file("keep.xml");
    writeFile(path, "old content");
    Document doc;
    // Without a root there is nothing to write, so save returns false and must not have truncated
    // the file on the way.
    EXPECT_FALSE(doc.save(xmlPathText(path)));
    EXPECT_EQ(readFile(path), "old content");
    EXPECT_FALSE(doc.save(xmlPathText(file("never.xml"))));
    // A non-zero result means that the path does not exist: the refused save did not leave an
    // empty file behind either.
    EXPECT_NE(::access((dir + "/never.xml").c_str(), F_OK), 0);
}

// A write that cannot complete reports failure and leaves the previous file
// whole. The file-size limit makes the write fail even for the super-user.
TEST_F(XmlFiles, FailedSaveKeepsThePreviousFile) {
    const std::string path = file("prefs.xml");
    writeFile(path, "previous");
    Document doc;
    // Four times the limit of 1024 bytes set below, so the write cannot fit however it is divided.
    doc.create("root")->value = std::string(4096, 'x');

    // Declared outside the block so that the result can be checked once the limit is lifted; the
    // checks may have to write output themselves.
    bool saved;
    {
        orvella_test::ScopedFileSizeLimit limit(1024);
        // If the limit were not in force the save would succeed, and the test would blame save for
        // a fault of its set-up.
        ASSERT_TRUE(limit.active());
        saved = doc.save(xmlPathText(path));
    }

    EXPECT_FALSE(saved);
    EXPECT_EQ(readFile(path), "previous");
}

// The existence check goes through the application services.
TEST_F(XmlFiles, FileExistsOfTheServicesDecides) {
    struct NoFiles final : Zantiq::Orvella::Framework::ICombinedServices {
        ::Rect getMainMonitorRect(bool) override { return {}; }
        void adjustRectForScrollBars(Zantiq::Orvella::Platform::Rect&) const override {}
        bool memoryPrepare(unsigned long) override { return true; }
        // Denies that any file exists, even one that is there; the other three overrides are not
        // what this test looks at.
        bool FileExists(const TKvoStringUTF8&) override { return false; }
    } noFiles;
    const std::string path = file("there.xml");
    writeFile(path, "<r/>");
    // With no replacement installed, the default services report what is on disk.
    EXPECT_TRUE(_AppServices()->FileExists(xmlPathText(path)));
    EXPECT_FALSE(_AppServices()->FileExists(xmlPathText(dir + "/not-there")));

    // Declared after noFiles and therefore destroyed before it.
    orvella_test::ScopedSlot<Zantiq::Orvella::Framework::AppServicesSlot> restoreAppServices(&noFiles);
    Document doc;
    const bool loaded = doc.load(xmlPathText(path));
    // Back to the default services before the checks. The second load of the same path then
    // succeeds, which shows that the answer of FileExists alone made the first one fail.
    Zantiq::Orvella::Framework::AppServicesSlot::set(nullptr);
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(doc.load(xmlPathText(path)));
}

// ---- parseXML with the caller's handlers ----

struct Counts {
    // Handed to the parser as user data; the handlers below cast the pointer back, so they need a
    // real Counts and must not be run with null.
    int starts = 0, ends = 0;
    std::string text;
};
void XMLCALL countStart(void* data, const XML_Char*, const XML_Char**) { ++static_cast<Counts*>(data)->starts; }
void XMLCALL countEnd(void* data, const XML_Char*) { ++static_cast<Counts*>(data)->ends; }
// The text has no terminating zero, so its length must be used. Expat may deliver one run of text
// in several calls, hence append and not assign.
void XMLCALL countText(void* data, const XML_Char* s, int n) { static_cast<Counts*>(data)->text.append(s, n); }
// Throws at one element name only, so a test decides by its text how far the parse gets first. The
// user data is ignored and may be null.
void XMLCALL throwingStart(void*, const XML_Char* name, const XML_Char**) {
    if (std::string(name) == "boom") throw std::bad_alloc();
}

TEST_F(XmlFiles, ParseXmlRunsTheCallersHandlers) {
    const std::string text = "<r><a>x</a><b/>y</r>";
    Counts fromText;
    EXPECT_TRUE(parseXML(nullptr, text, countStart, countEnd, countText, &fromText));
    // The elements r, a and b; an empty element such as b reports a start and an end like the
    // others.
    EXPECT_EQ(fromText.starts, 3);
    EXPECT_EQ(fromText.ends, 3);
    EXPECT_EQ(fromText.text, "xy");

    const std::string path = file("p.xml");
    writeFile(path, text);
    Counts fromFile;
    // Handlers may be left out one by one: the starts are still counted and the ends stay at 0.
    EXPECT_TRUE(parseXML(nullptr, xmlPathText(path), countStart, nullptr, nullptr, &fromFile));
    EXPECT_EQ(fromFile.starts, 3);
    EXPECT_EQ(fromFile.ends, 0);
    // With no handlers at all, parseXML still tells well-formed text from broken text, as the next
    // line shows.
    EXPECT_TRUE(parseXML(nullptr, text, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(parseXML(nullptr, std::string("<r>"), nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(parseXML(nullptr, xmlPathText(dir + "/none.xml"), countStart, nullptr, nullptr, &fromFile));
}

TEST(XmlParse, CallersParserKeepsItsSettingsAndHandlers) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    ASSERT_NE(parser, nullptr);
    Counts counts;
    EXPECT_TRUE(parseXML(parser, std::string("<r><a/></r>"), countStart, countEnd, nullptr, &counts));
    EXPECT_EQ(counts.starts, 2);
    // The user data is still set after the parse, and the parser still belongs to the caller:
    // parseXML does not free it, so the test has to.
    EXPECT_EQ(XML_GetUserData(parser), &counts);
    XML_ParserFree(parser);

    XML_Parser deep = XML_ParserCreate(nullptr);
    std::string nested;
    for (unsigned i = 0; i <= kMaxElementDepth; ++i) nested += "<a>";
    EXPECT_FALSE(parseXML(deep, nested, nullptr, nullptr, nullptr, nullptr));
    XML_ParserFree(deep);
}

TEST(XmlParse, HandlerExceptionReachesTheCallerAfterCleanup) {
    // The exception starts in a handler called by expat, with the root element still open, and
    // must arrive with its type unchanged.
    EXPECT_THROW(parseXML(nullptr, std::string("<r><boom/></r>"), throwingStart, nullptr, nullptr, nullptr),
                 std::bad_alloc);
}

} // namespace
