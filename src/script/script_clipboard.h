// The step clipboard of the script list: copy, cut, clear and paste the
// selected steps of the listed script, through a private scrap of session
// bytes that outlives scripts.
#pragma once

#include "script/script_list.h"

#include <cstdint>
#include <vector>

// The step clipboard: the scrap of copied steps and the state of the copy or
// removal in progress.
struct script_step_clipboard {
    std::vector<unsigned char> script_list_scrap; // its size() is the allocation
    bool script_list_scrap_exists = false;
    int32_t script_list_scrap_length = 0;
    int32_t sls_allocation = 0;
    bool sls_error = false;
    int32_t scrap_limit = 0;

    // The copy in progress: whether no step was copied yet, and where the last one ended.
    bool last_copy_first = true;
    int32_t last_copy_end = 0;
    // The removal in progress: the run of selected steps found.
    bool within_span = false;
    int32_t span_start_offset = 0;
    int32_t span_end_offset = 0;
};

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
