// The auto-painting style files: the style and smart-strokes style folders,
// the custom style file, and the last selected style kept in the settings
// store, read at start-up and written at quit. Readers never complain: a
// file they cannot use is passed over (and a custom style file so passed
// over is kept at quit, and reported then).
#pragma once

#include "autopaint/ap_styles.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Platform::XML {
class Node;
}

namespace Zantiq::Orvella::AutoPaint {

// The record type of the last selected style in the settings store, id 1.
inline constexpr uint32_t kLastStyleRecordType = 0x53415053; // 'SAPS'
// The longest name or paper key a style keeps, in characters.
inline constexpr std::size_t kMaxStyleWideText = 255;

// The leading decimal number of a text, read in the classic locale as a
// single-precision number; 0 when the text does not start with one.
float _atof(const char* text);
// The file readings of a value: 16.16 from a decimal, 16.16 radians from
// degrees, a 16-bit whole number, a pass's colour rule.
int32_t ReadFixedText(const std::string& text);
int32_t ReadDegreesText(const std::string& text);
int16_t ReadWholeText(const std::string& text);
SmartStrokeColor ReadColorText(const std::string& text);
// A style's display name from its "style-name" value: the text inside it
// when it is a small XML element, else the value itself.
std::wstring ReadStyleName(const std::string& value);

// One style file's elements read over the working style w (the elements a
// file lacks leave w as it is).
void ReadStyleElements(Platform::XML::Node& top, AutoPaintingStyle& w, bool withName);
// The passes of one smart-strokes style file (at most 20).
SmartStrokesStyle ReadSmartStrokesElements(Platform::XML::Node& top);

// Where the files live: the two style folders (ending with "/") and the
// custom style file; empty while the content folders are not set up.
std::wstring AutoPaintingStylesFolder();
std::wstring SmartStrokesStylesFolder();
std::wstring CustomStylePath();
// The files (not the folders) of a folder in name order, so that a number
// counted over them does not depend on how the file system lists them; with
// an extension (exact, lower-case: ".xml") only the files that have it.
std::vector<std::filesystem::path> FilesInNameOrder(const std::wstring& folder, const std::string& extension = {});

// Fill the lists from their folders when still empty; true when the list
// holds a style afterwards. A folder's ".xml" files are taken in name order;
// files beyond the list's room are not read.
bool ReadAutoPaintingStyles();
bool ReadSmartStrokesStyles();
bool ReadAutoPaintingStylesFrom(const std::wstring& folder);
// The files the auto-painting style list reads from `folder`, in list order:
// style number n was read from entry n - 1.
std::vector<std::filesystem::path> ListedStyleFiles(const std::wstring& folder);
bool ReadSmartStrokesStylesFrom(const std::wstring& folder);

// Reads the custom style file, when there is one, into the custom style and
// makes it current; false when there was none to read.
bool ReadCustomStyle();
bool ReadCustomStyleFrom(const std::wstring& path);
// The text of the custom style file for the current custom style.
std::string CustomStyleText(const AutoPaintingStyle& style);
// Replaces the custom style file; false when it could not be written. A file
// there that cannot be read is first set aside beside it ("<name>.damaged",
// reported); when that fails nothing is written.
bool WriteCustomStyle();

// Quit: removes the custom style file unless the custom style is current or
// the file cannot be read (it is kept then, reported), stores the current
// style number, and writes the custom style again while it is current.
void SaveLastSelectedAPStyle();
void SaveAutoPaintingStylesAtQuit();
// Restores the stored style number; a number that names no listed style
// becomes 1.
void ReadLastSelectedAPStyle();
// End of loading: the custom style, else the last selected style, becomes
// current, and the engine's settings follow it.
void AutoPaintingStylesFinishedLoading();

} // namespace Zantiq::Orvella::AutoPaint
