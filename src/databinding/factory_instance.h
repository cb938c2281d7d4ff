// The one instance of a data-binding factory, made on first use and
// destroyed by finalize() (a later instance() makes a fresh one), and the
// walk that destroys the sources a factory owns.
#pragma once

#include <set>

namespace Zantiq::Orvella::DataBinding {

class IDataSource;

template <class Factory> class FactoryInstance {
public:
    static Factory* instance() {
        if (!spInstance) spInstance = new Factory;
        return spInstance;
    }

    // The singleton is detached before it is destroyed, so what its
    // destructor reaches finds none. Nothing without a singleton.
    static void finalize() {
        Factory* self = spInstance;
        if (!self) return;
        spInstance = nullptr;
        delete self;
    }

private:
    static inline Factory* spInstance = nullptr;
};

// Destroys every source of the set; each one erases its own entry while it
// is destroyed, so the walk steps on before destroying the current one.
inline void DeleteSelfErasingSources(std::set<IDataSource*>& sources) {
    for (auto at = sources.begin(); at != sources.end();) {
        IDataSource* source = *at;
        ++at;
        delete source;
    }
    sources.clear();
}

} // namespace Zantiq::Orvella::DataBinding
