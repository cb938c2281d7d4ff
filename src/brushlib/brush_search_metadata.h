// The brush search's metadata files: one small text file of searchable terms
// per brush variant (its display names, dab type, stroke type, method,
// source, expressions and behaviours), beside the user's variant files and,
// for the application's variants, in the search index folder of the
// workspaces' configuration. The layout is fixed byte for byte.
#pragma once

#include "brushdef/brushdef_forward.h"

#include <string>
#include <vector>

namespace Zantiq::Orvella::BrushLib {

class BrushMetadata {
public:
    // The whole text of a variant's metadata file.
    static std::string metadataText(const std::wstring& categoryDisplay, const std::wstring& variantDisplay,
                                    const BrushDef::BrushDefinition& definition);
    // Writes that text to the output (created or truncated); false when the
    // file cannot be opened.
    static bool writeBDefMetadataJSON(const std::wstring& categoryDisplay, const std::wstring& variantDisplay,
                                      const BrushDef::BrushDefinition& definition, const std::wstring& output);
    // The metadata of a variant file; an empty output is the variant file's
    // path with ".txt" for ".xml". A hidden variant's file holds only the
    // byte-order mark. False when the variant cannot be read or the output
    // not written.
    static bool writeVariantMetadataJSON(const std::wstring& variantFile, const std::wstring& output);
    // A variant of the current library as the user has it: beside its cached
    // copy, else from the user's or the application's file into the cached
    // metadata path.
    static bool writeCachedVariantMetadataJSON(const std::wstring& category, const std::wstring& variant);
    // Every variant of a user library folder (ending with "/"), the cached
    // "c_" copies left out; the number written.
    static int createCurrentUserBrushLibraryMetadata(const std::wstring& libraryFolder);
    // Rebuilds the index of the current application library; the number of
    // variant files met.
    static int createCurrentInstalledBrushLibraryMetadata();

    // The index folder of the application's libraries, and that of the
    // current library; empty while the content folders are not set up.
    static std::wstring GetBrushLibraryInstalledSearchIndexPath();
    static std::wstring GetCurrentBrushLibraryInstalledSearchIndexPath();

    static std::wstring GetVariantDisplayName(const std::wstring& category, const std::wstring& variant);
    static std::wstring GetCategoryDisplayName(const std::wstring& library, const std::wstring& category);
    static bool IsVariantHidden(const std::wstring& category, const std::wstring& variant);
    static bool IsVariantRenamed(const std::wstring& category, const std::wstring& variant);
    static bool IsCategoryRenamed(const std::wstring& category);

    // The localised names of the expression sources and behaviours the
    // definition uses, in their fixed order.
    static std::vector<std::string> getBrushExpressions(const BrushDef::BrushDefinition& definition);
    static std::vector<std::string> getBrushBehaviors(const BrushDef::BrushDefinition& definition);
    // "Plugins|<name>" for a built-in plug-in brush, else empty.
    static std::string getPluginKey(const BrushDef::BrushDefinition& definition);
    // The string-table key of the definition's submethod; empty for a method
    // type without one.
    static std::string getBrushSubMethodKey(const BrushDef::BrushDefinition& definition);

    // The metadata file of a variant file: its path with ".txt" for its extension.
    static std::wstring MetadataPathOf(const std::wstring& variantFile);
};

// Makes the metadata files the search index of the brush libraries.
void RegisterBrushSearchIndex();

} // namespace Zantiq::Orvella::BrushLib
