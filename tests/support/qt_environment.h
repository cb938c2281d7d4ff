// The one QApplication of a Qt test program: on Qt's offscreen platform (no
// display needed), with the shipped resources and an English locale, made
// before the first test and destroyed after the last. Header only: the
// support library itself does not link Qt.
#pragma once

#include "support/test_support.h"
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace orvella_test {

class OffscreenQtEnvironment : public ::testing::Environment {
public:
    explicit OffscreenQtEnvironment(std::string programName) : mName(std::move(programName)) {}
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("ORVELLA_RESOURCES", orvella_test::resources_dir(), 1);
        setenv("LANG", "en_US.UTF-8", 1);
        mArguments[0] = mName.data();
        mApplication = new QApplication(mCount, mArguments);
    }
    void TearDown() override {
        delete mApplication;
        mApplication = nullptr;
    }

private:
    std::string mName;
    // QApplication keeps references to these.
    int mCount = 1;
    char* mArguments[2] = {nullptr, nullptr};
    QApplication* mApplication = nullptr;
};

} // namespace orvella_test
