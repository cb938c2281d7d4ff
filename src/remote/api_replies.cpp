#include "remote/api_replies.h"
#include "remote/connect_api.h"
#include "workspace/custom_pal_commands.h"

#include <cctype>
#include <cstdio>
#include <functional>

namespace Zantiq::Orvella::Remote {

namespace {

const char kXmlHeader[] = "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: text/xml; charset=utf-8\r\n\r\n";

// A selection made on a worker thread: the command itself is made on the
// main thread when it runs, so that making it reads no program state here.
class RemoteSelection : public Commands::CCustomPalCommand {
public:
    using Make = std::function<std::unique_ptr<Commands::CCustomPalCommand>()>;
    explicit RemoteSelection(Make make) : mMake(std::move(make)) {}
    void Execute() override {
        if (auto command = mMake()) command->Execute();
    }
    Content::Library* getLibrary() override { return nullptr; }

private:
    Make mMake;
};

using ContentMaker = std::unique_ptr<Commands::CCustomPalCommand> (*)(const std::string&, const std::string&);
template <class T> std::unique_ptr<Commands::CCustomPalCommand> makeContentCommand(const std::string& lib,
                                                                                    const std::string& item) {
    return std::make_unique<T>(lib, item);
}
struct RemoteContentType {
    const char* type;
    ContentMaker make;
};
const RemoteContentType kRemoteContentTypes[] = {
    {"CCmdSetPaper", &makeContentCommand<Commands::CCmdSetPaper>},
    {"CCmdSetFlowmap", &makeContentCommand<Commands::CCmdSetFlowmap>},
    {"CCmdSetPattern", &makeContentCommand<Commands::CCmdSetPattern>},
    {"CCmdSetGrad", &makeContentCommand<Commands::CCmdSetGrad>},
    {"CCmdSetWeave", &makeContentCommand<Commands::CCmdSetWeave>},
    {"CCmdSetNozzle", &makeContentCommand<Commands::CCmdSetNozzle>},
    {"CCmdSetBrushLook", &makeContentCommand<Commands::CCmdSetBrushLook>},
    {"CCmdDoScript", &makeContentCommand<Commands::CCmdDoScript>},
};

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void attr(std::string& out, const char* name, std::string_view value) {
    out += name;
    out += "=\"";
    out += xml_attribute_safe(value);
    out += "\" ";
}

std::string reportVersion(const ApiState& state) {
    std::string out = kXmlHeader;
    out += "<host-info ";
    attr(out, "name", state.productName);
    attr(out, "version", state.version);
    static const char* const kParts[] = {"appversion", "majorrevision", "servicepack", "buildnumber"};
    size_t part = 0, at = 0;
    std::string_view version = state.version;
    while (part < 4 && at < version.size()) {
        size_t dot = version.find('.', at);
        if (dot == std::string_view::npos) dot = version.size();
        if (dot > at) attr(out, kParts[part++], version.substr(at, dot - at));
        at = dot + 1;
    }
    out += "/>\n";
    return out;
}

std::string listBrushes(const ApiState& state) {
    std::string out = kXmlHeader;
    out += "<brush-list>\n";
    for (const auto& library : state.brushes) {
        out += "\t<library key=\"" + xml_attribute_safe(library.key) + "\">\n";
        for (const auto& category : library.categories) {
            out += "\t\t<category name=\"" + xml_attribute_safe(category.name) + "\" key=\"" +
                   xml_attribute_safe(category.key) + "\">\n";
            for (const auto& variant : category.variants)
                out += "\t\t\t<variant name=\"" + xml_attribute_safe(variant.name) + "\" key=\"" +
                       xml_attribute_safe(variant.key) + "\"/>\n";
            out += "\t\t</category>\n";
        }
        out += "\t</library>\n";
    }
    out += "</brush-list>\n";
    return out;
}

std::string listContent(const ApiState& state) {
    std::string out = kXmlHeader;
    out += "<content-list>\n";
    for (const auto& type : state.content) {
        out += "\t<content type=\"" + xml_attribute_safe(type.type) + "\">\n";
        for (const auto& library : type.libraries) {
            out += "\t\t<library key=\"" + xml_attribute_safe(library.key) + "\">\n";
            for (const auto& item : library.items)
                out += "\t\t\t<item name=\"" + xml_attribute_safe(item.name) + "\" key=\"" +
                       xml_attribute_safe(item.key) + "\"/>\n";
            out += "\t\t</library>\n";
        }
        out += "\t</content>\n";
    }
    out += "</content-list>\n";
    return out;
}

std::string listCommands(const ApiState& state) {
    std::string out = kXmlHeader;
    out += "<commands>\n";
    for (const auto& command : state.commands)
        out += "\t<command name=\"" + xml_attribute_safe(command.name) + "\" guid=\"" +
               xml_attribute_safe(command.key) + "\" />\n";
    out += "</commands>\n";
    return out;
}

std::string listPalettes(const ApiState& state) {
    std::string out = kXmlHeader;
    out += "<custom-palettes>\n";
    for (const auto& palette : state.palettes)
        out += "\t<palette name=\"" + xml_attribute_safe(palette.name) + "\" id=\"" + std::to_string(palette.id) +
               "\" />\n";
    out += "</custom-palettes>\n";
    return out;
}

ApiReply handled(std::string bytes) { return ApiReply{true, std::move(bytes)}; }

ApiReply getCustomPalette(const ApiState& state, short id) {
    std::string out;
    for (const auto& palette : state.palettes)
        if (palette.id == id) out += std::string(kXmlHeader) + palette.xml;
    if (out.empty()) return {};
    return handled(std::move(out));
}

ApiReply getImage(const ApiState& state, const std::string& id) {
    auto found = state.iconPngs.find(id);
    if (found == state.iconPngs.end() || found->second.empty()) return {};
    char head[160];
    std::snprintf(head, sizeof head,
                  "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: %zu \r\nContent-Type: image/png; \r\n\r\n",
                  found->second.size());
    return handled(head + found->second);
}

} // namespace

std::string xml_attribute_safe(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char code[8];
                std::snprintf(code, sizeof code, "&#%d;", static_cast<unsigned char>(c));
                out += code;
            } else {
                out += c;
            }
        }
    }
    return out;
}

