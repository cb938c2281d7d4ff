// The list parts of the started window's menus: the Window menu's Workspace
// submenu lists the workspace folders with the current one checked, shows a
// workspace made meanwhile when it opens, and a choice makes that workspace
// current; the Window menu's document list picks the document in
// front; File > Templates opens a template as a new untitled document.
#include "app/docking_offsets.h"
#include "app/headless_documents.h"
#include "app/palette_layout_files.h"
#include "app/palette_layouts.h"
#include "app/palette_name_dialog.h"
#include "app/palette_organizer.h"
#include "app/templates.h"
#include "app/window_menus.h"
#include "brushlib/brush_library_state.h"
#include "color/color_sets.h"
#include "color/current_color.h"
#include "document/documents.h"
#include "picture/canvas.h"
#include "databinding/data_source_registry.h"
#include "databinding/events.h"
#include "content/content_folders.h"
#include "platform/strings/string_conversions.h"
#include "workspace/custom_palette_set.h"
#include "commands/menu_state.h"
#include "workspace/custom_palettes.h"
#include "workspace/palette_export.h"
#include "workspace/palette_xml.h"
#include "workspace/reset_workspaces.h"
#include "workspace/workspace_exchange.h"
#include "workspace/workspace_manager.h"
#include "resources/file_dialogs.h"
#include "tools/pen_ends.h"
#include "ui/color_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "window_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using namespace Zantiq::Orvella;

class WorkspaceWindow : public window_test::WindowTest {
protected:
    // The entry of that text in Window > Custom Palette, as the menu shows
    // it when it opens; null when there is none.
    QAction* CustomPaletteItem(const QString& text) {
        QMenu* menu = window().menu("MenuWindow|Custom_Palette");
        if (menu == nullptr) return nullptr;
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
            if (action->text() == text) return action;
        return nullptr;
    }
    // Window > Custom Palette > Add Command, its dialog as it shows; null
    // when it does not.
    QDialog* OpenAddCommand() {
        QAction* open = CustomPaletteItem(QStringLiteral("Add Command"));
        if (open == nullptr || !open->isEnabled()) return nullptr;
        open->trigger();
        screen_check::Settle();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("PaletteAddCommand") && widget->isVisible())
                return qobject_cast<QDialog*>(widget);
        return nullptr;
    }
    // The entries the submenu shows when it opens, with their check marks.
    std::vector<std::pair<QString, bool>> Entries(QMenu& menu) {
        emit menu.aboutToShow();
        std::vector<std::pair<QString, bool>> shown;
        for (QAction* action : menu.actions())
            if (action->isVisible() && !action->isSeparator()) shown.emplace_back(action->text(), action->isChecked());
        return shown;
    }
    // The entries after the menu's last fixed item (the Workspace submenu):
    // the document list, a line shown as "-".
    std::vector<std::pair<QString, bool>> DocumentEntries() {
        QMenu* windowMenu = window().menu("Menu|Window");
        EXPECT_NE(windowMenu, nullptr);
        if (windowMenu == nullptr) return {};
        emit windowMenu->aboutToShow();
        std::vector<std::pair<QString, bool>> shown;
        bool after = false;
        for (QAction* action : windowMenu->actions()) {
            if (action->menu() != nullptr && action->menu() == window().menu("MenuWorkspace|Workspace")) {
                after = true;
                continue;
            }
            if (!after || !action->isVisible()) continue;
            shown.emplace_back(action->isSeparator() ? QStringLiteral("-") : action->text(), action->isChecked());
        }
        return shown;
    }
    void Pick(const QString& text) {
        QMenu* windowMenu = window().menu("Menu|Window");
        ASSERT_NE(windowMenu, nullptr);
        emit windowMenu->aboutToShow();
        QAction* found = nullptr;
        for (QAction* action : windowMenu->actions())
            if (!action->isSeparator() && action->text() == text) found = action;
        ASSERT_NE(found, nullptr) << text.toStdString();
        found->trigger();
    }
    static QString NameOf(const Picture::canvas* c) { return QString::fromStdWString(std::wstring(c->name)); }
};

TEST_F(WorkspaceWindow, TheWindowMenuListsTheOpenDocumentsAndAPickBringsOneToFront) {
    using Shown = std::vector<std::pair<QString, bool>>;
    const QString first = NameOf(document);
    EXPECT_EQ(DocumentEntries(), (Shown{{"-", false}, {first, true}}));
    Picture::canvas* second = Zantiq::Orvella::App::NewHeadlessDocument(40, 30);
    Picture::canvas* third = Zantiq::Orvella::App::NewHeadlessDocument(40, 30);
    ASSERT_TRUE(second && third);
    EXPECT_EQ(DocumentEntries(), (Shown{{"-", false}, {first, false}, {NameOf(second), false}, {NameOf(third), true}}));

    // A pick makes that document current; the list follows.
    Pick(NameOf(second));
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), second);
    QMdiSubWindow* front = window().documentArea()->activeSubWindow();
    ASSERT_NE(front, nullptr);
    EXPECT_TRUE(front->windowTitle().startsWith(NameOf(second))) << front->windowTitle().toStdString();
    EXPECT_EQ(DocumentEntries(), (Shown{{"-", false}, {first, false}, {NameOf(second), true}, {NameOf(third), false}}));
    // Picking the current one changes nothing.
    Pick(NameOf(second));
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), second);

    // A closed document leaves the list; without documents the list is empty.
    Zantiq::Orvella::App::CloseHeadlessDocument(third);
    EXPECT_EQ(DocumentEntries().size(), 3u);
    Zantiq::Orvella::App::CloseHeadlessDocument(second);
    Zantiq::Orvella::App::CloseHeadlessDocument(document);
    document = nullptr;
    EXPECT_EQ(DocumentEntries(), Shown{});
}

TEST_F(WorkspaceWindow, ATemplatePickOpensAnUntitledCopyAndBadTemplatesChangeNothing) {
    const std::string folder = Zantiq::Orvella::App::TemplatesFolder(false);
    ASSERT_FALSE(folder.empty());
    std::filesystem::create_directories(folder);
    const std::string good = folder + "/A Template With A Very Long Name.rif";
    ASSERT_TRUE(Zantiq::Orvella::App::SaveDocumentPicture(document, good));
    {
        std::FILE* bad = std::fopen((folder + "/Broken.rif").c_str(), "wb");
        ASSERT_NE(bad, nullptr);
        std::fputs("RIFF but no picture", bad);
        std::fclose(bad);
    }
    rebuild_template_vector();
    Zantiq::Orvella::App::build_templates_menu();
    QMenu* menu = window().menu("MenuFile|Template_Click");
    ASSERT_NE(menu, nullptr);
    using Shown = std::vector<std::pair<QString, bool>>;
    // Names are shortened to 25 characters in the middle.
    EXPECT_EQ(Entries(*menu), (Shown{{"A Template ...y Long Name", false}, {"Broken", false}}));

    const size_t before = Zantiq::Orvella::Document::open_documents().size();
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Broken")) action->trigger();
    EXPECT_EQ(Zantiq::Orvella::Document::open_documents().size(), before) << "a bad template opens nothing";
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), document);

    for (QAction* action : menu->actions())
        if (action->text().startsWith(QStringLiteral("A Template"))) action->trigger();
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, document);
    EXPECT_EQ(Zantiq::Orvella::Document::open_documents().size(), before + 1);
    EXPECT_TRUE(NameOf(opened).startsWith(QStringLiteral("Untitled-"))) << NameOf(opened).toStdString();
    EXPECT_EQ(std::wstring(opened->file_name), std::wstring(opened->name));
    EXPECT_FALSE(bool(opened->changes));
    QMdiSubWindow* front = window().documentArea()->activeSubWindow();
    ASSERT_NE(front, nullptr);
    EXPECT_TRUE(front->windowTitle().startsWith(NameOf(opened) + " @")) << front->windowTitle().toStdString();
    EXPECT_EQ(std::string(opened->getPathPOSIX().GetUTF8() ? opened->getPathPOSIX().GetUTF8() : ""), "")
        << "no file behind it: the first save asks where";
    EXPECT_EQ(Entries(*menu).size(), 2u) << "the list is back to no selection";
    EXPECT_EQ(DocumentEntries().back(), (std::pair<QString, bool>{NameOf(opened), true}));
    std::filesystem::remove_all(folder);
    clear_template_vector();
}

