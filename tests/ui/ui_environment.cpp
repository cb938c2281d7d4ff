// The one QApplication of the test program, on the offscreen platform, with
// the shipped resources and an English locale.
#include "support/test_support.h"
#include "ui_fixture.h"

#include <cstdlib>

namespace orvella_test {
namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("ORVELLA_RESOURCES", orvella_test::resources_dir(), 1);
        setenv("LANG", "en_US.UTF-8", 1);
        static int argc = 1;
        static char name[] = "test_ui";
        static char* argv[] = {name, nullptr};
        application = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete application;
        application = nullptr;
    }
    QApplication* application = nullptr;
};

[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

} // namespace orvella_test