bool query_variable(std::string_view query, std::string_view name, std::string& value) {
    value.clear();
    if (name.empty()) return false;
    size_t at = 0;
    while (at <= query.size()) {
        size_t end = query.find('&', at);
        if (end == std::string_view::npos) end = query.size();
        std::string_view pair = query.substr(at, end - at);
        if (pair.size() > name.size() && pair[name.size()] == '=') {
            bool same = true;
            for (size_t i = 0; i < name.size() && same; ++i)
                same = std::tolower(static_cast<unsigned char>(pair[i])) ==
                       std::tolower(static_cast<unsigned char>(name[i]));
            if (same) {
                std::string_view encoded = pair.substr(name.size() + 1);
                if (encoded.size() > kMaxQueryValue) return false;
                for (size_t i = 0; i < encoded.size(); ++i) {
                    char c = encoded[i];
                    if (c == '+') {
                        value += ' ';
                    } else if (c == '%' && i + 2 < encoded.size() && hexDigit(encoded[i + 1]) >= 0 &&
                               hexDigit(encoded[i + 2]) >= 0) {
                        value += static_cast<char>(hexDigit(encoded[i + 1]) * 16 + hexDigit(encoded[i + 2]));
                        i += 2;
                    } else {
                        value += c;
                    }
                }
                return true;
            }
        }
        at = end + 1;
    }
    return false;
}

short palette_id_from_text(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (at == text.size()) return -1;
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') negative = text[at++] == '-';
    if (at == text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return 0;
    long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > 40000) value = 40000; // far enough past either bound
    }
    if (negative) value = -value;
    if (value > 32767) return 32767;
    if (value < -32768) return -32768;
    return static_cast<short>(value);
}