TEST_F(WorkspaceWindow, TheWorkspaceMenuListsTheWorkspacesAndAChoiceMakesItCurrent) {
    QMenu* menu = window().menu("MenuWorkspace|Workspace");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("Workspace"));
    using Shown = std::vector<std::pair<QString, bool>>;
    const Shown fixed{{QStringLiteral("New Workspace"), false},
                      {QStringLiteral("Delete Workspace"), false},
                      {QStringLiteral("Import Workspace"), false},
                      {QStringLiteral("Export Workspace"), false}};
    Shown expected = fixed;
    expected.emplace_back(QStringLiteral("Default"), true);
    EXPECT_EQ(Entries(*menu), expected);
    Shown withExtra = fixed;
    withExtra.insert(withExtra.end(), {{QStringLiteral("Default"), true}, {QStringLiteral("Extra"), false}});
    std::sort(withExtra.begin(), withExtra.end());

    TKvoStringUTF8 name;
    name.FromUTF8("Extra");
    ASSERT_TRUE(CWorkspaceManager::GetInstance()->CreateNewWorkspace(name, TKvoStringUTF8()));
    Shown shown = Entries(*menu);
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, withExtra);

    // A docked palette hidden behind the program's back: the margins are
    // measured again once the workspace is chosen.
    const App::DockingOffsets measured = App::docking_offsets();
    std::vector<QDockWidget*> hidden;
    for (QDockWidget* dock : window().findChildren<QDockWidget*>())
        if (!dock->isFloating() && dock->isVisible() && window().dockWidgetArea(dock) == Qt::RightDockWidgetArea) {
            dock->hide();
            hidden.push_back(dock);
        }
    QCoreApplication::processEvents();
    const auto pick = [&](const QString& text) {
        emit menu->aboutToShow();
        for (QAction* action : menu->actions())
            if (action->text() == text) action->trigger();
        QCoreApplication::processEvents();
    };
    pick(QStringLiteral("Extra"));
    shown = Entries(*menu);
    std::sort(shown.begin(), shown.end());
    Shown switched = fixed;
    switched.insert(switched.end(), {{QStringLiteral("Default"), false}, {QStringLiteral("Extra"), true}});
    std::sort(switched.begin(), switched.end());
    EXPECT_EQ(shown, switched);
    EXPECT_EQ(std::string(CWorkspaceManager::GetInstance()->GetCurrentWSFolderName().GetUTF8()), "Extra");
    EXPECT_TRUE(std::filesystem::is_directory(std::string(CWorkspaceManager::GetInstance()->GetCurrentWorkspaceFolder().GetUTF8()) +
                                              w_to_utf8(Content::ContentsManager::GetDefaultFileName(15))));
    if (!hidden.empty()) {
        EXPECT_LT(App::docking_offsets().right, measured.right) << "the hidden palettes no longer count";
        EXPECT_EQ(App::docking_offsets().right, 0);
    }
    EXPECT_TRUE(window().action("MenuWorkspace|New_Workspace")->isEnabled()) << "the menus answer again";
    for (QDockWidget* dock : hidden) dock->show();

    // Back to the first workspace: the margins count the palettes again.
    pick(QStringLiteral("Default"));
    EXPECT_EQ(std::string(CWorkspaceManager::GetInstance()->GetCurrentWSFolderName().GetUTF8()), "Default");
    const App::DockingOffsets after = App::docking_offsets();
    App::adjust_docking_windows(true);
    EXPECT_EQ(after.right, App::docking_offsets().right) << "measured with the palettes shown";
    EXPECT_EQ(after.right > 0, measured.right > 0);
}

// Window > Workspace > New Workspace: the line under the name says as it is
// typed why a name cannot be taken (a name that differs from an existing one
// only in case included); a refused OK shows the dialog again; an accepted
// name makes the workspace from the chosen base; Cancel makes nothing.
TEST_F(WorkspaceWindow, NewWorkspaceChecksTheNameAsTypedAndMakesTheWorkspace) {
    namespace fs = std::filesystem;
    CWorkspaceManager* manager = CWorkspaceManager::GetInstance();
    const fs::path folder(manager->GetWorkspacesFolder().GetUTF8());
    {
        std::ofstream marker(folder / "Default" / "marker.txt");
        marker << "base";
    }
    QMenu* menu = window().menu("MenuWorkspace|Workspace");
    ASSERT_NE(menu, nullptr);
    const auto pickNew = [&] {
        emit menu->aboutToShow();
        QAction* item = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("New Workspace")) item = action;
        ASSERT_NE(item, nullptr);
        item->trigger();
    };
    const auto problemAfter = [](QDialog& dialog, const QString& typed) {
        QLineEdit* field = dialog.findChild<QLineEdit*>();
        if (field == nullptr) return QStringLiteral("no name field");
        field->setText(typed);
        QString shown;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("A ")) || label->text().startsWith(QStringLiteral("Type")))
                shown = label->text();
        return shown;
    };
    std::vector<std::pair<QString, QString>> problems;
    QString shownAgain;
    WhenDialogsShow({
        [&](QDialog& dialog) {
            for (const QString& typed : {QStringLiteral(""), QStringLiteral("default"), QStringLiteral("Default"),
                                        QStringLiteral("a/b"), QStringLiteral("end."), QStringLiteral("Fresh")})
                problems.emplace_back(typed, problemAfter(dialog, typed));
            problemAfter(dialog, QStringLiteral("DEFAULT"));
            dialog.accept(); // refused: asked again
        },
        [&](QDialog& dialog) {
            if (QLineEdit* field = dialog.findChild<QLineEdit*>()) shownAgain = field->text();
            problemAfter(dialog, QStringLiteral("Fresh"));
            dialog.accept();
        },
    });
    pickNew();
    ASSERT_EQ(problems.size(), 6u);
    EXPECT_TRUE(problems[0].second.startsWith(QStringLiteral("Type")));
    EXPECT_TRUE(problems[1].second.contains(QStringLiteral("letter case")));
    EXPECT_TRUE(problems[2].second.contains(QStringLiteral("exists")));
    EXPECT_TRUE(problems[3].second.contains(QStringLiteral("none of")));
    EXPECT_TRUE(problems[4].second.contains(QStringLiteral("none of")));
    EXPECT_TRUE(problems[5].second.isEmpty()) << problems[5].second.toStdString();
    EXPECT_EQ(shownAgain, QStringLiteral("DEFAULT"));
    // The first existing workspace was the base: its files come along.
    EXPECT_TRUE(fs::is_regular_file(folder / "Fresh" / "marker.txt"));
    EXPECT_TRUE(fs::is_directory(folder / "Default"));
    EXPECT_FALSE(fs::exists(folder / "DEFAULT") && !fs::equivalent(folder / "DEFAULT", folder / "Default"));

    WhenDialogsShow({[&](QDialog& dialog) {
        problemAfter(dialog, QStringLiteral("Never"));
        dialog.reject();
    }});
    pickNew();
    EXPECT_FALSE(fs::exists(folder / "Never"));
}

