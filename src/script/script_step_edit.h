// Editing one value of a recorded script step in place: a small modal dialog
// per kind of value (number, check box, colour, text), bound to named data
// sources, and the write back into the stored session, resizing the holding
// token when a text changes its stored length.
#pragma once

#include "script/script_list.h"

class TKvoStringUTF8;

bool OnDoubleClickScriptItem(script_list_element line, short index);
bool execute_set_number_dialog(TKvoStringUTF8& label, double* value, double min, double max, short decimals,
                               float step);
bool get_check_box_value(TKvoStringUTF8& label, short* value);
bool get_Pixel_value(TKvoStringUTF8& label, unsigned int* pixel);
bool get_pascal_string_value(TKvoStringUTF8& label, unsigned char* string);

// The range note of the number dialog: the "Note" entry of "Set-Number" with
// ^0 and ^1 replaced by the limits as a stream prints a double.
std::wstring set_number_note(double min, double max);
