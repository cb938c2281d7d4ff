// The string substitution service: stored content names kept as substitution
// tags ("<str t=17500 i=001>", optionally followed by a stored copy of the
// name) are resolved to display names through the indexed string lists, and
// legacy display names are turned back into tags.
#pragma once

#include <expat.h>
#include <map>
#include <string>

class TKvoStringUTF8;
class CReverseLookup;

// The string lists that hold legacy content names.
enum StringSubtitutionTableIDs : short {
    kNozzleNameTable = 17000,
    kPaperNameTable = 17500,
    kGradientNameTable = 17503,
    kWeaveNameTable = 17504,
};

class CStringSubstitution {
public:
    // What the element handlers of a brush variant file fill in.
    struct ParseState {
        short list = -1;
        short index = -1;
        bool done = false;
    };

    // The one instance, created on first use.
    static CStringSubstitution* getInstance();
    // Creates the instance if needed; true when its resource file is open.
    static bool initInstance();
    // Destroys the instance; the next getInstance makes a fresh one.
    static void shutdown();

    CStringSubstitution() = default;
    CStringSubstitution(const CStringSubstitution&) = delete;
    CStringSubstitution& operator=(const CStringSubstitution&) = delete;
    virtual ~CStringSubstitution();

    // Opens the localised substitution resource file (its name is entry 3 of
    // list 4000) read-only, once.
    void openResourceFile();
    short resourceFile() const { return mResFile; }

    // ---- pair lookups: the entry (list, index), an override of the legacy
    // text winning. True when an override or the entry was found; a non-empty
    // display string (the entry's marker on a miss) is written to out.
    bool getDisplayString(short list, short index, const std::string& legacyUTF8,
                          std::wstring& out);
    bool getDisplayString(short list, short index, const unsigned char* legacy, unsigned char* out);
    // out (system encoding) is written only on success.
    bool getDisplayString(short list, short index, const std::string& legacyUTF8, std::string& out);

    // ---- tag lookups: false, with the key itself as output, when the key is
    // not a tag; otherwise true with the override, the entry's text, the
    // stored text or the entry's marker.
    bool getDisplayString(const std::string& keyUTF8, std::wstring& out);
    // out receives the result in the system encoding.
    bool getDisplayString(const std::string& keyUTF8, std::string& out);
    // Length-prefixed key and output (256 bytes).
    bool getDisplayString(const unsigned char* key, unsigned char* out);
    // The same, then records that the display string stands for the key.
    bool getDisplayString(const unsigned char* key, unsigned char* out, CReverseLookup& lookup);
    // The same through a length-prefixed buffer of its own, widened into out.
    bool getDisplayString(const unsigned char* key, std::wstring& out, CReverseLookup& lookup);
    // The result in the system encoding, cut to 255 bytes, into out (256 bytes).
    bool getDisplayString(const TKvoStringUTF8& key, unsigned char* out);

    // ---- tags and legacy names
    // True when key starts with "<str t=" and both numbers can be read.
    bool getTags(const std::string& key, short& list, short& index);
    // The stored text of a tag longer than 25 characters (characters 20 to
    // length - 6) into out; true when out is not empty afterwards.
    bool getEmbeddedString(const char* textUTF8, std::wstring& out);
    // Replaces name by the tag of the first entry of the list equal to it.
    static bool ConvertLegacyName(TKvoStringUTF8& name, StringSubtitutionTableIDs list);
    // key receives the tag of the first entry equal to legacy, or "".
    bool getKeyFromLegacyString(const TKvoStringUTF8& legacy, short list, TKvoStringUTF8& key);
    // Length-prefixed form; key (256 bytes) is emptied first.
    bool getKeyFromLegacyString(const unsigned char* legacy, short list, unsigned char* key);

    // ---- overriding display strings, keyed by legacy name or tag (wide)
    void setDisplayString(const std::wstring& key, const std::wstring& display);
    void setDisplayString(const std::wstring& key, const std::wstring& display,
                          CReverseLookup& lookup);
    bool isOverrideKey(const std::wstring& key) const;
    // Forgets every override (a workspace switch).
    void clearOverrides() { mOverrides.clear(); }
    bool getOverrideValue(const std::wstring& key, std::wstring& out);

    // ---- the substitution pair a brush variant file declares in its
    // "format-control-parameters" element; false, outputs untouched, when the
    // file lacks it or cannot be read.
    bool getSubstitutionIndex(const TKvoStringUTF8& path, short& list, short& index);
    static void XMLCALL BrushXmlTagStart(void* state, const char* element, const char** attributes);
    static void XMLCALL BrushXmlTagEnd(void* state, const char* element);

    // The tag of a pair: "<str t=%05hd i=%03hd>".
    static std::string formatTag(short list, short index);

    static CStringSubstitution* mypInstance;

private:
    bool pairLookup(short list, short index, const std::wstring* legacy, std::wstring& display);
    bool tagLookup(const std::string& keyUTF8, std::wstring& out);
    bool findLegacyName(const unsigned char* legacy, short list, unsigned char* tag);

    short mResFile = -1;
    std::map<std::wstring, std::wstring> mOverrides;
};