// Window > Workspace > Export, Import and Delete Workspace: the workspace in
// use is packed into the chosen file; importing it again, under a taken name,
// asks before making the next free one, which becomes current; Delete lists
// the workspaces, warns by name and removes the chosen one, which leaves the
// menu.
TEST_F(WorkspaceWindow, ExportImportAndDeleteRunFromTheWorkspaceMenu) {
    namespace fs = std::filesystem;
    namespace Resources = Zantiq::Orvella::Resources;
    namespace Workspace = Zantiq::Orvella::Workspace;
    CWorkspaceManager* manager = CWorkspaceManager::GetInstance();
    const fs::path folder(manager->GetWorkspacesFolder().GetUTF8());
    TKvoStringUTF8 defaultName;
    defaultName.FromUTF8("Default");
    // An earlier test may have left another workspace current.
    (void)manager->SelectWorkspaceByName(defaultName, true);
    std::ofstream(folder / "Default" / "exported.txt") << "in the archive";
    struct Answer : Resources::IFileDialogPanel {
        bool run(const Resources::FileDialogRequest& request, Resources::FileDialogAnswer& answer) override {
            requests.push_back(request);
            answer.location = location;
            answer.fileName = L"Default.pws";
            return true;
        }
        std::wstring location;
        std::vector<Resources::FileDialogRequest> requests;
    } answer;
    answer.location = utf8_to_w(scratch.path() + "/");
    orvella_test::ScopedSlot<Resources::FileDialogPanel> panel(&answer);
    const auto run = [&](const char* key) {
        window().refreshCommandStates();
        QAction* action = window().action(key);
        ASSERT_NE(action, nullptr) << key;
        ASSERT_TRUE(action->isEnabled()) << key;
        action->trigger();
        screen_check::Settle();
    };
    const auto yes = [](QDialog& dialog, QString& asked) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        if (box == nullptr) return dialog.reject();
        asked = box->text();
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::YesRole) return button->click();
    };
    QMenu* menu = window().menu("MenuWorkspace|Workspace");
    ASSERT_NE(menu, nullptr);
    const auto listed = [&](const QString& name) {
        for (const auto& [text, checked] : Entries(*menu))
            if (text == name) return true;
        return false;
    };

    run("MenuWorkspace|Export_Workspace");
    ASSERT_EQ(answer.requests.size(), 1u);
    EXPECT_TRUE(answer.requests[0].save);
    EXPECT_EQ(answer.requests[0].fileName, L"Default.pws");
    ASSERT_TRUE(fs::is_regular_file(scratch.path() + "/Default.pws"));

    TKvoStringUTF8 base;
    base.FromUTF8("Default");
    const std::string name =
        Zantiq::Orvella::Workspace::FreeImportName(base, manager->GetWorkspaceNames(), folder.string()).GetUTF8();
    ASSERT_FALSE(name.empty());
    QString asked;
    WhenDialogsShow({[&](QDialog& dialog) { yes(dialog, asked); }});
    run("MenuWorkspace|Import_Workspace");
    EXPECT_FALSE(answer.requests.back().save);
    EXPECT_TRUE(asked.contains(QString::fromStdString(name))) << asked.toStdString();
    EXPECT_EQ(orvella_test::ScratchFolder::read((folder / name / "exported.txt").string()), "in the archive");
    EXPECT_TRUE(listed(QString::fromStdString(name)));
    EXPECT_EQ(std::string(manager->GetCurrentWSFolderName().GetUTF8()), name) << "the import made it current";
    // Back to the first workspace, chosen in the menu.
    emit menu->aboutToShow();
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Default")) action->trigger();
    screen_check::Settle();
    EXPECT_EQ(std::string(manager->GetCurrentWSFolderName().GetUTF8()), "Default");

    QStringList offered;
    WhenDialogsShow({
        [&](QDialog& dialog) {
            QComboBox* list = dialog.findChild<QComboBox*>();
            if (list == nullptr) return dialog.reject();
            for (int i = 0; i < list->count(); ++i) offered << list->itemText(i);
            list->setCurrentIndex(list->findText(QString::fromStdString(name)));
            dialog.accept();
        },
        [&](QDialog& dialog) { yes(dialog, asked); },
    });
    run("MenuWorkspace|Delete_Workspace");
    EXPECT_TRUE(offered.contains(QStringLiteral("Default")) && offered.contains(QString::fromStdString(name)));
    EXPECT_TRUE(asked.contains(QString::fromStdString(name))) << asked.toStdString();
    EXPECT_FALSE(fs::exists(folder / name));
    EXPECT_TRUE(fs::is_regular_file(folder / "Default" / "exported.txt")) << "the workspace in use stays";
    EXPECT_FALSE(listed(QString::fromStdString(name)));
    fs::remove(folder / "Default" / "exported.txt");
}

// The question Shift at start-up asks: the boxes follow the first way, OK
// with nothing to keep asks again, and the answer names the workspaces and
// what is kept; Cancel resets nothing and leaves the options alone.
TEST_F(WorkspaceWindow, TheResetQuestionAnswersWhatIsResetAndKept) {
    const auto radio = [](QDialog& dialog, const QString& text) {
        for (QRadioButton* button : dialog.findChildren<QRadioButton*>())
            if (button->text() == text) return button->click();
        ADD_FAILURE() << "no choice " << text.toStdString();
    };
    const auto box = [](QDialog& dialog, const QString& text) -> QCheckBox* {
        for (QCheckBox* found : dialog.findChildren<QCheckBox*>())
            if (found->text() == text) return found;
        ADD_FAILURE() << "no box " << text.toStdString();
        return nullptr;
    };
    bool boxesOffOnSecondWay = false, boxesBackOnFirstWay = false;
    QString why;
    WhenDialogsShow({
        [&](QDialog& dialog) {
            radio(dialog, QStringLiteral("Reset everything"));
            QCheckBox* brushes = box(dialog, QStringLiteral("All brushes"));
            if (brushes == nullptr) return;
            boxesOffOnSecondWay = !brushes->isEnabled();
            radio(dialog, QStringLiteral("Reset, keeping:"));
            boxesBackOnFirstWay = brushes->isEnabled() && brushes->isChecked();
            for (const char* name : {"All brushes", "All content libraries", "Custom palettes"})
                if (QCheckBox* b = box(dialog, QString::fromUtf8(name))) b->click();
            for (QLabel* label : dialog.findChildren<QLabel*>())
                if (label->text().startsWith(QStringLiteral("Tick"))) why = label->text();
            dialog.accept(); // nothing kept on the first way: asked again
        },
        [&](QDialog& dialog) {
            if (QCheckBox* b = box(dialog, QStringLiteral("Custom palettes"))) b->click();
            radio(dialog, QStringLiteral("Reset the current workspace"));
            dialog.accept();
        },
    });
    ResetWorkspacesOptions options;
    EXPECT_EQ(getResetWorkspacesResult(options), Content::kResetCurrent);
    EXPECT_TRUE(boxesOffOnSecondWay);
    EXPECT_TRUE(boxesBackOnFirstWay);
    EXPECT_FALSE(why.isEmpty());
    EXPECT_FALSE(options.allBrushes);
    EXPECT_FALSE(options.allLibraries);
    EXPECT_TRUE(options.customPalettes);

    WhenDialogsShow({[&](QDialog& dialog) {
        radio(dialog, QStringLiteral("Reset everything"));
        dialog.accept();
    }});
    options = ResetWorkspacesOptions{};
    EXPECT_EQ(getResetWorkspacesResult(options), Content::kResetAll);
    EXPECT_FALSE(options.allBrushes || options.allLibraries || options.customPalettes);

    WhenDialogsShow({[&](QDialog& dialog) {
        radio(dialog, QStringLiteral("Reset everything"));
        dialog.reject();
    }});
    options = ResetWorkspacesOptions{true, false, true};
    EXPECT_EQ(getResetWorkspacesResult(options), Content::kResetNone);
    EXPECT_TRUE(options.allBrushes && !options.allLibraries && options.customPalettes);
}

