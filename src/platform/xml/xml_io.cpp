// Reading XML into the tree model through expat, and writing the tree back in
// the program's one fixed layout; also the entity escaping offered to modules
// that write XML by hand.

// Exposes expat's entity-amplification settings (the installed library is
// built with DTD support; the macro only unhides their declarations).
#ifndef XML_DTD
#define XML_DTD 1
#endif

#include "platform/xml/xml_document.h"

#include "platform/services/app_services.h"
#include "platform/strings/kvo_string.h"
#include "platform/linux/lnx_replace_file.h"
#include "platform/strings/string_conversions.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string_view>

namespace Zantiq::Orvella::Platform::XML {

// The five special characters and their entities; "&" first so that the
// ampersands of later entities are not escaped again.
struct EscapeRow {
    char character;
    const char* entity;
};
const EscapeRow to_process[5] = {
    {'&', "&amp;"}, {'<', "&lt;"}, {'>', "&gt;"}, {'\'', "&apos;"}, {'"', "&quot;"},
};

namespace {

constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// ---- escaping ----

const char* entityFor(char c) {
    for (const EscapeRow& row : to_process)
        if (row.character == c) return row.entity;
    return nullptr;
}

// Writes a value as the writer stores it (see escapeXMLText).
void writeEscaped(std::ostream& stream, const std::string& text) { stream << escapeXMLText(text); }

// The length of the UTF-8 sequence starting at `at` when it encodes a
// character XML can carry (not an overlong form, a surrogate, U+FFFE, U+FFFF
// or beyond U+10FFFF); 0 otherwise. For bytes from 0x80 up only.
std::size_t carriedSequence(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (byte(at + i) & 0x3Fu);
    }
    const std::uint32_t least = length == 2 ? 0x80u : length == 3 ? 0x800u : 0x10000u;
    if (code < least || code > 0x10FFFFu) return 0;
    if ((code >= 0xD800u && code <= 0xDFFFu) || code == 0xFFFEu || code == 0xFFFFu) return 0;
    return length;
}

constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";

void writeIndent(std::ostream& stream, unsigned depth) {
    stream.put('\n');
    for (unsigned i = 0; i < depth; ++i) stream.put('\t');
}

// ---- one parse ----

// The state of one parse: the caller's handlers and data, the element depth,
// and whatever stopped the parser early. The parser's user data points here;
// the caller's handlers still receive the caller's own user data.
struct ParseRun {
    XML_Parser parser;
    XML_StartElementHandler start;
    XML_EndElementHandler end;
    XML_CharacterDataHandler text;
    void* userData;
    unsigned depth = 0;
    bool stopped = false;
    std::exception_ptr error;
};

void stopRun(ParseRun& run) {
    run.stopped = true;
    XML_StopParser(run.parser, XML_FALSE);
}

// Calls a handler; an exception (out of memory) stops the parse and is
// passed on to the caller once the parser is released, never through expat.
template <class Call>
void guarded(ParseRun& run, Call&& call) {
    try {
        call();
    } catch (...) {
        run.error = std::current_exception();
        stopRun(run);
    }
}

void XMLCALL runStart(void* data, const XML_Char* name, const XML_Char** atts) {
    ParseRun& run = *static_cast<ParseRun*>(data);
    if (run.stopped) return;
    if (++run.depth > kMaxElementDepth) {
        stopRun(run);
        return;
    }
    if (run.start) guarded(run, [&] { run.start(run.userData, name, atts); });
}

void XMLCALL runEnd(void* data, const XML_Char* name) {
    ParseRun& run = *static_cast<ParseRun*>(data);
    if (run.stopped) return;
    --run.depth;
    if (run.end) guarded(run, [&] { run.end(run.userData, name); });
}

// The parse running on this thread, so that the document's text callback can
// ask where its characters came from.
thread_local ParseRun* tCurrentRun = nullptr;

void XMLCALL runText(void* data, const XML_Char* text, int length) {
    ParseRun& run = *static_cast<ParseRun*>(data);
    if (run.stopped) return;
    guarded(run, [&] { run.text(run.userData, text, length); });
}

// Bounds entity expansion ("billion laughs") on a parser made here. Expat
// 2.4 and later guard by default; the figures are set here so that they do
// not depend on the library's build.
void guardEntityExpansion([[maybe_unused]] XML_Parser parser) {
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 4)
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, 100.0f);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, 8ull << 20);
#endif
}

// The thread's kept parser (see DocumentParser), its hash salt and the
// longest input handed to it since it was made. Plain data, so that it can
// still be asked after the thread's objects are destroyed (static
// destructors read documents too): the parser is then gone, and each
// document has one of its own.
struct KeptParser {
    XML_Parser parser;
    bool inUse;
    bool gone;
    unsigned long salt;
    std::size_t longestInput;

