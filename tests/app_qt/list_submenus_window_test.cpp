// The File menu's Acquire and Export submenus in the started window: each
// shows its list of plug-ins, and while its list is empty the submenu is
// greyed, so that it never opens on nothing.
#include "databinding/data_source_registry.h"
#include "databinding/list_data_source.h"

#include "window_fixture.h"

#include <QAction>
#include <QMenu>

#include <string>

namespace list_submenus_window_test {

using window_test::WindowTest;
using List = Zantiq::Orvella::DataBinding::ListDataSource<short>;

class ListSubmenus : public WindowTest {
protected:
    QMenu* Submenu(const char* key) { return window().findChild<QMenu*>(QString::fromLatin1(key)); }
    static List* ListNamed(const char* name) {
        return dynamic_cast<List*>(Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(name, false));
    }
    // The texts the submenu shows once it opens.
    static QStringList Shown(QMenu* menu) {
        Q_EMIT menu->aboutToShow();
        QStringList texts;
        for (QAction* action : menu->actions())
            if (action->isVisible() && !action->isSeparator()) texts << action->text();
        return texts;
    }
};

TEST_F(ListSubmenus, AnEmptyPluginListGreysItsSubmenuAndAnEntryMakesItChoosable) {
    const struct {
        const char* submenu;
        const char* list;
    } menus[] = {
        {"MenuFile|ClickAcquire", "Acquire-Plugins-List-Datasource"},
        {"MenuFile|ClickExport", "Export-Plugins-List-Datasource"},
    };
    for (const auto& m : menus) {
        SCOPED_TRACE(m.submenu);
        QMenu* sub = Submenu(m.submenu);
        ASSERT_NE(sub, nullptr);
        List* list = ListNamed(m.list);
        ASSERT_NE(list, nullptr) << "the program makes the list the menu shows";
        const unsigned long shipped = list->count();
        window().refreshCommandStates();
        EXPECT_EQ(sub->menuAction()->isEnabled(), shipped > 0) << shipped << " plug-ins listed";

        list->addBack(short(0), L"Sample Plug-in", true);
        window().refreshCommandStates();
        EXPECT_TRUE(sub->menuAction()->isEnabled());
        EXPECT_TRUE(Shown(sub).contains(QStringLiteral("Sample Plug-in")));

        list->remove_at(list->count() - 1);
        window().refreshCommandStates();
        EXPECT_EQ(sub->menuAction()->isEnabled(), shipped > 0);
        EXPECT_FALSE(Shown(sub).contains(QStringLiteral("Sample Plug-in")));
    }
}

} // namespace list_submenus_window_test