// The palette-name dialog: a name over the mode's limit is refused with a
// message and shown again cut to the limit; an empty one is asked again;
// cancelling leaves the caller's name.
TEST_F(WorkspaceWindow, ThePaletteNameDialogAsksUntilTheNameFits) {
    using Zantiq::Orvella::App::PaletteNameMode;
    const std::wstring tooLong(64, L'x');
    QString shownAgain, heading, message;
    const auto type = [](QDialog& dialog, const QString& text) {
        QLineEdit* field = dialog.findChild<QLineEdit*>();
        if (field == nullptr) return ADD_FAILURE() << "no name field";
        field->setText(text);
        emit field->editingFinished();
    };
    WhenDialogsShow({
        [&](QDialog& dialog) {
            for (QLabel* label : dialog.findChildren<QLabel*>())
                if (label->text().startsWith(QStringLiteral("Save"))) heading = label->text();
            type(dialog, QString::fromStdWString(tooLong));
            dialog.accept();
        },
        [&](QDialog& box) {
            for (QLabel* label : box.findChildren<QLabel*>())
                if (label->text().contains(QStringLiteral("63"))) message = label->text();
            box.accept();
        },
        [&](QDialog& dialog) {
            if (QLineEdit* field = dialog.findChild<QLineEdit*>()) shownAgain = field->text();
            dialog.accept();
        },
    });
    std::wstring name = L"Layout 1";
    ASSERT_TRUE(Zantiq::Orvella::App::do_palette_name_dlog(name, PaletteNameMode::PaletteLayout));
    EXPECT_EQ(heading, QStringLiteral("Save Palette Layout"));
    EXPECT_FALSE(message.contains(QStringLiteral("{-}"))) << message.toStdString();
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(shownAgain, QString::fromStdWString(tooLong.substr(0, 63)));
    EXPECT_EQ(name, tooLong.substr(0, 63));

    // A custom palette: 31 characters are taken at once; an empty name is
    // asked again, and cancelling then keeps the caller's name.
    WhenDialogsShow({[&](QDialog& dialog) {
        type(dialog, QString(31, QChar('p')));
        dialog.accept();
    }});
    name = L"Mine";
    ASSERT_TRUE(Zantiq::Orvella::App::do_palette_name_dlog(name, PaletteNameMode::CustomPalette));
    EXPECT_EQ(name, std::wstring(31, L'p'));
    WhenDialogsShow({[&](QDialog& dialog) {
                         type(dialog, QString());
                         dialog.accept();
                     },
                     [&](QDialog& dialog) { dialog.reject(); }});
    name = L"Mine";
    EXPECT_FALSE(Zantiq::Orvella::App::do_palette_name_dlog(name, PaletteNameMode::CustomPalette));
    EXPECT_EQ(name, L"Mine");
    EXPECT_EQ(shownDialogs.size(), 6u);
}

// Every panel the Default layout shows is shown again when the Default
// layout is chosen after another one: the Frames panel, which the start
// shows, came back hidden after Canvas only.
TEST_F(WorkspaceWindow, TheDefaultLayoutShowsItsPanelsAgainAfterAnotherLayout) {
    QMenu* arrange = window().menu("MenuWindow|Arrange_Palettes");
    ASSERT_NE(arrange, nullptr);
    const auto pickIn = [&](const QString& text) {
        emit arrange->aboutToShow();
        for (QAction* action : arrange->actions())
            if (action->isVisible() && action->text() == text) {
                action->trigger();
                screen_check::Settle();
                return;
            }
        ADD_FAILURE() << "no entry " << text.toStdString();
    };
    const auto shown = [&] {
        std::vector<std::pair<std::string, Qt::DockWidgetArea>> docks;
        for (QDockWidget* dock : window().findChildren<QDockWidget*>())
            if (!dock->isHidden()) docks.emplace_back(dock->objectName().toStdString(), window().dockWidgetArea(dock));
        std::sort(docks.begin(), docks.end());
        return docks;
    };
    pickIn(QStringLiteral("Default"));
    QDockWidget* frames = window().palette("Frames");
    ASSERT_NE(frames, nullptr);
    EXPECT_FALSE(frames->isHidden());
    EXPECT_EQ(window().dockWidgetArea(frames), Qt::LeftDockWidgetArea);
    const auto byDefault = shown();
    for (const QString& other : {QStringLiteral("Canvas only"), QStringLiteral("Toolbox on the right")}) {
        pickIn(other);
        pickIn(QStringLiteral("Default"));
        EXPECT_EQ(shown(), byDefault) << "after " << other.toStdString();
    }
}

// A quick-switch submenu's marked layout picked while the palettes show
// another layout (Workstation Layout > Canvas only, then Tablet Layout >
// Toolbox on the right, marked from the start): the palettes are arranged
// by it at once, as by an unmarked one.
TEST_F(WorkspaceWindow, TheMarkedQuickSwitchLayoutPickedAgainArrangesThePalettes) {
    QMenu* tablet = window().menu("MenuWindow|QuickSwitch_Tablet");
    QMenu* workstation = window().menu("MenuWindow|QuickSwitch_Workstation");
    ASSERT_TRUE(tablet && workstation);
    // A click on the item: a checkable item is triggered.
    const auto clickIn = [&](QMenu& menu, const QString& text) {
        emit menu.aboutToShow();
        for (QAction* action : menu.actions())
            if (action->isVisible() && action->text() == text) {
                action->trigger();
                screen_check::Settle();
                return;
            }
        ADD_FAILURE() << "no entry " << text.toStdString();
    };
    QDockWidget* toolbox = window().palette("Toolbox");
    ASSERT_NE(toolbox, nullptr);
    ASSERT_EQ(Entries(*tablet)[1], (std::pair<QString, bool>{"Toolbox on the right", true}));
    clickIn(*workstation, QStringLiteral("Canvas only"));
    ASSERT_TRUE(toolbox->isHidden()) << "Canvas only shows no panel";
    clickIn(*tablet, QStringLiteral("Toolbox on the right"));
    EXPECT_FALSE(toolbox->isHidden()) << "Toolbox on the right arranged the palettes";
    EXPECT_EQ(window().dockWidgetArea(toolbox), Qt::RightDockWidgetArea);
    EXPECT_TRUE(Zantiq::Orvella::App::in_tablet_layout());
    EXPECT_EQ(Entries(*tablet)[1], (std::pair<QString, bool>{"Toolbox on the right", true}));
    Zantiq::Orvella::App::getWorkstationDataSource()->setValue({true, L"Workstation.xml"}, nullptr);
    relaunchAfter = true;
}

