// The started program of the brush menu tests, shared by the files that add
// their cases to the suite: menu items run by command requests as the
// socket hands them over.
#pragma once

#include "app/request_server.h"
#include "commands/command_table.h"
#include "content/content_services.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "platform/strings/string_conversions.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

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

// The brush dialogs and questions as a user answers them: a dialog's fields
// are filled by `fill` (its answer: 1 OK, 0 Cancel, no entry: cancelled),
// every question is answered with `answer`.
class UserDialogs : public Zantiq::Orvella::Content::ILibraryDialogs {
public:
    int runDialog(const std::wstring& layout) override {
        asked.push_back(w_to_utf8(layout));
        auto found = fill.find(w_to_utf8(layout));
        return found == fill.end() ? 0 : found->second();
    }
    int ask(const std::string& box, int) override {
        asked.push_back(box);
        return answer;
    }
    template <class T> static T* Source(const char* name) {
        return dynamic_cast<T*>(Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(name, false));
    }
    // A text field typed into.
    static void Type(const char* name, const std::wstring& text) {
        auto* field = Source<Zantiq::Orvella::DataBinding::DataSource<std::wstring>>(name);
        ASSERT_NE(field, nullptr) << name;
        field->setValue(text, nullptr);
    }
    std::map<std::string, std::function<int()>> fill;
    std::vector<std::string> asked;
    int answer = 0;
};

} // namespace program_brush_menus_test