    // 0 when the system gives no random numbers: expat then draws its own.
    unsigned long threadSalt() {
        if (salt == 0) {
            try {
                std::random_device entropy;
                salt = (static_cast<unsigned long>(entropy()) << 16) ^ entropy();
                if (salt == 0) salt = 1;
            } catch (const std::exception&) {
                salt = 0;
            }
        }
        return salt;
    }
};

thread_local KeptParser tKeptParser{};

// Frees the kept parser when the thread ends.
struct KeptParserRelease {
    bool armed = false;
    ~KeptParserRelease() {
        if (tKeptParser.parser) XML_ParserFree(tKeptParser.parser);
        tKeptParser.parser = nullptr;
        tKeptParser.gone = true;
    }
};

thread_local KeptParserRelease tKeptParserRelease;

// A kept parser's buffer and pools grow to its longest document; one that
// read a longer document than this is let go rather than hold the memory.
constexpr std::size_t kLongestKeptInput = std::size_t(1) << 20;

void noteInput(XML_Parser parser, std::size_t bytes) {
    if (parser != nullptr && parser == tKeptParser.parser)
        tKeptParser.longestInput = std::max(tKeptParser.longestInput, bytes);
}

// Installs the handlers, lets feed pass the input and, when the caller gave
// no parser, parses with a DocumentParser. No external entity handler is
// installed, so expat never loads anything from outside the input.
template <class Feed>
bool runParse(XML_Parser given, XML_StartElementHandler start, XML_EndElementHandler end,
              XML_CharacterDataHandler text, void* userData, Feed&& feed) {
    std::optional<DocumentParser> own;
    if (!given) own.emplace(nullptr);
    XML_Parser parser = given ? given : own->get();
    if (!parser) return false;

    ParseRun run{parser, start, end, text, userData, 0, false, {}};
    XML_SetUserData(parser, &run);
    XML_SetElementHandler(parser, runStart, runEnd);
    XML_SetCharacterDataHandler(parser, text ? runText : nullptr);

    ParseRun* const outerRun = tCurrentRun;
    tCurrentRun = &run;
    const bool ok = feed(parser) && !run.stopped;
    tCurrentRun = outerRun;

    if (given) {
        // The caller's parser keeps the caller's handlers, as if installed
        // directly, and no pointer to this run.
        XML_SetUserData(given, userData);
        XML_SetElementHandler(given, start, end);
        XML_SetCharacterDataHandler(given, text);
    }
    own.reset();
    if (run.error) std::rethrow_exception(run.error);
    return ok;
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Passes a whole file to the parser in one buffer, read straight into the
// parser's own. Expat scans an unfinished token again with every piece it is
// given, so a file fed in small pieces costs the square of its longest token;
// one buffer keeps the parse linear in the file's size. A file that cannot be
// opened or read gives one empty final piece, which the parser rejects.
bool feedFile(XML_Parser parser, const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    off_t size = 0;
    if (file && fseeko(file.get(), 0, SEEK_END) == 0) {
        size = std::max<off_t>(ftello(file.get()), 0);
        if (fseeko(file.get(), 0, SEEK_SET) != 0) size = 0;
    }
    if (size > static_cast<off_t>(INT_MAX)) return false;
    if (!file || size == 0) return XML_Parse(parser, "", 0, XML_TRUE) == XML_STATUS_OK;
    const int want = static_cast<int>(size);
    noteInput(parser, std::size_t(want));
    void* buffer = XML_GetBuffer(parser, want);
    if (!buffer) return false;
    // A short read (a folder, a file that shrank) ends the input where it stops.
    const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(want), file.get());
    return XML_ParseBuffer(parser, static_cast<int>(got), XML_TRUE) == XML_STATUS_OK;
}

} // namespace

DocumentParser::DocumentParser(const char* encoding) {
    KeptParser& kept = tKeptParser;
    if (!kept.inUse && !kept.gone) {
        if (kept.parser && !XML_ParserReset(kept.parser, encoding)) {
            XML_ParserFree(kept.parser);
            kept.parser = nullptr;
        }
        if (!kept.parser) {
            tKeptParserRelease.armed = true; // made, so that it frees the parser at the thread's end
            kept.parser = XML_ParserCreate(encoding);
            kept.longestInput = 0;
        }
        if (kept.parser) {
            kept.inUse = true;
            mKept = true;
            mParser = kept.parser;
        }
    }
    if (!mParser) mParser = XML_ParserCreate(encoding);
    if (!mParser) return;
    if (const unsigned long salt = kept.threadSalt()) XML_SetHashSalt(mParser, salt);
    guardEntityExpansion(mParser);
}

