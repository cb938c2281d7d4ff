// The window with the Brush menu's items reached as a user reaches them:
// the suite of the brush items on screen, shared by their test files.
#pragma once

#include "app/request_server.h"

#include "window_fixture.h"

#include <QAction>

#include <string>

namespace brush_menu_window_test {

class BrushMenuOnScreen : public window_test::WindowTest {
protected:
    QAction* Action(const std::string& key) {
        window().refreshCommandStates();
        QAction* action = window().action(key);
        EXPECT_NE(action, nullptr) << key;
        return action;
    }
    bool Checked(const std::string& key) {
        QAction* action = Action(key);
        return action != nullptr && action->isCheckable() && action->isChecked();
    }
    std::string Text(const std::string& key) {
        QAction* action = Action(key);
        return action == nullptr ? std::string() : action->text().toStdString();
    }
    std::string Request(const std::string& key) {
        Zantiq::Orvella::App::Request request;
        std::string error;
        if (!Zantiq::Orvella::App::ParseRequest("command " + key, request, error)) return error;
        return shell->handle(request);
    }
};

} // namespace brush_menu_window_test
