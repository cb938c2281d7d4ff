// The started program of the brush menu tests, shared by the files that add
// their cases to the suite: menu items run by command requests as the
// socket hands them over.
#pragma once

#include "app/request_server.h"
#include "commands/command_table.h"
#include "program_fixture.h"

#include <string>

namespace program_brush_menus_test {

class ProgramBrushMenus : public app_test::DocumentProgramTest {
protected:
    // The request line as the socket reads it, then run by the shell.
    std::string Request(const std::string& key) {
        Zantiq::Orvella::App::Request request;
        std::string error;
        if (!Zantiq::Orvella::App::ParseRequest("command " + key, request, error)) return error;
        return shell->handle(request);
    }
    static bool Checked(const char* key) { return is_command_checked(key, ""); }
    static bool Enabled(const char* key) { return is_command_enabled(key, ""); }
};

} // namespace program_brush_menus_test