// Palette layouts from the Window menu: the arrangement is saved under the
// name typed in the dialog and listed after the stock layouts; choosing a
// layout arranges the palettes, the saved one exactly as they were; each
// quick-switch submenu marks its remembered layout, a pick there moves the
// mark and arranges the palettes by it at once, and Quick Switch goes
// between the two; saving over
// a name asks first; Delete Layout deletes the layout chosen in its dialog.
TEST_F(WorkspaceWindow, PaletteLayoutsAreSavedSwitchedQuickSwitchedAndDeleted) {
    namespace App = Zantiq::Orvella::App;
    using Shown = std::vector<std::pair<QString, bool>>;
    using Zantiq::Orvella::Framework::PaletteArrangement;
    QMenu* arrange = window().menu("MenuWindow|Arrange_Palettes");
    QMenu* tablet = window().menu("MenuWindow|QuickSwitch_Tablet");
    QMenu* workstation = window().menu("MenuWindow|QuickSwitch_Workstation");
    ASSERT_TRUE(arrange && tablet && workstation);
    const auto pickIn = [&](QMenu& menu, const QString& text) {
        emit menu.aboutToShow();
        for (QAction* action : menu.actions())
            if (action->isVisible() && action->text() == text) {
                action->trigger();
                screen_check::Settle();
                return;
            }
        ADD_FAILURE() << "no entry " << text.toStdString();
    };
    const auto run = [&](const char* key) {
        QAction* action = window().action(key);
        ASSERT_NE(action, nullptr) << key;
        window().refreshCommandStates();
        ASSERT_TRUE(action->isEnabled()) << key;
        action->trigger();
        screen_check::Settle();
    };
    const auto expectArrangement = [&](const PaletteArrangement& expected) {
        const PaletteArrangement now = window().currentArrangement();
        ASSERT_EQ(now.places.size(), expected.places.size());
        for (size_t i = 0; i < now.places.size(); ++i)
            EXPECT_EQ(App::palette_layout_text({{now.places[i]}, true}),
                      App::palette_layout_text({{expected.places[i]}, true}));
    };
    // Stock layouts in key order ("Canvas Only.xml", "Tablet.xml", "Workstation.xml").
    const Shown stock{{"Canvas only", false}, {"Toolbox on the right", false}, {"Default", false}};
    EXPECT_EQ(Entries(*arrange), stock);
    EXPECT_EQ(Entries(*tablet), (Shown{{"Canvas only", false}, {"Toolbox on the right", true}, {"Default", false}}));
    EXPECT_EQ(Entries(*workstation), (Shown{{"Canvas only", false}, {"Toolbox on the right", false}, {"Default", true}}));
    EXPECT_FALSE(enabled("MenuWindow|Delete_Layout"));

    // The user's arrangement: the mixer floats, the channels share the
    // layers' tab, the colours are hidden.
    QDockWidget* mixer = window().palette("Mixer");
    QDockWidget* layers = window().palette("Layers");
    QDockWidget* channels = window().palette("Channels");
    QDockWidget* colours = window().palette("Colors");
    ASSERT_TRUE(mixer && layers && channels && colours);
    ASSERT_TRUE(mixer->isHidden() && channels->isHidden() && !colours->isHidden());
    for (const char* item : {"Panel|Mixer", "Panel|Channels", "Panel|Color"}) run(item);
    mixer->setFloating(true);
    mixer->setGeometry(300, 240, 250, 300);
    window().tabifyDockWidget(layers, channels);
    screen_check::Settle();
    const PaletteArrangement mine = window().currentArrangement();

    WhenDialogShows([](QDialog& dialog) {
        QLineEdit* field = dialog.findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        field->setText(QStringLiteral("Mine"));
        emit field->editingFinished();
        dialog.accept();
    });
    run("MenuWindow|Save_Layout");
    const std::string file = App::PaletteLayouts().folder() + "Mine.xml";
    ASSERT_TRUE(std::filesystem::exists(file));
    Shown withMine = stock;
    withMine.emplace_back("Mine", false);
    EXPECT_EQ(Entries(*arrange), withMine);

    pickIn(*arrange, QStringLiteral("Default"));
    EXPECT_FALSE(mixer->isFloating());
    EXPECT_TRUE(mixer->isHidden());
    EXPECT_FALSE(colours->isHidden());
    pickIn(*arrange, QStringLiteral("Mine"));
    expectArrangement(mine);
    EXPECT_EQ(Entries(*arrange), withMine) << "no entry stays chosen";

    // The workstation submenu's pick moves its mark and arranges the
    // palettes by it, without waiting for Switch Layout.
    pickIn(*arrange, QStringLiteral("Default"));
    pickIn(*workstation, QStringLiteral("Mine"));
    EXPECT_EQ(Entries(*workstation).back(), (std::pair<QString, bool>{"Mine", true}));
    EXPECT_FALSE(Entries(*workstation)[2].second);
    expectArrangement(mine);
    EXPECT_FALSE(App::in_tablet_layout());
    // Quick Switch: first to the tablet layout, then to the workstation's.
    run("MenuWindow|QuickSwitch_Toggle");
    EXPECT_TRUE(App::in_tablet_layout());
    EXPECT_EQ(window().dockWidgetArea(window().palette("Toolbox")), Qt::RightDockWidgetArea);
    run("MenuWindow|QuickSwitch_Toggle");
    EXPECT_FALSE(App::in_tablet_layout());
    expectArrangement(mine);

    // Saving over "Mine" asks; No leaves the file as it was.
    const auto before = std::filesystem::last_write_time(file);
    const std::uintmax_t size = std::filesystem::file_size(file);
    pickIn(*arrange, QStringLiteral("Default"));
    QString question;
    WhenDialogsShow({[](QDialog& dialog) {
                         QLineEdit* field = dialog.findChild<QLineEdit*>();
                         ASSERT_NE(field, nullptr);
                         field->setText(QStringLiteral("Mine"));
                         emit field->editingFinished();
                         dialog.accept();
                     },
                     [&](QDialog& box) {
                         for (QLabel* label : box.findChildren<QLabel*>())
                             if (label->text().contains(QStringLiteral("Replace"))) question = label->text();
                         box.reject();
                     }});
    run("MenuWindow|Save_Layout");
    EXPECT_FALSE(question.isEmpty());
    EXPECT_EQ(std::filesystem::last_write_time(file), before);
    EXPECT_EQ(std::filesystem::file_size(file), size);

    // Delete Layout lists the user's layouts only and deletes the chosen one.
    QStringList offered;
    WhenDialogShows([&](QDialog& dialog) {
        QComboBox* list = dialog.findChild<QComboBox*>();
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i) offered << list->itemText(i);
        dialog.accept();
    });
    run("MenuWindow|Delete_Layout");
    EXPECT_EQ(offered, QStringList{QStringLiteral("Mine")});
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(Entries(*arrange), stock);
    EXPECT_FALSE(enabled("MenuWindow|Delete_Layout"));
    // The workstation's remembered layout is gone: switching there keeps
    // the tablet's arrangement.
    run("MenuWindow|QuickSwitch_Toggle");
    const PaletteArrangement byTablet = window().currentArrangement();
    run("MenuWindow|QuickSwitch_Toggle");
    EXPECT_FALSE(App::in_tablet_layout());
    expectArrangement(byTablet);
    App::getWorkstationDataSource()->setValue({true, L"Workstation.xml"}, nullptr);
}

// Custom palettes standing for the ones the user made.
class TwoPalettes : public Zantiq::Orvella::Workspace::ICustomPaletteSet {
public:
    std::vector<std::wstring> titles{L"Mine", L"Yours"};
    int menuRebuilds = 0;
    size_t count() override { return titles.size(); }
    std::wstring title(size_t i) override { return i < titles.size() ? titles[i] : std::wstring(); }
    bool setTitle(size_t i, const std::wstring& title) override {
        if (i >= titles.size()) return false;
        titles[i] = title;
        return true;
    }
    bool remove(size_t i) override {
        if (i >= titles.size()) return false;
        titles.erase(titles.begin() + long(i));
        return true;
    }
    void rebuildMenu() override { ++menuRebuilds; }
};

