// The dab and stroke types panel in the started program: its lists are
// registered by name and filled from their list files, a dab type chosen in
// the list goes into the variant and is recorded as a script line, the
// repairs follow, and a reset of the brush controls shows the variant.
#include "brush/engine/engine_context.h"
#include "brushlib/brush_methods.h"
#include "brushparams/brush_interface_reset.h"
#include "databinding/binding_services.h"
#include "databinding/list_data_source.h"
#include "support/session_text.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace program_dab_types_test {

using namespace Zantiq::Orvella;

DataBinding::IListDataSource* List(const char* name) {
    return dynamic_cast<DataBinding::IListDataSource*>(DataBinding::BindingServices()->findDataSource(name, false));
}

class ProgramDabTypes : public app_test::DocumentProgramTest {};

TEST_F(ProgramDabTypes, ADabTypeChosenInThePanelReachesTheVariantAndTheScript) {
    DataBinding::IListDataSource* dabs = List("brush-dab-types");
    DataBinding::IListDataSource* methods = List("brush-methods");
    DataBinding::IListDataSource* subMethods = List("brush-submethods");
    ASSERT_NE(dabs, nullptr);
    ASSERT_NE(methods, nullptr);
    ASSERT_NE(subMethods, nullptr);
    ASSERT_EQ(dabs->count(), 53u);
    EXPECT_EQ(dabs->getValueAtIndex(13), L"Airbrush");
    // The script tables start afresh at the first playback: play once first.
    ASSERT_EQ(Play("dab_type 3\n"), "");
    ASSERT_EQ(glbOrvella.bdef.dab_type, 3);
    reset_interface();
    EXPECT_EQ(dabs->getSelectedIndex(), 3u);

    std::string text;
    {
        orvella_test::RecordingChannel channel;
        dabs->setSelectedIndex(13);
        text = channel.text();
    }
    EXPECT_EQ(glbOrvella.bdef.dab_type, 13);
    EXPECT_EQ(text, "dab_type 13\n");
    // An airbrush takes a single stroke only.
    EXPECT_FALSE(List("brush-stroke-types")->getIsEnabledAtIndex(1));

    // A watercolour dab type brings the wet category and its first method.
    {
        orvella_test::RecordingChannel channel;
        dabs->setSelectedIndex(26);
        text = channel.text();
    }
    EXPECT_EQ(glbOrvella.bdef.dab_type, 26);
    EXPECT_EQ(BrushLibrary::get_methods_category(), 5);
    EXPECT_EQ(glbOrvella.bdef.pen_type, 22);
    EXPECT_EQ(methods->getSelectedIndex(), 5u);
    EXPECT_EQ(subMethods->getSelectedIndex(), 0u);
    EXPECT_FALSE(subMethods->getIsEnabledAtIndex(2));
    EXPECT_EQ(text, "dab_type 26\nmethod 22\n");
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_dab_types_test
