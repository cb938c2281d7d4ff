/* A sample plug-in built as a loadable module that works on the document's
 * vector art: at start-up it registers an output preview named "Sample
 * Art"; asked to run, it walks the document's top-level paths, makes each
 * one's fill red and its outline closed, then adds a closed blue triangle
 * on top, all through the art, path and path style suites. */
#include "orvella_plugin.h"

int32_t orvella_plugin_interface_version(void) { return kXqzInterfaceVersion; }

static int same(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

static const void* suite(XqzBasicSuite* basic, const char* name, int32_t version) {
    const void* table = 0;
    return basic->AcquireSuite(name, version, &table) == kXqzNoError ? table : 0;
}

#define ONE 0x10000
#define PAGE (kXqzPageHeight * ONE)

static void four_colour(XqzColor* c, XqzFixed cyan, XqzFixed magenta, XqzFixed yellow, XqzFixed black) {
    c->kind = kXqzFourColor;
    c->value[0] = cyan;
    c->value[1] = magenta;
    c->value[2] = yellow;
    c->value[3] = black;
}

static int32_t draw(XqzBasicSuite* basic) {
    const XqzArtSuite* art = (const XqzArtSuite*)suite(basic, kXqzArtSuite, kXqzArtSuiteVersion);
    const XqzPathSuite* paths = (const XqzPathSuite*)suite(basic, kXqzPathSuite, kXqzPathSuiteVersion);
    const XqzPathStyleSuite* styles =
        (const XqzPathStyleSuite*)suite(basic, kXqzPathStyleSuite, kXqzPathStyleSuiteVersion);
    if (!art || !paths || !styles) return kXqzNoSuchSuite;
    /* The document's top-level members, bottom to top. */
    XqzArt root = 0, item = 0;
    int32_t result = art->GetFirstArtOfLayer(kXqzDummyLayer, &root);
    if (result == kXqzNoError) result = art->GetArtFirstChild(root, &item);
    while (result == kXqzNoError && item) {
        int16_t type = kXqzUnknownArt;
        if ((result = art->GetArtType(item, &type)) != kXqzNoError) break;
        if (type == kXqzPathArt) {
            XqzPathStyle style;
            if ((result = styles->GetPathStyle(item, &style)) != kXqzNoError) break;
            style.fill_on = 1;
            four_colour(&style.fill, 0, ONE, ONE, 0);
            if ((result = styles->SetPathStyle(item, &style)) == kXqzNoError) result = paths->SetPathClosed(item, 1);
        }
        if (result == kXqzNoError) result = art->GetArtSibling(item, &item);
    }
    if (result != kXqzNoError) return result;
    /* A triangle with its corners at (20, 20), (80, 20) and (50, 70). */
    XqzArt triangle = 0;
    if ((result = art->NewArt(kXqzPathArt, kXqzPlaceAbove, 0, &triangle)) != kXqzNoError) return result;
    static const int corners[3][2] = {{20, 20}, {80, 20}, {50, 70}};
    XqzPathSegment segments[3];
    for (int i = 0; i < 3; ++i) {
        XqzFixedPoint p = {corners[i][0] * ONE, PAGE - corners[i][1] * ONE};
        segments[i].p = segments[i].in = segments[i].out = p;
        segments[i].corner = 1;
        segments[i].reserved = 0;
    }
    if ((result = paths->SetPathSegments(triangle, 0, 3, segments)) != kXqzNoError) return result;
    if ((result = paths->SetPathClosed(triangle, 1)) != kXqzNoError) return result;
    XqzPathStyle style;
    if ((result = styles->GetCurrentPathStyle(&style)) != kXqzNoError) return result;
    four_colour(&style.fill, ONE, ONE, 0, 0);
    style.name[0] = 8;
    for (int i = 0; i < 8; ++i) style.name[1 + i] = (uint8_t)"Triangle"[i];
    return styles->SetPathStyle(triangle, &style);
}

int32_t orvella_plugin_main(const char* selector, void* message) {
    XqzPluginMessage* header = (XqzPluginMessage*)message;
    if (same(selector, kXqzStartupSelector)) {
        static const int32_t name[] = {'S', 'a', 'm', 'p', 'l', 'e', ' ', 'A', 'r', 't', 0};
        const XqzOutputPreviewSuite* previews =
            (const XqzOutputPreviewSuite*)suite(header->basic, kXqzOutputPreviewSuite, kXqzOutputPreviewSuiteVersion);
        if (!previews) return kXqzNoSuchSuite;
        XqzAddOutputPreviewData data = {name};
        static int reference;
        return previews->AddOutputPreview(&reference, &data);
    }
    if (same(selector, kXqzGoFilterSelector)) return draw(header->basic);
    return kXqzNoError;
}