// Window > Custom Palette > Organizer: the palettes by name, the buttons that
// act on one palette enabled once one is chosen; Rename asks for the name,
// Delete asks first; after the dialog closes none of its events is left.
TEST_F(WorkspaceWindow, TheOrganizerRenamesAndDeletesTheChosenPalette) {
    using Zantiq::Orvella::Workspace::CustomPaletteSet;
    TwoPalettes palettes;
    Zantiq::Orvella::Workspace::ICustomPaletteSet* programPalettes = CustomPaletteSet::set(&palettes);
    const auto rows = [](QDialog& dialog) {
        std::vector<QString> shown;
        if (QListWidget* list = dialog.findChild<QListWidget*>())
            for (int i = 0; i < list->count(); ++i) shown.push_back(list->item(i)->text());
        return shown;
    };
    const auto button = [](QDialog& dialog, const char* text) {
        return window_test::ChildWithText<QPushButton>(&dialog, QString::fromLatin1(text));
    };
    const auto selected = [] {
        auto* source = dynamic_cast<Zantiq::Orvella::DataBinding::DataSource<int>*>(
            Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("cp-selected", false));
        return source ? source->getValue() : -2;
    };
    std::vector<QString> before, renamed, deleted;
    bool renameAtFirst = true, renameOnceChosen = false;
    QString asked;
    int selectedAfterDelete = -2;
    WhenDialogsShow({
        [&](QDialog& organizer) {
            before = rows(organizer);
            QPushButton* rename = button(organizer, "Rename...");
            QPushButton* remove = button(organizer, "Delete");
            QListWidget* list = organizer.findChild<QListWidget*>();
            if (!rename || !remove || !list) return organizer.reject();
            renameAtFirst = rename->isEnabled();
            list->setCurrentRow(1);
            renameOnceChosen = rename->isEnabled();
            rename->click();
            renamed = rows(organizer);
            list->setCurrentRow(0);
            // The question comes up inside the click: confirmed as it shows.
            auto* confirm = new QTimer(&organizer);
            QObject::connect(confirm, &QTimer::timeout, confirm, [confirm, &asked] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr) return;
                asked = box->text();
                confirm->stop();
                for (QAbstractButton* b : box->buttons())
                    if (box->buttonRole(b) == QMessageBox::AcceptRole) return b->click();
            });
            confirm->start(5);
            remove->click();
            deleted = rows(organizer);
            selectedAfterDelete = selected();
            organizer.reject();
        },
        [&](QDialog& name) {
            if (QLineEdit* field = name.findChild<QLineEdit*>()) {
                field->setText(QStringLiteral("Ours"));
                emit field->editingFinished();
            }
            name.accept();
        },
    });
    QAction* organizer = CustomPaletteItem(QStringLiteral("Organizer"));
    ASSERT_NE(organizer, nullptr);
    EXPECT_TRUE(organizer->isEnabled());
    organizer->trigger();
    // The program's palettes answer again (later tests use them).
    CustomPaletteSet::set(programPalettes);

    EXPECT_EQ(shownDialogs.size(), 2u);
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Delete the selected custom palette"))) << asked.toStdString();
    EXPECT_EQ(before, (std::vector<QString>{"Mine", "Yours"}));
    EXPECT_FALSE(renameAtFirst) << "nothing chosen yet";
    EXPECT_TRUE(renameOnceChosen);
    EXPECT_EQ(renamed, (std::vector<QString>{"Mine", "Ours"}));
    EXPECT_EQ(deleted, (std::vector<QString>{"Ours"}));
    EXPECT_EQ(selectedAfterDelete, 0) << "the choice stays where it was";
    EXPECT_EQ(palettes.titles, (std::vector<std::wstring>{L"Ours"}));
    EXPECT_EQ(palettes.menuRebuilds, 1) << "the rename tells the Window menu; the deletion does itself";
    // Whatever answers the names now is none of the dialog's.
    using Handler = Zantiq::Orvella::DataBinding::EventHandler<Zantiq::Orvella::App::CustomPaletteOranizerDialog>;
    for (const char* event : Zantiq::Orvella::App::kOrganizerEvents)
        EXPECT_EQ(dynamic_cast<Handler*>(Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->find(event)),
                  nullptr)
            << event;
    EXPECT_EQ(selected(), -2);
}

// Window > Custom Palette > Add Command: a command picked from the menu bar
// while the dialog is open does not run but becomes a button on a new
// palette; the organiser saves that palette as a package and imports it
// again after it was deleted, and the imported button runs the command.
TEST_F(WorkspaceWindow, AnAddedCommandTravelsInAPackageAndItsButtonRunsIt) {
    namespace fs = std::filesystem;
    namespace Resources = Zantiq::Orvella::Resources;
    namespace Workspace = Zantiq::Orvella::Workspace;
    using Workspace::CustomPalettes;
    CustomPalettes& model = CustomPalettes::instance();
    model.DeleteAllPalettes();
    Workspace::CustomPalUtilities::setTempPath(scratch.folder("palette-work") + "/");
    struct Answer : Resources::IFileDialogPanel {
        bool run(const Resources::FileDialogRequest& request, Resources::FileDialogAnswer& answer) override {
            types.push_back(request.types);
            answer.location = location;
            answer.fileName = L"Tools.box";
            return true;
        }
        std::wstring location;
        std::vector<std::vector<unsigned int>> types;
    } answer;
    answer.location = utf8_to_w(scratch.path() + "/");
    orvella_test::ScopedSlot<Resources::FileDialogPanel> panel(&answer);
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Attended);
    const auto item = [&](const QString& text) { return CustomPaletteItem(text); };
    QDialog* dialog = OpenAddCommand();
    ASSERT_NE(dialog, nullptr) << "Add Command, enabled, opens its dialog";
    EXPECT_TRUE(tearing_off_menu);

    // Picked from the menu bar: captured, not run (no organiser shows).
    window().refreshCommandStates();
    QAction* organizer = item(QStringLiteral("Organizer"));
    ASSERT_NE(organizer, nullptr);
    EXPECT_TRUE(organizer->isEnabled()) << "every item can be picked";
    organizer->trigger();
    screen_check::Settle();
    EXPECT_TRUE(shownDialogs.empty());
    bool shows = false;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("Organizer")) shows = true;
    EXPECT_TRUE(shows) << "the dialog shows the picked command";

    QPushButton* addButton = window_test::ChildWithText<QPushButton>(dialog, QStringLiteral("Add"));
    ASSERT_NE(addButton, nullptr);
    addButton->click();
    QDialogButtonBox* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(QDialogButtonBox::Ok)->click();
    screen_check::Settle();
    EXPECT_FALSE(tearing_off_menu);
    ASSERT_EQ(model.palettes().size(), 1u);
    const Workspace::CustomPalette& made = *model.palettes()[0];
    ASSERT_EQ(made.items.size(), 1u) << "OK with nothing pending adds nothing more";
    auto* command = dynamic_cast<Commands::CCmdMenuCmd*>(model.item(made.items[0])->command());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->getMenuCommand(), "MenuWindow|Organizer");
    const std::string xml = Workspace::PaletteXML(made);
    EXPECT_NE(xml.find("guid=\"MenuWindow|Organizer\""), std::string::npos) << xml;
    std::ostringstream before;
    CustomPalettes::WriteCustomPaletteData(made, before, false);

    // The organiser: Save Package, then Delete, then Import.
    const auto organise = [&](const char* buttonText) {
        WhenDialogsShow({[&, buttonText](QDialog& organiserDialog) {
                             QListWidget* list = organiserDialog.findChild<QListWidget*>();
                             if (list != nullptr && list->count() > 0) list->setCurrentRow(0);
                             if (QPushButton* b = window_test::ChildWithText<QPushButton>(
                                     &organiserDialog, QString::fromLatin1(buttonText)))
                                 b->click();
                             organiserDialog.reject();
                         }});
        QAction* open = item(QStringLiteral("Organizer"));
        ASSERT_NE(open, nullptr);
        open->trigger();
        screen_check::Settle();
    };
    organise("Save Package...");
    ASSERT_TRUE(fs::is_regular_file(scratch.path() + "/Tools.box"));
    ASSERT_EQ(answer.types.size(), 1u);
    EXPECT_EQ(answer.types[0], (std::vector<unsigned int>{FourCC("ZPAL")}));
    model.DeleteAllPalettes();
    organise("Import...");
    ASSERT_EQ(model.palettes().size(), 1u);
    std::ostringstream after;
    CustomPalettes::WriteCustomPaletteData(*model.palettes()[0], after, false);
    EXPECT_EQ(after.str(), before.str()) << "the same palette comes back";

    // Its button runs the command: the organiser shows.
    const size_t shownBefore = shownDialogs.size();
    WhenDialogsShow({[](QDialog& d) { d.reject(); }});
    model.executeCommand(model.palettes()[0]->items[0]);
    screen_check::Settle();
    ASSERT_EQ(shownDialogs.size(), shownBefore + 1);
    EXPECT_EQ(shownDialogs.back(), QStringLiteral("Custom Palette Organizer"));
    model.DeleteAllPalettes();
    Workspace::CustomPalUtilities::setTempPath(std::string());
}

