// The list of recent documents: kept in memory, read from and written to its
// XML file, and the labels of the Open Recent menu.
#include "fileio/recent_documents.h"

#include "resources/alerts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "fileio/save_pipeline.h"
#include "platform/xml/xml_document.h"

namespace Zantiq::Orvella::FileIO {

namespace {

namespace XML = Zantiq::Orvella::Platform::XML;

struct ReadState {
    std::vector<RecentDocuments::Entry>* entries;
    size_t most;
};

// The stored fields of an entry. A field whose bytes XML cannot carry
// exactly (a file name with control characters or bytes that are not UTF-8)
// is written twice: readable in its own attribute, which older versions
// read, and exactly, percent-encoded, in "<name>-bytes", which is read first.
struct RecentField {
    const char* name;
    const char* exactName;
    std::string RecentDocuments::Entry::*member;
};
constexpr RecentField kRecentFields[] = {
    {"path", "path-bytes", &RecentDocuments::Entry::path},
    {"title", "title-bytes", &RecentDocuments::Entry::title},
    {"frame", "frame-bytes", &RecentDocuments::Entry::frame},
};

void XMLCALL startElement(void* user, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<ReadState*>(user);
    if (std::strcmp(name, "recent-document") != 0 || state->entries->size() >= state->most) return;
    RecentDocuments::Entry entry;
    for (const RecentField& field : kRecentFields) {
        const char* readable = nullptr;
        const char* exact = nullptr;
        for (int i = 0; attributes && attributes[i] && attributes[i + 1]; i += 2) {
            if (std::strcmp(attributes[i], field.name) == 0) readable = attributes[i + 1];
            else if (std::strcmp(attributes[i], field.exactName) == 0) exact = attributes[i + 1];
        }
        // An exact form that does not decode leaves the readable one.
        if (!exact || !XML::percentDecodeBytes(exact, entry.*field.member))
            entry.*field.member = readable ? readable : "";
    }
    state->entries->push_back(std::move(entry));
}

} // namespace

RecentDocuments::RecentDocuments(std::string file) : mFile(std::move(file)) {}

int RecentDocuments::maximum_from_text(const std::string& text) {
    std::istringstream in(text);
    long value = 0;
    if (!(in >> value)) return kCapacity;
    return value < 1 || value > kCapacity ? kCapacity : int(value);
}

void RecentDocuments::set_maximum(int maximum) {
    mMaximum = maximum < 1 || maximum > kCapacity ? kCapacity : maximum;
    if (int(mEntries.size()) > mMaximum) {
        mEntries.resize(size_t(mMaximum));
        changed();
    }
}

void RecentDocuments::load() {
    mEntries.clear();
    if (!mFile.empty()) {
        std::ifstream in(mFile, std::ios::binary);
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            // Never more entries than the menu shows: the list and the menu
            // stay item for item.
            ReadState state{&mEntries, size_t(mMaximum)};
            (void)XML::parseXML(nullptr, text.str(), startElement, nullptr, nullptr, &state);
        }
    }
    changed();
}

bool RecentDocuments::save() const {
    if (mFile.empty()) return true;
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<documents>\n";
    for (const Entry& e : mEntries) {
        text += "\t<recent-document \n";
        for (const RecentField& field : kRecentFields) {
            const std::string& value = e.*field.member;
            text += std::string("\t\t") + field.name + "=\"" + XML::escapeXMLText(value) + "\"\n";
            if (!XML::XMLCarriesExactly(value))
                text += std::string("\t\t") + field.exactName + "=\"" +
                        XML::escapeXMLText(XML::percentEncodeBytes(value)) + "\"\n";
        }
        text += "\t />\n";
    }
    text += "</documents>\n";
    // Written beside the old file and put in its place whole; a failure
    // keeps the old list and goes to the alert log.
    const std::string temporary = mFile + ".new";
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        written = bool(out);
    }
    if (written && std::rename(temporary.c_str(), mFile.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    log_alert_message(("the list of recent documents could not be written to " + mFile).c_str());
    return false;
}

int RecentDocuments::find(const std::string& path) const {
    for (size_t i = 0; i < mEntries.size(); ++i)
        if (mEntries[i].path == path) return int(i);
    return -1;
}

void RecentDocuments::changed() {
    if (mListener) mListener();
}

void RecentDocuments::add(const std::string& path, const std::string& title, const std::string& frame,
                          bool bring_to_top) {
    if (path.empty()) return;
    const int found = find(path);
    if (mCurrent >= 0 || found >= 0) {
        if (found >= 0) {
            mEntries[size_t(found)].is_open = true;
            mEntries[size_t(found)].frame = frame;
        }
        if (!bring_to_top) {
            changed();
            return;
        }
        if (found >= 0) {
            mEntries.erase(mEntries.begin() + found);
            (void)save();
        }
    }
    Entry entry;
    entry.path = path;
    entry.title = title.empty() ? path : title;
    entry.frame = frame;
    entry.is_open = true;
    mEntries.insert(mEntries.begin(), std::move(entry));
    if (int(mEntries.size()) > mMaximum) mEntries.resize(size_t(mMaximum));
    changed();
    (void)save();
}

void RecentDocuments::store_frame(const std::string& path, const std::string& frame) {
    const int found = find(path);
    if (found >= 0) mEntries[size_t(found)].frame = frame;
}

void RecentDocuments::close_file(const std::string& path, const std::string& frame, bool quitting) {
    const int found = find(path);
    if (found >= 0) {
        mEntries[size_t(found)].frame = frame;
        if (!quitting) mEntries[size_t(found)].is_open = false;
    }
    (void)save();
}

void RecentDocuments::remove_current() {
    if (mCurrent < 0 || mCurrent >= int(mEntries.size())) return;
    mEntries.erase(mEntries.begin() + mCurrent);
    mCurrent = -1;
    changed();
    (void)save();
}

void RecentDocuments::remove_iteration(const std::string& path) {
    const int found = find(path);
    if (found < 0) return;
    mEntries.erase(mEntries.begin() + found);
    changed();
    (void)save();
}

std::vector<std::string> RecentDocuments::menu_labels() const {
    std::vector<std::string> labels;
    for (const Entry& e : mEntries) labels.push_back(shorten_file_name(e.title, kMenuLabelCharacters));
    return labels;
}

} // namespace Zantiq::Orvella::FileIO
