#include "app/ux_bridge.h"

#include "app/missing_services.h"
#include "app/shell_parts.h"
#include "color/shell_colors.h"
#include "commands/command_table.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "platform/services/app_services.h"

namespace Zantiq::Orvella::App {
namespace {

using namespace Framework;

// The framework of a program without a screen: no menus or dialogs, never
// busy, questions answered "no" (nobody is there to say yes), messages to the
// shell's reporter. The one deferred call runs at once, since there is no
// event loop it could wait for.
class HeadlessExperience final : public IUserExperience,
                                 IItemFactory,
                                 IAnimation,
                                 ISystemAccess,
                                 ILayouts,
                                 IItemCatalogue,
                                 IMessageBox {
public:
    IItemFactory& itemFactory() override { return *this; }
    IAnimation& animation() override { return *this; }
    ISystemAccess& systemAccess() override { return *this; }
    ILayouts& layouts() override { return *this; }
    IItemCatalogue& itemCatalogue() override { return *this; }
    IMessageBox& messageBox() override { return *this; }

    void notify(const std::string&) override {}
    void prepare() override {}
    void pluginEnd(const std::string&) override {}
    IDialog* openDialog(const std::wstring&, int) override { return nullptr; }
    void menuBar(const std::string&) override {}
    bool runItem(const std::string&) override { return false; }

    void hold(bool) override {}

    void quitStep() override {}
    void call(void (*function)()) override {
        if (function) function();
    }

    bool busy() override { return false; }
    void finish() override {}
    void switchTo(int) override {}
    std::map<int, std::wstring> list() override { return {}; }

    int shortcut(const std::string&) override { return 0; }
    MenuOfItem menuOf(const std::string&) override { return {}; }
    const Description* description(const std::string&) override { return nullptr; }
    void end() override {}

    int ask(const std::wstring& text, int) override {
        Registered<IShellReporter>::get().report("question left unanswered (no: headless): " +
                                                 w_to_utf8(text));
        return 0;
    }
    void keyed(const std::string& key, int) override {
        Registered<IShellReporter>::get().report("message " + key);
    }
    void show(const TKvoStringUTF8& text) override {
        Registered<IShellReporter>::get().report(text.GetUTF8() ? text.GetUTF8() : "");
    }
};

// The colour sets open their dialogs in the loaded framework (none while no
// framework is loaded).
class FrameworkColorDialogs final : public Color::IColorDialogs {
public:
    IDialog* openDialog(const std::wstring& layout) override {
        if (UXBridge::sInstance == nullptr) return nullptr;
        return Gantry<IItemFactory>()->openDialog(layout, 0);
    }
};

} // namespace

Framework::IUserExperience* UXBridge::sInstance = nullptr;

IUserExperience* IUserExperienceEntry::Create(ICombinedServices*) {
    return new HeadlessExperience;
}

void IUserExperienceEntry::End(IUserExperience* made) {
    delete made;
}

bool UXBridge::LoadGantry() {
    // Kept by the shell's parts, so that it still answers while statics are
    // torn down; a test's own stays.
    if (!Color::ColorDialogs::isRegistered())
        Color::ColorDialogs::set(&TheShellParts().held<FrameworkColorDialogs>());
    sInstance = UserExperienceEntry::get().Create(_AppServices());
    // The command table's aliases are the new framework's catalogue's.
    Commands::note_command_lookup_changed();
    if (sInstance == nullptr)
        Registered<IShellReporter>::get().report(
            "the user-interface framework could not be created");
    return sInstance != nullptr;
}

bool UXBridge::OnScreen() {
    return sInstance != nullptr && UserExperienceEntry::get().Installed();
}

void UXBridge::ShutdownGantry() {
    IUserExperience* instance = sInstance;
    sInstance = nullptr;
    Commands::note_command_lookup_changed();
    UserExperienceEntry::get().End(instance);
}

namespace {
template <class Facet> Facet* facetOf(IUserExperience& ux);
template <> IItemFactory* facetOf(IUserExperience& ux) { return &ux.itemFactory(); }
template <> IAnimation* facetOf(IUserExperience& ux) { return &ux.animation(); }
template <> ISystemAccess* facetOf(IUserExperience& ux) { return &ux.systemAccess(); }
template <> ILayouts* facetOf(IUserExperience& ux) { return &ux.layouts(); }
template <> IItemCatalogue* facetOf(IUserExperience& ux) { return &ux.itemCatalogue(); }
template <> IMessageBox* facetOf(IUserExperience& ux) { return &ux.messageBox(); }
} // namespace

template <class Facet>
Facet* Gantry<Facet>::operator->() const {
    return facetOf<Facet>(*UXBridge::sInstance);
}

template class Gantry<IItemFactory>;
template class Gantry<IAnimation>;
template class Gantry<ISystemAccess>;
template class Gantry<ILayouts>;
template class Gantry<IItemCatalogue>;
template class Gantry<IMessageBox>;

} // namespace Zantiq::Orvella::App
