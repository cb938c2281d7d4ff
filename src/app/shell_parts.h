// What the shell, its screens, commands and panels keep for as long as the
// process runs: each area's object (a setting that outlives documents, a
// screen's own state, the objects an area registers at start-up) is made the
// first time the area asks for it and kept here. The application-services
// object owns the program's one set of parts (TheShellParts()).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace Zantiq::Orvella::App {

class ShellParts {
public:
    ShellParts() = default;
    ShellParts(const ShellParts&) = delete;
    ShellParts& operator=(const ShellParts&) = delete;

    // The area's object of type Part: made on the first call, the same one
    // afterwards. An area names its own type, so no list of areas lives here.
    // A part's constructor may ask for other parts (the map's entries stay
    // where they are while others are added).
    template <class Part> Part& held() {
        const std::lock_guard<std::recursive_mutex> lock(mMutex);
        std::unique_ptr<Holder>& slot = mHeld[std::type_index(typeid(Part))];
        if (!slot) slot = std::make_unique<Holding<Part>>();
        return static_cast<Holding<Part>&>(*slot).part;
    }

private:
    struct Holder {
        virtual ~Holder() = default;
    };
    template <class Part> struct Holding final : Holder {
        Part part{};
    };
    std::recursive_mutex mMutex;
    std::map<std::type_index, std::unique_ptr<Holder>> mHeld;
};

// The program's parts, kept by the application-services object, which is
// never destroyed: what areas registered from here still answers while
// static objects are torn down at exit.
ShellParts& TheShellParts();

} // namespace Zantiq::Orvella::App
