// The interface an image plug-in of another maker (filter, acquire, export
// or format module) compiles against. Plain C; needs only <stdint.h>.
//
// An image plug-in is two files side by side in a plug-in folder:
//   NAME.oimg       the code: a shared object built against this header;
//   NAME.oimgprops  its property file, read at start-up without loading the
//                   code (layout below).
// The host opens the code only when the plug-in runs, and first reads the
// data symbol ORVELLA_IMAGE_PLUGIN_VERSION_SYMBOL; a module that lacks it or
// declares another version is closed again without any of its functions
// being called.
#ifndef ORVELLA_IMAGE_PLUGIN_H
#define ORVELLA_IMAGE_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever a record layout or a meaning below changes. */
#define ORVELLA_IMAGE_PLUGIN_HEADER_VERSION 1u

#define ORVELLA_IMAGE_PLUGIN_MODULE_SUFFIX ".oimg"
#define ORVELLA_IMAGE_PLUGIN_PROPERTY_SUFFIX ".oimgprops"
#define ORVELLA_IMAGE_PLUGIN_VERSION_SYMBOL "orvella_image_plugin_header_version"

/* A four-character code as a 32-bit number: 'a' in the top byte. */
#define OIP_CODE(a, b, c, d) \
    (((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d))

/* Every module declares the header it was built with, once, at file level:
 *   ORVELLA_IMAGE_PLUGIN_DECLARE_VERSION;                                   */
#define ORVELLA_IMAGE_PLUGIN_DECLARE_VERSION \
    __attribute__((visibility("default"))) const uint32_t orvella_image_plugin_header_version = \
        ORVELLA_IMAGE_PLUGIN_HEADER_VERSION

/* The entry function: selector, the kind's parameter block, the run's data
 * word (0 at the first selector, kept between the selectors of one run) and
 * the result (0 for success). Its name is the 'mi64' property, or
 * "PluginMain" when that is empty. */
typedef void (*OrvellaImagePluginEntry)(int16_t selector, void* parameters, intptr_t* data, int16_t* result);

/* ---- Property file --------------------------------------------------------
 * Every number is big-endian. The file is:
 *   magic            4 bytes  OIP_PROPERTY_FILE_MAGIC ("OIPR")
 *   header version   u32      ORVELLA_IMAGE_PLUGIN_HEADER_VERSION the module was built with
 *   resource count   u32
 *   resources        one after another, each:
 *     type           u32      four-character code ('PiPL', 'PiMI', 'vers')
 *     id             i32
 *     length         u32      data bytes
 *     data           length bytes, then 0 to 3 zero bytes up to a multiple of 4
 * A module may have several 'PiPL' resources; each registers its own item. */
#define OIP_PROPERTY_FILE_MAGIC OIP_CODE('O', 'I', 'P', 'R')
#define OIP_RESOURCE_PROPERTY_LIST OIP_CODE('P', 'i', 'P', 'L')
#define OIP_RESOURCE_OLD_INFO OIP_CODE('P', 'i', 'M', 'I')
#define OIP_RESOURCE_VERSION OIP_CODE('v', 'e', 'r', 's') /* id 1: first 16-bit word is the version */
#define OIP_VERSION_RESOURCE_ID 1

/* A property list ('PiPL' data):
 *   version  i32 (0), count i32 (> 0), then count properties, each:
 *   vendor u32, key u32, id i32, length i32, data (length bytes, padded to 4). */
#define OIP_PROPERTY_HEADER_SIZE 16

/* Property keys. */
#define OIP_PROP_KIND OIP_CODE('k', 'i', 'n', 'd')       /* u32 kind code */
#define OIP_PROP_MODES OIP_CODE('m', 'o', 'd', 'e')      /* u16 (top half) or u32 mode flags */
#define OIP_PROP_FORMAT_FLAGS OIP_CODE('f', 'm', 't', 'f') /* u32 */
#define OIP_PROP_MAX_CHANNELS OIP_CODE('m', 'x', 'c', 'h') /* u16 per image mode */
#define OIP_PROP_NAME OIP_CODE('n', 'a', 'm', 'e')       /* length byte + UTF-8 */
#define OIP_PROP_CATEGORY OIP_CODE('c', 'a', 't', 'g')   /* length byte + UTF-8 */
#define OIP_PROP_CODE OIP_CODE('m', 'i', '6', '4')       /* length byte + entry function name */
#define OIP_PROP_READ_TYPES OIP_CODE('R', 'd', 'T', 'y') /* 8 bytes each: type, creator */
#define OIP_PROP_READ_EXTENSIONS OIP_CODE('R', 'd', 'E', 'x') /* 4 characters each */
#define OIP_PROP_WRITE_TYPE OIP_CODE('W', 'r', 'T', 'y') /* 8 bytes: type, creator */
#define OIP_PROP_WRITE_EXTENSION OIP_CODE('W', 'r', 'E', 'x') /* 4 characters */
#define OIP_PROP_FILTER_CASES OIP_CODE('f', 'i', 'c', 'i') /* 4 bytes per filter case 1..7 */

/* Kinds. */
#define OIP_KIND_FILTER OIP_CODE('8', 'B', 'F', 'M')
#define OIP_KIND_ACQUIRE OIP_CODE('8', 'B', 'A', 'M')
#define OIP_KIND_EXPORT OIP_CODE('8', 'B', 'E', 'M')
#define OIP_KIND_FORMAT OIP_CODE('8', 'B', 'I', 'F')

/* Image mode flags of a 32-bit 'mode' value (a 16-bit one stands in the top half). */
#define OIP_MODE_BITMAP 0x80000000u
#define OIP_MODE_GRAYSCALE 0x40000000u
#define OIP_MODE_INDEXED 0x20000000u
#define OIP_MODE_RGB 0x10000000u
#define OIP_MODE_CMYK 0x08000000u
#define OIP_MODE_HSL 0x04000000u
#define OIP_MODE_HSB 0x02000000u
#define OIP_MODE_MULTICHANNEL 0x01000000u
#define OIP_MODE_DUOTONE 0x00800000u
#define OIP_MODE_LAB 0x00400000u

/* Format flags ('fmtf'). */
#define OIP_FORMAT_CAN_READ 0x20000000u
#define OIP_FORMAT_CAN_WRITE 0x10000000u

/* One filter case of 'fici': input handling, output handling, flags1
 * (bit 0 don't copy to destination, 1 works with blank data, 2 filters layer
 * masks, 3 writes outside the selection), flags2. */
typedef struct OrvellaFilterCaseInfo {
    uint8_t input_handling;
    uint8_t output_handling;
    uint8_t flags1;
    uint8_t flags2;
} OrvellaFilterCaseInfo;
#define OIP_FILTER_CASE_COUNT 7

/* 'PiMI' (the older information record, format plug-ins), byte offsets. */
#define OIP_OLD_INFO_MODES 10          /* u16: bit k is mode bit 31 - k */
#define OIP_OLD_INFO_TYPE_COUNT 16     /* i16 */
#define OIP_OLD_INFO_EXTENSION_COUNT 18 /* i16 */
#define OIP_OLD_INFO_CAN_READ 20       /* u8 */
#define OIP_OLD_INFO_CAN_WRITE 22      /* u8 */
#define OIP_OLD_INFO_MAX_CHANNELS 32   /* i16 */
#define OIP_OLD_INFO_WRITE_TYPE 64     /* u32 */
#define OIP_OLD_INFO_WRITE_CREATOR 68  /* u32 */
#define OIP_OLD_INFO_ENTRIES 72        /* types (8 bytes each), then extensions (4 each) */

#ifdef __cplusplus
}
#endif

#include "orvella_image_records.h"

#endif /* ORVELLA_IMAGE_PLUGIN_H */
