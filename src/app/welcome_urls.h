// The query arguments the welcome pages and the help pages are opened with
// (interface language, tab, whether the internet can be reached, whether the
// welcome screen shows at start-up), the two-letter language code from the
// bundle's "Framework/LanguageMap.xml", the "<LangCode>" token of configured
// addresses, and the channel tags: named addresses of the welcome screen's
// frames in the string table's "TokenizedURL" category.
#pragma once

#include <string>

namespace Zantiq::Orvella::Platform::XML {
class Document;
}

namespace Zantiq::Orvella::App {

// The welcome screen's tabs by number; a number without a name reads as
// "learn", a name without a number as 0.
enum WelcomeTab { kWelcomeTabLearn = 0, kWelcomeTabStart = 2, kWelcomeTabGallery = 3 };

// Each adds "key=value" with "?" or "&", unless the address already holds
// "key=" anywhere.
void AppendLanguageCode(std::string& url, bool twoLetter);
void AppendTwoLetterLanguageCode(std::string& url);
void AppendTabArgument(std::string& url, int tab);
// "isonline=" with the internet check's answer, or with the one given.
void AppendOnlineStatus(std::string& url);
void AppendOnlineStatus(std::string& url, bool online);
// "showstartup=" from the show-at-start-up preference.
void AppendShowStartup(std::string& url);
void AppendQueryArgument(std::string& url, const std::string& key, const std::string& value);

int GetTabFromString(const std::string& name);
std::string GetTabStringFromTab(int tab);

// The two-letter code of the interface language, worked out once per process:
// the language map's "folder" for the preferred localisation folder name
// ("English.lproj"), else that name itself.
std::string getUILanguageTwoLetterCode();
// The "folder" of the first "language" child of the map's root whose "lproj"
// equals the folder name regardless of case (both non-empty); empty when none.
std::string LanguageCodeFromMap(const Platform::XML::Document& map, const std::string& folderName);
// Every "<LangCode>" replaced by the two-letter code.
void ParseUrlReplaceTokens(std::string& url);
void ParseUrlReplaceTokens(std::string& url, const std::string& code);

// A named address of the string table ("TokenizedURL" category).
class CChannelTag {
public:
    virtual ~CChannelTag() = default;
    virtual bool GetURL(std::string& url) = 0;
    // The entry's text with its tokens replaced; false (url unchanged) when
    // the entry is missing or empty.
    virtual bool GetURL(const wchar_t* key, std::string& url);
};
class CLeftChannelTag : public CChannelTag {
public:
    using CChannelTag::GetURL;
    bool GetURL(std::string& url) override { return GetURL(L"LeftWelcome", url); }
};
class CRightChannelTag : public CChannelTag {
public:
    using CChannelTag::GetURL;
    bool GetURL(std::string& url) override { return GetURL(L"RightWelcome", url); }
};

} // namespace Zantiq::Orvella::App