// Add Command picks added one after another go onto the palette the first
// Add made, which the dialog then names as its target; a palette made for
// the new-palette entry chosen again opens beside the first, not over it.
TEST_F(WorkspaceWindow, AddedCommandsGoOntoThePaletteTheFirstMadeAndNewPalettesOpenApart) {
    using Workspace::CustomPalettes;
    CustomPalettes& model = CustomPalettes::instance();
    model.DeleteAllPalettes();
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Attended);
    QDialog* dialog = OpenAddCommand();
    ASSERT_NE(dialog, nullptr);
    QPushButton* add = window_test::ChildWithText<QPushButton>(dialog, QStringLiteral("Add"));
    QComboBox* target = dialog->findChild<QComboBox*>();
    ASSERT_TRUE(add && target);
    const auto pickAndAdd = [&](const char* key) {
        QAction* action = window().action(key);
        ASSERT_NE(action, nullptr) << key;
        action->trigger();
        screen_check::Settle();
        add->click();
        screen_check::Settle();
    };
    pickAndAdd("MenuEdit|Undo");
    pickAndAdd("MenuEdit|Redo");
    ASSERT_EQ(model.palettes().size(), 1u);
    EXPECT_EQ(model.palettes()[0]->items.size(), 2u) << "the second Add goes onto the first's palette";
    EXPECT_EQ(target->currentText().toStdWString(), model.palettes()[0]->title);

    target->setCurrentIndex(0);
    screen_check::Settle();
    pickAndAdd("MenuEdit|Undo");
    ASSERT_EQ(model.palettes().size(), 2u);
    const auto windowOf = [](short id) -> QWidget* {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("custom-palette-%1").arg(id)) return widget;
        return nullptr;
    };
    QWidget* first = windowOf(model.palettes()[0]->id);
    QWidget* second = windowOf(model.palettes()[1]->id);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->geometry().topLeft(), second->geometry().topLeft()) << "not stacked at one place";
    EXPECT_FALSE(first->geometry().contains(second->geometry()));
    QDialogButtonBox* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(QDialogButtonBox::Cancel)->click();
    screen_check::Settle();
    model.DeleteAllPalettes();
}

} // namespace

namespace {

// A custom palette button's context menu as the user opens it (a right
// click on the button): its entries answer for that button, the view modes
// and the icon size are checked as they stand, and Set Text View Mode,
// Bigger Icon Size, Rename Item (through its dialog) and Delete Item act on
// it and its row.
TEST_F(WorkspaceWindow, TheButtonContextMenuSwitchesModesRenamesAndDeletes) {
    using Workspace::CustomPalettes;
    CustomPalettes& model = CustomPalettes::instance();
    auto* palette = model.Create(Workspace::PaletteRect{400, 300, 220, 70}, 21, L"Context");
    ASSERT_NE(model.AddMenuCommand(palette, "MenuEdit|Undo", reinterpret_cast<const unsigned char*>("\x0dMenuEdit|Undo")),
              nullptr);
    ASSERT_NE(model.AddMenuCommand(palette, "MenuEdit|Redo", reinterpret_cast<const unsigned char*>("\x0dMenuEdit|Redo")),
              nullptr);
    const std::string first = palette->items[0], second = palette->items[1];
    auto* firstCommand = model.item(first)->command();
    auto* secondCommand = model.item(second)->command();
    firstCommand->setButtonMode(Workspace::kIconButton);
    firstCommand->setColSpan(1);
    secondCommand->setGridCol(1);
    Workspace::CustomPaletteScreen::get().palettesChanged();
    QCoreApplication::processEvents();

    // Opens the button's menu with a right click and picks the entry named
    // `key`; the entries' states are kept.
    std::map<QString, std::pair<bool, bool>> states; // enabled, checked
    const auto choose = [&](const std::string& id, const QString& key) {
        states.clear();
        auto* timer = new QTimer(&window());
        QObject::connect(timer, &QTimer::timeout, timer, [&, timer, key] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            timer->stop();
            timer->deleteLater();
            QAction* wanted = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator()) continue;
                states[action->objectName()] = {action->isEnabled(), action->isChecked()};
                if (action->objectName() == key) wanted = action;
            }
            if (wanted == nullptr) {
                menu->close();
                return;
            }
            menu->setActiveAction(wanted);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        timer->start(5);
        QWidget* button = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QString::fromStdString("custom-palette-item-" + id)) button = w;
        ASSERT_NE(button, nullptr) << id;
        emit button->customContextMenuRequested(QPoint(4, 4));
        QCoreApplication::processEvents();
    };

    choose(first, QStringLiteral("MenuCustomPal|SetTextViewMode"));
    EXPECT_EQ(states[QStringLiteral("MenuCustomPal|SetIconViewMode")], std::make_pair(true, true));
    EXPECT_EQ(states[QStringLiteral("MenuCustomPal|SetTextViewMode")], std::make_pair(true, false));
    EXPECT_EQ(states[QStringLiteral("MenuCustomPal|RegularIconSize")], std::make_pair(true, true));
    EXPECT_EQ(states[QStringLiteral("MenuCustomPal|BiggerIconSize")], std::make_pair(true, false));
    EXPECT_FALSE(states[QStringLiteral("MenuCustomPal|CaptureCustomIcon")].first) << "no selection to capture";
    EXPECT_EQ(firstCommand->getButtonMode(), Workspace::kTextButton);
    EXPECT_EQ(firstCommand->getColSpan(), 3);
    EXPECT_EQ(secondCommand->getGridCol(), 3) << "the next button made room";

    choose(first, QStringLiteral("MenuCustomPal|BiggerIconSize"));
    EXPECT_EQ(states[QStringLiteral("MenuCustomPal|SetTextViewMode")], std::make_pair(true, true));
    EXPECT_EQ(Workspace::CustomPalettesIconSize(), 48);
    choose(first, QStringLiteral("MenuCustomPal|RegularIconSize"));
    EXPECT_EQ(states[QStringLiteral("MenuCustomPal|BiggerIconSize")], std::make_pair(true, true));
    EXPECT_EQ(Workspace::CustomPalettesIconSize(), 32);

    WhenDialogsShow({[](QDialog& dialog) {
        if (QLineEdit* field = dialog.findChild<QLineEdit*>()) field->setText(QStringLiteral("Take Back"));
        dialog.accept();
    }});
    choose(first, QStringLiteral("MenuCustomPal|RenameItem"));
    EXPECT_EQ(firstCommand->getCaption(), "Take Back");

    choose(second, QStringLiteral("MenuCustomPal|DeleteItem"));
    EXPECT_EQ(model.item(second), nullptr);
    ASSERT_NE(model.paletteById(21), nullptr);
    EXPECT_EQ(model.paletteById(21)->items, std::vector<std::string>{first});
    model.DeleteCustomPalette(model.paletteById(21));
    QCoreApplication::processEvents();
}

} // namespace

namespace {

using Zantiq::Orvella::Workspace::CustomPalettes;

// The custom palette window of that id, or null.
QWidget* PaletteWindowOf(short id) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("custom-palette-%1").arg(id)) return widget;
    return nullptr;
}

