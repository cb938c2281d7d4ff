// Forward declarations of the types of the picture model that other code
// names only by pointer or reference.
#pragma once

namespace Zantiq::Orvella::Picture {

class CEmap;
struct CSymmetryData;
class CanvasTransforms;
class ICMDocument;
class ICMProfile;
class ICMTransform;
class ICruiserLifetime;
class IDocumentWindows;
class IMip;
class IPaintSurface;
class IPluginHost;
struct PerspectiveGuidesData;
struct VanishingPoint;
class base_cruiser;
class base_undo_stack_entry;
class canvas;
struct crop_info;
class cruiser;
class cruiser_group;
class cruiser_plugin;
class display_pyramid;
class layer;
class picture;
struct picture_data_swap;
class picture_database;
class shape;
class text_cruiser;
struct undo_moved_layer;
class undo_stack_entry;

} // namespace Zantiq::Orvella::Picture