namespace {

ApiReply queued(API& api, RemoteSelection::Make make) {
    return handled(api.QueueEvent(std::make_unique<RemoteSelection>(std::move(make))));
}

// The non-empty "guid" variable of a query.
bool guidOf(std::string_view query, std::string& guid) {
    return !query.empty() && query_variable(query, "guid", guid) && !guid.empty();
}

ApiReply replyVersion(std::string_view, const ApiState& state, API&) { return handled(reportVersion(state)); }
ApiReply replyPaletteList(std::string_view, const ApiState& state, API&) { return handled(listPalettes(state)); }
ApiReply replyCommandList(std::string_view, const ApiState& state, API&) { return handled(listCommands(state)); }
ApiReply replyContentList(std::string_view, const ApiState& state, API&) { return handled(listContent(state)); }
ApiReply replyBrushList(std::string_view, const ApiState& state, API&) { return handled(listBrushes(state)); }

ApiReply replyPalette(std::string_view query, const ApiState& state, API&) {
    std::string guid;
    if (!guidOf(query, guid)) return {};
    return getCustomPalette(state, palette_id_from_text(guid));
}

ApiReply replyIcon(std::string_view query, const ApiState& state, API&) {
    std::string guid;
    if (!guidOf(query, guid)) return {};
    return getImage(state, guid);
}

ApiReply selectCommand(std::string_view query, const ApiState&, API& api) {
    std::string guid;
    if (!guidOf(query, guid)) return {};
    return queued(api, [guid] { return std::make_unique<Commands::CCmdMenuCmd>(guid); });
}

ApiReply selectContent(std::string_view query, const ApiState&, API& api) {
    if (query.empty()) return {};
    std::string type, lib, item;
    query_variable(query, "type", type);
    query_variable(query, "lib", lib);
    query_variable(query, "item", item);
    for (const auto& kind : kRemoteContentTypes)
        if (type == kind.type) return queued(api, [make = kind.make, lib, item] { return make(lib, item); });
    return {};
}

ApiReply selectBrush(std::string_view query, const ApiState&, API& api) {
    if (query.empty()) return {};
    std::string lib, cat, var;
    query_variable(query, "lib", lib);
    query_variable(query, "cat", cat);
    query_variable(query, "var", var);
    return queued(api, [lib, cat, var] { return std::make_unique<Commands::CCmdSetBrush>(lib, cat, var, ""); });
}

using Match = ApiRoute::Match;
// The version is open to anyone, so that a device can tell what it talks to
// before it logs in.
constexpr ApiRoute kApiRoutes[] = {
    {"/api/version", Match::Start, false, &replyVersion, true},
    {"/api/12.1/cp/list", Match::Whole, true, &replyPaletteList, true},
    {"/api/12.1/cp/select", Match::Whole, true, &replyPalette},
    {"/api/12.1/commands/select", Match::Start, true, &selectCommand},
    {"/api/12.1/commands/list", Match::Start, true, &replyCommandList, true},
    {"/api/12.1/content/select", Match::Start, true, &selectContent},
    {"/api/12.1/content/list", Match::Start, true, &replyContentList, true},
    {"/api/12.1/brushes/select", Match::Start, true, &selectBrush},
    {"/api/12.1/brushes/list", Match::Start, true, &replyBrushList, true},
    {"/api/12.1/image/select", Match::Whole, true, &replyIcon},
};

} // namespace

bool ApiRoute::matches(std::string_view requestPath) const {
    return match == Match::Whole ? requestPath == path : startsWith(requestPath, path);
}

ApiReply ApiRoute::answer(std::string_view requestPath, std::string_view query, const ApiState& state,
                          API& api) const {
    if (requestPath.size() > kMaxApiPath || query.size() > kMaxApiQuery) return {};
    if (requestPath.find('\0') != std::string_view::npos) return {};
    return reply(query, state, api);
}

std::span<const ApiRoute> api_routes() { return kApiRoutes; }

const ApiRoute* find_api_route(std::string_view path) {
    for (const ApiRoute& route : kApiRoutes)
        if (route.matches(path)) return &route;
    return nullptr;
}

ApiReply route_api_request(std::string_view path, std::string_view query, const ApiState& state, API& api) {
    const ApiRoute* route = find_api_route(path);
    return route ? route->answer(path, query, state, api) : ApiReply{};
}

} // namespace Zantiq::Orvella::Remote