class WorkspaceSwitchWindow : public WorkspaceWindow {
protected:
    // Picks the workspace in Window > Workspace, as the user does.
    void SwitchTo(const QString& name) {
        QMenu* menu = window().menu("MenuWorkspace|Workspace");
        ASSERT_NE(menu, nullptr);
        emit menu->aboutToShow();
        QAction* found = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == name) found = action;
        ASSERT_NE(found, nullptr) << name.toStdString();
        found->trigger();
        screen_check::Settle();
        ASSERT_EQ(std::string(CWorkspaceManager::GetInstance()->GetCurrentWSFolderName().GetUTF8()), name.toStdString());
    }
    void MakeWorkspace(const char* name) {
        TKvoStringUTF8 text;
        text.FromUTF8(name);
        ASSERT_TRUE(CWorkspaceManager::GetInstance()->CreateNewWorkspace(text, TKvoStringUTF8()));
    }
    std::filesystem::path FolderOf(const char* name) {
        return std::filesystem::path(CWorkspaceManager::GetInstance()->GetWorkspacesFolder().GetUTF8()) / name;
    }
    // A palette of one Undo button, its window moved where the user drags it.
    short PaletteAt(const wchar_t* title, QPoint at) {
        CustomPalettes& model = CustomPalettes::instance();
        Workspace::CustomPalette* palette = model.Create(Workspace::PaletteRect{}, -1, title);
        EXPECT_NE(model.AddMenuCommand(palette, "MenuEdit|Undo",
                                       reinterpret_cast<const unsigned char*>("\x0dMenuEdit|Undo")),
                  nullptr);
        screen_check::Settle();
        QWidget* shown = PaletteWindowOf(palette->id);
        EXPECT_NE(shown, nullptr);
        if (shown != nullptr) shown->move(at);
        screen_check::Settle();
        return palette->id;
    }
    // Where the palette titled so stands, and whether it shows; nothing
    // when there is no such palette.
    std::optional<std::pair<QPoint, bool>> PlaceOf(const wchar_t* title) {
        for (const auto& palette : CustomPalettes::instance().palettes())
            if (palette->title == title) {
                QWidget* shown = PaletteWindowOf(palette->id);
                if (shown == nullptr) return std::nullopt;
                return std::make_pair(shown->geometry().topLeft(), !shown->isHidden());
            }
        return std::nullopt;
    }
    void TearDown() override {
        // The next test finds the first workspace current, without palettes.
        TKvoStringUTF8 first;
        first.FromUTF8("Default");
        (void)CWorkspaceManager::GetInstance()->SelectWorkspaceByName(first, false);
        CustomPalettes::instance().DeleteAllPalettes();
        CustomPalettes::SaveCustomPalettes();
        screen_check::Settle();
        WorkspaceWindow::TearDown();
    }
};

// Each workspace keeps its custom palettes where the user left them: leaving
// one writes their places, entering it again puts them back, shown or
// hidden as they were; loading the palettes again (as the next start does)
// finds them there too.
TEST_F(WorkspaceSwitchWindow, CustomPalettesComeBackWhereTheyStoodInTheirWorkspace) {
    CustomPalettes& model = CustomPalettes::instance();
    model.DeleteAllPalettes();
    // Where the windows stand once moved (their frames taken off).
    PaletteAt(L"Inks", QPoint(431, 287));
    const short toolsId = PaletteAt(L"Tools", QPoint(517, 333));
    const QPoint inks = PlaceOf(L"Inks").value().first, tools = PlaceOf(L"Tools").value().first;
    for (size_t i = 0; i < model.palettes().size(); ++i)
        if (model.palettes()[i]->id == toolsId) model.togglePalette(i);
    screen_check::Settle();
    ASSERT_EQ(PlaceOf(L"Inks"), std::make_pair(inks, true));
    ASSERT_EQ(PlaceOf(L"Tools"), std::make_pair(tools, false));

    MakeWorkspace("Elsewhere");
    SwitchTo(QStringLiteral("Elsewhere"));
    EXPECT_TRUE(model.palettes().empty()) << "the other workspace has palettes of its own";
    PaletteAt(L"Other", QPoint(612, 205));
    const QPoint other = PlaceOf(L"Other").value().first;
    EXPECT_NE(other, inks);

    SwitchTo(QStringLiteral("Default"));
    EXPECT_EQ(PlaceOf(L"Inks"), std::make_pair(inks, true));
    EXPECT_EQ(PlaceOf(L"Tools"), std::make_pair(tools, false));
    EXPECT_EQ(PlaceOf(L"Other"), std::nullopt);

    SwitchTo(QStringLiteral("Elsewhere"));
    EXPECT_EQ(PlaceOf(L"Other"), std::make_pair(other, true));
    SwitchTo(QStringLiteral("Default"));

    // Written and read again as the quit and the next start do.
    CustomPalettes::SaveCustomPalettes();
    model.DeleteAllPalettes();
    screen_check::Settle();
    CustomPalettes::LoadCustomPalettes(std::wstring());
    screen_check::Settle();
    EXPECT_EQ(PlaceOf(L"Inks"), std::make_pair(inks, true));
    EXPECT_EQ(PlaceOf(L"Tools"), std::make_pair(tools, false));
}

// A workspace's own colour sets are read when it is chosen: the Colour Sets
// panel shows them at once, with the set the workspace was left with; a
// workspace without sets of its own starts with one new empty set, not with
// the sets of the workspace left.
TEST_F(WorkspaceSwitchWindow, AChosenWorkspacesColourSetsShowInThePanelAtOnce) {
    MakeWorkspace("Painter");
    const std::filesystem::path sets = FolderOf("Painter") / "Color Sets";
    std::filesystem::create_directories(sets);
    {
        std::ofstream file(sets / "Alpha.colors", std::ios::binary);
        file << "{Name-tag}:Alpha\n"
                "R:010, G:020, B:030 HV:0.00, SV:0.00, VV:0.00 Ink\n";
    }
    {
        std::ofstream file(sets / "Earth.colors", std::ios::binary);
        file << "{Name-tag}:Earth Tones\n"
                "R:200, G:160, B:100 HV:0.00, SV:0.00, VV:0.00 Ochre\n"
                "R:120, G:072, B:030 HV:0.00, SV:0.00, VV:0.00 Umber\n";
    }
    QDockWidget* dock = window().palette("ColorSets");
    ASSERT_NE(dock, nullptr);
    auto* grid = dock->findChild<UI::ColorSetGrid*>();
    ASSERT_NE(grid, nullptr);
    const auto setNames = [] {
        std::vector<std::wstring> names;
        for (const Color::ColorSet& set : Color::ColorSets::instance().sets) names.push_back(set.name);
        return names;
    };
    const std::vector<std::wstring> before = setNames();
    const std::vector<uint32_t> earth{0xC8A064u, 0x78481Eu};

    SwitchTo(QStringLiteral("Painter"));
    EXPECT_EQ(setNames(), (std::vector<std::wstring>{L"Alpha", L"Earth Tones"}));
    EXPECT_EQ(grid->colours(), std::vector<uint32_t>{0x0A141Eu}) << "the first set shows";
    // The user takes the other set, and leaves.
    EXPECT_EQ(PlayLines("earth.txt", "open_color_set \"Earth\"\n"), "");
    EXPECT_EQ(grid->colours(), earth);
    // A pen end's colours and a brush variant's own colours change the
    // current colours, not the sets: the set sorted stays sorted.
    sort_colors(1);
    const std::vector<uint32_t> sorted = grid->colours();
    ASSERT_NE(sorted, earth);
    Tools::PenEndServices::get().SetColours(0x112233u, 0x445566u);
    BrushLib::Host().setColors(0x223344u, 0x556677u);
    EXPECT_EQ(Color::CurrentColor::instance().foreRGB, 0x223344u);
    EXPECT_EQ(Color::ColorSets::instance().currentSet().name, L"Earth Tones");
    EXPECT_EQ(grid->colours(), sorted);
    sort_colors(0);

    SwitchTo(QStringLiteral("Default"));
    EXPECT_EQ(setNames(), before);
    EXPECT_NE(grid->colours(), earth);
    EXPECT_FALSE(std::filesystem::exists(FolderOf("Default") / "Color Sets" / "Earth.colors"));

    SwitchTo(QStringLiteral("Painter"));
    EXPECT_EQ(Color::ColorSets::instance().currentSet().name, L"Earth Tones") << "the set it was left with";
    EXPECT_EQ(grid->colours(), earth);
}

} // namespace
