// The step clipboard of the script list: copy, cut, clear and paste the
// selected steps of the listed script, through a private scrap of session
// bytes that outlives scripts.
#pragma once

#include "script/script_list.h"

#include <cstdint>
#include <vector>

void copy_script_btn_proc();
void cut_script_btn_proc();
void clear_script_btn_proc();
void paste_script_btn_proc();
short copy_script_element(script_list_element* line, short index);
short clear_script_element(script_list_element* line, short index);

// The scrap's bytes (empty when there is none).
std::vector<unsigned char> script_list_scrap_bytes();
int32_t script_list_scrap_size();
// Limits how large the scrap may grow, to exercise a copy that runs out of
// room (0: no limit).
void set_script_scrap_limit(int32_t bytes);
