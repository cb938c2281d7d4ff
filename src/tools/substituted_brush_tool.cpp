/*
 * Loads a tool's own brush into brush_, lends it to the brush substitution and writes it back when
 * the substitution ends. Both SubstituteTo forms use the user's copy if there is one, else the
 * shipped default, and fall back on GetDefault when loading fails, so brush_ is filled before
 * hand_over runs. A number_ of -1 means that the brush is kept under name_, and StopSubstitute
 * picks the matching Save by it.
 */
#include "tools/substituted_brush_tool.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/classic/memory.h"
#include "platform/strings/string_table.h"
#include "prefs/settings_store.h"
#include "tools/brush_substitution.h"

namespace Zantiq::Orvella::Tools {

namespace {

// Takes each wchar_t as one code point and writes one to four bytes, with six bits in each
// trailing byte: U+20AC is below 0x10000 and becomes E2 82 AC.
std::string utf8(const std::wstring& w) {
    std::string out;
    for (wchar_t c : w) {
        const auto u = uint32_t(c);
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        } else {
            out += char(0xF0 | (u >> 18));
            out += char(0x80 | ((u >> 12) & 0x3F));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// A relative brush name may not climb out of the brushes folder.
bool safeRelativeName(const std::wstring& name) {
    if (name.empty() || name.front() == L'/') return false;
    for (const auto& part : std::filesystem::path(utf8(name)))
        if (part == "..") return false;
    return true;
}

std::string brushXML(BrushDefinition& brush) {
    std::ostringstream text;
    brush.save_to_XML(text, false, true);
    return text.str();
}

} // namespace

// The assignment resets whatever BrushDefinition holds beyond its packed part; the memset then
// clears the packed part as raw bytes, which needs that part to be trivially copyable.
void CSubstitutedBrushTool::ZeroBrush(BrushDefinition& b) {
    static_assert(std::is_trivially_copyable_v<BrushDef::BrushDefinitionPacked>);
    b = BrushDefinition{};
    std::memset(static_cast<void*>(static_cast<BrushDef::BrushDefinitionPacked*>(&b)), 0, sizeof(BrushDef::BrushDefinitionPacked));
}

void CSubstitutedBrushTool::RoundPen(BrushDefinition& b) {
    ZeroBrush(b);
    b.thinness = 1.0f;
    b.min_x_squeeze = b.min_y_squeeze = b.max_x_squeeze = b.max_y_squeeze = 1.0f;
    b.squeeze_log = 2.0f;
    b.oil_profile = 8; // soft round
    b.bristle_fraction = 0.42f;
    b.z_drawing_type = 1; // pen
    b.z_drawing_mask = 1; // colour
    b.depth = 1.0f;
    b.transition_finish = 1.571f;
}

// Sets only its own fields, so it has to come after RoundPen, whose ZeroBrush would wipe them.
void CSubstitutedBrushTool::HandResponse(BrushDefinition& b) {
    b.color_variability_type = 1; // RGB
    b.resat = 1.0f;
    b.radius_animator = b.angle_animator = b.feature_size_animator = b.jitter_animator = b.grain_animator =
        b.bleed_animator = b.resat_animator = b.depth_animator = b.volume_animator = 1;
    b.opacity_animator = 4; // pressure
    b.mouse_pressure = b.mouse_wheel = b.velocity_bias = 1.0f;
}

std::wstring CSubstitutedBrushTool::BrushString(const wchar_t* key) {
    return Platform::String::Table::instance()->getString(L"Substituted Brushes", key);
}

bool CSubstitutedBrushTool::GenerateBrushXMLPath(const std::wstring& name, ContentChoice folder, std::string& path) {
    ISubstitutedBrushServices& services = SubstitutedBrushServices::get();
    const std::string base =
        folder == ContentChoice::User ? services.UserContentFolder() : services.DefaultContentFolder();
    // An empty path tells the caller that there is no place for the file. A false result with a
    // filled path means only that no regular file was found there, and Save relies on that
    // difference.
    path.clear();
    if (base.empty() || !safeRelativeName(name)) return false;
    static const std::string root = utf8(BrushString(L"RootFolder"));
    path = (std::filesystem::path(base) / root / utf8(name)).string();
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool CSubstitutedBrushTool::readRecord(uint32_t type, short number) {
    Handle h = OrvellaSettings::GetByOstAndId(type, number);
    if (h == nullptr) return false;
    // The length comes from the handle, because Save stores the text without a closing zero. The
    // text is copied, so the handle can go before parsing starts.
    std::istringstream in(std::string(*h, size_t(GetHandleSize(h))));
    DisposeHandle(h);
    return brush_.open_from_XML(in, L"");
}

// Reports opening apart from parsing, because SubstituteTo turns to the shipped file only when the
// user's file was not opened.
bool CSubstitutedBrushTool::readFile(const std::string& path, bool* opened) {
    std::ifstream in(path, std::ios::binary);
    *opened = bool(in);
    return *opened && brush_.open_from_XML(in, L"");
}

void CSubstitutedBrushTool::hand_over() {
    BrushSubstitution* substitution = BrushSubstitution::instance();
    substitution->setSubstitution(&brush_);
    // The property bar shows the program-wide definition, so the tool's brush is switched in for
    // the refresh and the main brush is put back straight after.
    substitution->switchToSubstitution();
    SubstitutedBrushServices::get().UpdateBrushContextUI();
    substitution->switchToMain();
}

void CSubstitutedBrushTool::SubstituteTo(short number) {
    number_ = number;
    bool loaded = false;
    // Fetched only to learn whether a user's record exists. One that exists but fails to parse
    // leads to the built-in brush, not to the shipped record.
    if (Handle user = OrvellaSettings::GetByOstAndId(kUserSubstitutedBrushRecord, number)) {
        DisposeHandle(user);
        loaded = readRecord(kUserSubstitutedBrushRecord, number);
    } else {
        loaded = readRecord(kDefaultSubstitutedBrushRecord, number);
    }
    if (!loaded) GetDefault(brush_);
    if (!(brush_.version_number > 0.0f)) brush_.version_number = 8.0f;
    hand_over();
}

void CSubstitutedBrushTool::SubstituteTo(const std::wstring& name) {
    number_ = -1;
    name_ = name;
    bool loaded = false, opened = false;
    std::string path;
    if (GenerateBrushXMLPath(name, ContentChoice::User, path)) loaded = readFile(path, &opened);
    if (!opened && GenerateBrushXMLPath(name, ContentChoice::Default, path)) loaded = readFile(path, &opened);
    if (!loaded) GetDefault(brush_);
    if (brush_.version_number != 0.0f) brush_.version_number = 8.0f;
    hand_over();
}

void CSubstitutedBrushTool::Reset(short number) {
    if (!readRecord(kDefaultSubstitutedBrushRecord, number)) GetDefault(brush_);
    Save(number);
}

void CSubstitutedBrushTool::Reset(const std::wstring& name) {
    std::string path;
    bool opened = false;
    if (!GenerateBrushXMLPath(name, ContentChoice::Default, path) || !readFile(path, &opened)) GetDefault(brush_);
    Save(name);
}

void CSubstitutedBrushTool::Save(short number) {
    const std::string text = brushXML(brush_);
    Handle h = NewHandle(Size(text.size()));
    if (h == nullptr) {
        OrvellaSettings::DeleteByOstAndId(kUserSubstitutedBrushRecord, number);
        return;
    }
    std::memcpy(*h, text.data(), text.size());
    OrvellaSettings::UpdateByOstAndId(h, kUserSubstitutedBrushRecord, number, TKvoStringUTF8(""));
    DisposeHandle(h);
}

void CSubstitutedBrushTool::Save(const std::wstring& name) {
    std::string path;
    // The result is ignored, since a brush saved for the first time has no file yet; only an empty
    // path stops the save.
    GenerateBrushXMLPath(name, ContentChoice::User, path);
    if (path.empty()) return;
    // Written beside the file and moved over it, so that a failed write
    // leaves the old file as it was.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return;
        out << brushXML(brush_);
        // Closing flushes the buffer, so a write error that surfaces only then is caught by the
        // test below, and the file is closed before the rename.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            return;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) std::filesystem::remove(temporary, ec);
}

// Saves first, then ends the substitution, and refreshes the controls last so that they show the
// main brush. If no SubstituteTo ran, number_ is -1 and name_ is empty, so Save gets an empty path
// and writes nothing.
void CSubstitutedBrushTool::StopSubstitute() {
    if (number_ != -1)
        Save(number_);
    else
        Save(name_);
    BrushSubstitution::instance()->stopSubstitution();
    ISubstitutedBrushServices& services = SubstitutedBrushServices::get();
    services.UpdateBrushContextUI();
    services.MainBrushControlsChanged();
}

} // namespace Zantiq::Orvella::Tools