DocumentParser::~DocumentParser() {
    if (!mKept) {
        if (mParser) XML_ParserFree(mParser);
        return;
    }
    KeptParser& kept = tKeptParser;
    kept.inUse = false;
    if (kept.longestInput > kLongestKeptInput) {
        XML_ParserFree(kept.parser);
        kept.parser = nullptr;
        kept.longestInput = 0;
    }
}

bool parseWhole(XML_Parser parser, std::string_view text) {
    if (!parser || text.size() > static_cast<std::size_t>(INT_MAX)) return false;
    noteInput(parser, text.size());
    return XML_Parse(parser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
}

// ---- escaping ----

std::string escapeXMLText(std::string_view text, bool rawApostrophes) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) {
            if (const std::size_t length = carriedSequence(text, at)) {
                out.append(text.substr(at, length));
                at += length;
            } else {
                out += kReplacementCharacter;
                ++at;
            }
            continue;
        }
        ++at;
        if (c == '\'' && rawApostrophes)
            out += c;
        else if (const char* entity = entityFor(c))
            out += entity;
        else if (c == '\t')
            out += "&#9;";
        else if (c == '\n')
            out += "&#10;";
        else if (c == '\r')
            out += "&#13;";
        else if (u >= 0x20)
            out += c;
    }
    return out;
}

bool XMLCarriesExactly(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto u = static_cast<unsigned char>(text[at]);
        if (u >= 0x80) {
            const std::size_t length = carriedSequence(text, at);
            if (length == 0) return false;
            at += length;
            continue;
        }
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') return false;
        ++at;
    }
    return true;
}

std::string percentEncodeBytes(std::string_view bytes) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '%') {
            out += c;
        } else {
            out += '%';
            out += kDigits[u >> 4];
            out += kDigits[u & 0x0F];
        }
    }
    return out;
}

bool percentDecodeBytes(std::string_view text, std::string& bytes) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            out += text[at];
            continue;
        }
        if (text.size() - at < 3) return false;
        const int high = digit(text[at + 1]);
        const int low = digit(text[at + 2]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        at += 2;
    }
    bytes = std::move(out);
    return true;
}

std::string toSafeXML(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (const char* entity = entityFor(c))
            out += entity;
        else
            out += c;
    }
    return out;
}

std::string fromSafeXML(const std::string& text) {
    std::string out = text;
    for (int row = 4; row >= 0; --row) {
        const std::string entity = to_process[row].entity;
        std::size_t at = 0;
        while ((at = out.find(entity, at)) != std::string::npos) {
            out.replace(at, entity.size(), 1, to_process[row].character);
            at += 1;
        }
    }
    return out;
}

void Node::processXMLString(std::string& text, bool toSafe) {
    text = toSafe ? toSafeXML(text) : fromSafeXML(text);
}

// ---- reading ----

bool parseXML(XML_Parser parser, const TKvoStringUTF8& path, XML_StartElementHandler startHandler,
              XML_EndElementHandler endHandler, XML_CharacterDataHandler textHandler, void* userData) {
    if (!_AppServices()->FileExists(path)) return false;
    const std::string bytes = path.GetUTF8();
    return runParse(parser, startHandler, endHandler, textHandler, userData,
                    [&](XML_Parser p) { return feedFile(p, bytes); });
}

bool parseXML(XML_Parser parser, const std::string& text, XML_StartElementHandler startHandler,
              XML_EndElementHandler endHandler, XML_CharacterDataHandler textHandler, void* userData) {
    return runParse(parser, startHandler, endHandler, textHandler, userData,
                    [&](XML_Parser p) { return parseWhole(p, text); });
}

std::size_t NodeAttributes::getAttributes(const XML_Char** atts,
                                          std::map<std::string, std::string>* out) {
    std::size_t n = 0;
    for (; atts && atts[0]; atts += 2) {
        if (!atts[1]) continue;
        ++n;
        if (out) out->emplace(atts[0], atts[1]);
    }
    return n;
}

std::size_t NodeAttributes::getAttributes(const XML_Char** atts,
                                          std::map<std::wstring, std::wstring>* out) {
    std::size_t n = 0;
    for (; atts && atts[0]; atts += 2) {
        if (!atts[1]) continue;
        ++n;
        if (out) out->emplace(utf8_to_w(atts[0]), utf8_to_w(atts[1]));
    }
    return n;
}

