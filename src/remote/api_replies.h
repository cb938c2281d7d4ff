// The remote-control requests under /api/: the host version, the brush,
// content, command and custom-palette lists, one custom palette, an icon,
// and the selections that become queued commands. The lists are read from a
// copy of the program's state made on the main thread (ApiState), so that a
// worker thread never reads what the main thread changes.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Zantiq::Orvella::Remote {

class API;

struct ApiState {
    struct Named {
        std::string name, key;
        bool operator==(const Named&) const = default;
    };
    struct Category {
        std::string name, key;
        std::vector<Named> variants;
        bool operator==(const Category&) const = default;
    };
    struct BrushLibrary {
        std::string key;
        std::vector<Category> categories;
        bool operator==(const BrushLibrary&) const = default;
    };
    struct ContentLibrary {
        std::string key;
        std::vector<Named> items;
        bool operator==(const ContentLibrary&) const = default;
    };
    struct ContentType {
        std::string type;
        std::vector<ContentLibrary> libraries;
        bool operator==(const ContentType&) const = default;
    };
    struct Palette {
        std::string name;
        int id = 0;
        std::string xml; // the palette as its serializer writes it
        bool operator==(const Palette&) const = default;
    };
    std::string productName, version;
    std::vector<BrushLibrary> brushes;
    std::vector<ContentType> content;
    std::vector<Named> commands; // name is the caption, key the command's guid
    std::vector<Palette> palettes;
    std::map<std::string, std::string> iconPngs; // item id -> PNG bytes
    bool operator==(const ApiState&) const = default;
};

// Longest path and query the router reads; longer ones are not handled.
constexpr size_t kMaxApiPath = 1024;
constexpr size_t kMaxApiQuery = 8192;
// Longest URL-encoded query value; longer values count as absent.
constexpr size_t kMaxQueryValue = 2046;

struct ApiReply {
    bool handled = false;
    std::string bytes; // the whole HTTP response
};

// One request the API answers: its path, whether a request's path must be
// that path whole or may go on after it, whether only a device with a
// session may ask, the reply (not handled: nothing to write), and whether
// that reply reads the state alone (neither the query nor the queue), so
// that one made for a state serves every request while the state holds.
// The web server registers a handler for each.
struct ApiRoute {
    enum class Match { Whole, Start };
    const char* path;
    Match match;
    bool needsSession;
    ApiReply (*reply)(std::string_view query, const ApiState& state, API& api);
    bool fromStateAlone = false;
    // Whether the URL-decoded path is this route's, compared byte for byte.
    bool matches(std::string_view requestPath) const;
    // The reply to the path (one this route matches) and the query; not
    // handled for a path or query longer than the router reads or a path
    // holding a NUL.
    ApiReply answer(std::string_view requestPath, std::string_view query, const ApiState& state, API& api) const;
};

// Every route of the API; no path matches two.
std::span<const ApiRoute> api_routes();
// The route whose path matches; null for none.
const ApiRoute* find_api_route(std::string_view path);

// Routes one request: path is URL-decoded, without the query; query is the
// text after "?" as sent. Not handled: nothing to write.
ApiReply route_api_request(std::string_view path, std::string_view query, const ApiState& state, API& api);

// The text made safe inside a double-quoted XML attribute: < > & " ' and
// control characters escaped.
std::string xml_attribute_safe(std::string_view text);
// One query variable, URL-decoded; false when absent or too long. The name
// matches without regard to case, at the start or after "&".
bool query_variable(std::string_view query, std::string_view name, std::string& value);
// A palette id read as a stream reads a short into a variable holding -1.
short palette_id_from_text(std::string_view text);

} // namespace Zantiq::Orvella::Remote
