// Small routines shared by the whole program and its plug-ins: the system
// version, a concentrated random value, rounding, colour records, in-place byte
// swaps, integer bounds, the alert switch, the user-abort test, 16-bit fills,
// the Standard File globals and the classic dialog calls that now do nothing.
#pragma once

#include "platform/classic/events.h"
#include "platform/classic/mac_types.h"
#include "platform/classic/rgb_color.h"

// ---- program-wide state ----

// The system version as GetMacOSVersion read it (1 until then, 0 when it
// could not be read).
extern int MacOsVersion;
// True when MacOsVersion is 0x1000 (system 10.0) or later.
extern bool systemX;
// Sticky user-abort flag: set by test_abort, cleared when a task starts.
extern bool aborted;

// ---- system and numbers ----

// Reads the system version into MacOsVersion (0 on failure), sets systemX and
// returns the version.
int GetMacOSVersion();

// A 16.16 value from 0 to 0x10000 concentrated towards 0: twice the distance
// of the mean of three 16-bit samples of the program-wide stream from 0x8000.
Fixed ConcFixRand();

// Rounds half away from zero (in double precision), cut to 16 bits.
short iround(float x);
// Rounds to the nearest integer, halves toward zero (2.5 gives 2).
int drnd(double x);

// rgb is 0x00RRGGBB; each channel byte is scaled by 257 (0xFF gives 0xFFFF).
void make_RGBColor(RGBColor* color, unsigned int rgb);

// ---- in-place byte swaps ----

void short_swap(unsigned short* v);
void short_swap(short* v);
void int_swap(int* v);
void long_swap(int* v);
void swap_float(float* v);
void double_swap(double* v);
// Reverses the first size bytes; sizes below 2 change nothing.
void Swap(int size, char* data);

// ---- integer bounds ----
// A bounds is four ints: minimum of the first coordinate, minimum of the
// second, maximum of the first, maximum of the second, all inclusive. A point
// is two ints, first and second coordinate.

// True when a lies inside b.
bool bounds_within_bounds(const int* a, const int* b);
// True when a and b do not touch; a shared edge counts as touching.
bool bounds_outside_bounds(const int* a, const int* b);
// True when each coordinate of p lies in b's range, ends included.
bool point_within_bounds(const int* p, const int* b);
// Writes the empty bounds: minimums 0x7FFFFFFF, maximums -0x7FFFFFFF.
void null_bounds(int* b);
// b becomes the union of a and b.
void add_bounds_to_bounds(const int* a, int* b);
// b becomes the intersection of a and b (not checked for emptiness).
void intersect_bounds(const int* a, int* b);
// Widens b to include p.
void add_point_to_bounds(const int* p, int* b);

// ---- alerts and abort ----

void SetNoAlerts(bool on);
// True when the feature "Chromeless-Mode" is enabled, else the stored switch.
bool NoAlerts();
// True once the user has pressed the cancel keys (sets aborted); otherwise the
// current value of aborted.
bool test_abort();

// The system's cancel test: whether the user has pressed the cancel keys
// since the last call. It asks the registered event clock
// (resources/event_clock.h); headless the answer is false.
bool CheckEventQueueForUserCancel();

// ---- memory and resources ----

// Writes value into count consecutive 16-bit cells; count < 1 writes nothing.
void longfillshort(void* dst, int count, short value);
// The same with a 16-bit count.
void fillshort(void* dst, unsigned short count, short value);

// Removes the resource from its file's map; the handle is not disposed.
void DestroyResourceAndHandle(Handle h);

// A handle of height x width x 4 + 8 bytes starting with the Rect
// {0, 0, height, width} and followed by the height x width pixels, row by row;
// null when it cannot be allocated or a dimension is negative.
Handle pack_buffer_to_pich_rsrc(const UInt32* pixels, short height, short width);

// ---- Standard File globals ----

short LMGetSFSaveDisk();
void LMSetSFSaveDisk(short value);
int LMGetCurDirStore();
void LMSetCurDirStore(int value);

// ---- classic dialog calls that no longer do anything ----

struct OpaqueDialogPtr;
struct OpaqueWindowPtr;
typedef OpaqueDialogPtr* DialogRef;
typedef OpaqueWindowPtr* WindowRef;
struct slider;

void PutDoubleIText(Handle item, double value);
void PutDoubleITextPrec(Handle item, double value, short precision);
void PutFloatIText(Handle item, double value, short precision);
void PutShortIText(Handle item, short value);
void PutLongIText(Handle item, int value);
void EmbeddedGetDialogItem(DialogRef dialog, short item, short* kind, Handle* handle, Rect* box);
void HiliteDefault(DialogRef dialog);
void draw_slider(slider* s);
// Always null.
DialogRef GetCarbonDialog(short id, const unsigned char* title, WindowRef behind);
// Always false.
bool GetModalEvent(unsigned short mask, EventRecord* event, int wait);
// Changes nothing; always true.
bool limit_length(unsigned char* text, short length);