void XMLCALL Document::XMLTagStart(void* userData, const XML_Char* name, const XML_Char** atts) {
    if (!userData) return;
    Node*& cursor = *static_cast<Node**>(userData);
    cursor = cursor ? cursor->children.create(name) : new Node(name);
    for (; atts && atts[0]; atts += 2)
        if (atts[1] && !cursor->attributes.contains(atts[0])) cursor->attributes.set(atts[0], atts[1]);
}

void XMLCALL Document::XMLTagEnd(void* userData, const XML_Char*) {
    if (!userData) return;
    Node*& cursor = *static_cast<Node**>(userData);
    if (cursor && cursor->parent) cursor = cursor->parent;
}

namespace {

// Whether the single character of the current text event was written as a
// reference: its input starts with "&" (one byte in UTF-8, either byte order in
// UTF-16). Counting the event's bytes cannot tell, since a raw CR LF in UTF-16
// is as long as a short reference. Without the input at hand (a library built
// without input context) the count is the best guess left.
bool writtenAsReference(XML_Parser parser) {
    int offset = 0;
    int size = 0;
    if (const char* input = XML_GetInputContext(parser, &offset, &size);
        input && offset >= 0 && offset < size) {
        if (input[offset] == '&') return true;
        return input[offset] == '\0' && offset + 1 < size && input[offset + 1] == '&';
    }
    return XML_GetCurrentByteCount(parser) > 2;
}

} // namespace

// Tabs and line feeds standing raw in element text are layout (indentation and
// line breaks between elements) and are dropped; those written as character
// references are part of the value and kept. Expat hands each reference, and
// each line break, over in a call of its own.
void XMLCALL Document::XMLText(void* userData, const XML_Char* text, int length) {
    if (!userData) return;
    Node* cursor = *static_cast<Node**>(userData);
    if (!cursor || length <= 0) return;
    const bool fromReference =
        length == 1 && tCurrentRun && writtenAsReference(tCurrentRun->parser);
    std::string& value = cursor->value;
    if (fromReference) {
        value.append(text, size_t(length));
        return;
    }
    // The stretches between layout characters, each appended whole.
    int start = 0;
    for (int i = 0; i < length; ++i)
        if (text[i] == '\n' || text[i] == '\t') {
            value.append(text + start, size_t(i - start));
            start = i + 1;
        }
    value.append(text + start, size_t(length - start));
}

// After a parse the root slot may still point into the tree (an early stop);
// it is brought back to the top, and a failed parse leaves no tree at all.
void Document::finishParse(bool ok) {
    while (root && root->parent) root = root->parent;
    if (!ok) clear();
}

bool Document::load(const TKvoStringUTF8& path) {
    clear();
    bool ok = false;
    try {
        ok = parseXML(nullptr, path, XMLTagStart, XMLTagEnd, XMLText, &root);
    } catch (...) {
        finishParse(false);
        throw;
    }
    finishParse(ok);
    return ok;
}


bool Document::loadFromMemory(const std::string& text) {
    clear();
    bool ok = false;
    try {
        ok = parseXML(nullptr, text, XMLTagStart, XMLTagEnd, XMLText, &root);
    } catch (...) {
        finishParse(false);
        throw;
    }
    finishParse(ok);
    return ok;
}

// ---- writing ----

void NodeAttributes::write(std::ostream& stream) const {
    for (const auto& [name, value] : mMap) {
        stream << ' ' << name << "=\"";
        writeEscaped(stream, value);
        stream << '"';
    }
}

void NodeChildren::write(std::ostream& stream, unsigned depth) const {
    for (const Node* node : mNodes) node->write(stream, depth);
}

void Node::write(std::ostream& stream, unsigned depth) const {
    writeIndent(stream, depth);
    stream << '<' << name;
    attributes.write(stream);
    if (children.empty() && value.empty()) {
        stream << " />";
        return;
    }
    stream << '>';
    writeEscaped(stream, value);
    if (!children.empty()) {
        children.write(stream, depth + 1);
        writeIndent(stream, depth);
    }
    stream << "</" << name << '>';
}

bool Document::save(const TKvoStringUTF8& path) const {
    if (!root) return false;
    // The text goes through a temporary file that replaces the old one in one
    // rename, so a failed write leaves the previous file whole.
    std::string text;
    saveToMemory(text);
    return Platform::Linux::ReplaceFileContents(std::string(path.GetUTF8()), text) == 0;
}

void Document::saveToMemory(std::string& out) const {
    if (!root) return;
    std::ostringstream stream;
    stream << kDeclaration;
    root->write(stream, 0);
    out = stream.str();
}

} // namespace Zantiq::Orvella::Platform::XML
