// Tests of reflect bindings and their holders (owner calls, registration and
// release in either order), of the attribute-type descriptors and of the
// defaults of the library item interface.
#include "binding_fixture.h"

#include "databinding/attribute_types.h"
#include "databinding/item_interfaces.h"
#include "databinding/reflect_binding.h"

#include <memory>
#include <string>
#include <vector>

namespace Zantiq::Orvella::DataBinding {
namespace {

// A typed source that shows how many listeners it holds and logs every
// listener that leaves it.
class WatchedSource : public TypedDataSource<int> {
public:
    explicit WatchedSource(int value = 0) : TypedDataSource<int>(value) {}
    using TypedDataSource<int>::operator=;
    void unregisterForChangeNotifications(IDataListener* listener) override {
        left.push_back(listener);
        TypedDataSource<int>::unregisterForChangeNotifications(listener);
    }
    std::size_t listeners() const { return mChangeListeners.size(); }
    std::vector<IDataListener*> held() const { return mChangeListeners; }
    std::vector<IDataListener*> left;
};

// An owner that records each call of its procedures.
struct Owner {
    void onWidth(const IDataSource* source) {
        log.push_back("width");
        sources.push_back(source);
        if (onCall) onCall();
    }
    void onHeight(const IDataSource* source) {
        log.push_back("height");
        sources.push_back(source);
    }
    std::vector<std::string> log;
    std::vector<const IDataSource*> sources;
    std::function<void()> onCall;
};

TEST(ReflectBinding, BindStoresOwnerAndProcedureEvenWithoutASource) {
    Owner owner;
    ReflectBinding<Owner> binding;
    EXPECT_FALSE(binding.bind(nullptr, &owner, &Owner::onWidth, true));
    EXPECT_EQ(binding.owner(), &owner);
    EXPECT_EQ(binding.notifyProc(), &Owner::onWidth);
    EXPECT_EQ(binding.getDataSource(), nullptr);
    EXPECT_TRUE(owner.log.empty()); // notifyNow needs a source
}

TEST(ReflectBinding, NotifyNowCallsTheOwnerDuringBindOtherwiseOnTheNextChange) {
    WatchedSource source(1);
    const IDataSource* identity = &source;
    Owner now, later;
    ReflectBinding<Owner> first, second;
    EXPECT_TRUE(first.bind(&source, &now, &Owner::onWidth, true));
    EXPECT_TRUE(second.bind(&source, &later, &Owner::onHeight, false));
    EXPECT_EQ(now.log, std::vector<std::string>{"width"});
    EXPECT_TRUE(later.log.empty());
    EXPECT_EQ(first.getDataSource(), identity);

    source = 2;
    EXPECT_EQ(now.log, (std::vector<std::string>{"width", "width"}));
    EXPECT_EQ(later.log, std::vector<std::string>{"height"});
    EXPECT_EQ(later.sources, std::vector<const IDataSource*>{identity});

    // A change the binding itself originated skips it.
    source.setValue(3, &second);
    EXPECT_EQ(later.log.size(), 1u);
}

TEST(ReflectBinding, WithoutOwnerOrProcedureNotificationsAreIgnored) {
    WatchedSource source;
    Owner owner;
    ReflectBinding<Owner> unbound;                           // neither
    ReflectBinding<Owner> noProcedure(&owner, nullptr);      // owner only
    ReflectBinding<Owner> noOwner(nullptr, &Owner::onWidth); // procedure only
    for (IDataListener* listener : std::vector<IDataListener*>{&unbound, &noProcedure, &noOwner})
        source.registerForChangeNotifications(listener, true);
    source = 5;
    EXPECT_TRUE(owner.log.empty());
}

TEST(ReflectBinding, DestroyingABoundBindingLeavesItsSourceANeverBoundOneTouchesNone) {
    WatchedSource source;
    Owner owner;
    auto bound = std::make_unique<ReflectBinding<Owner>>();
    bound->bind(&source, &owner, &Owner::onWidth, false);
    IDataListener* const boundAddress = bound.get();
    { ReflectBinding<Owner> neverBound(&owner, &Owner::onHeight); }
    EXPECT_TRUE(source.left.empty());
    bound.reset();
    EXPECT_EQ(source.left, std::vector<IDataListener*>{boundAddress});
    EXPECT_EQ(source.listeners(), 0u);
    source = 9; // nobody to call (ASan: no dead binding reached)
    EXPECT_TRUE(owner.log.empty());
}

TEST(ReflectBinding, SourceAndBindingMayGoInEitherOrder) {
    Owner owner;
    ReflectBinding<Owner> outlives;
    {
        WatchedSource source;
        outlives.bind(&source, &owner, &Owner::onWidth, false);
    }
    EXPECT_EQ(outlives.getDataSource(), nullptr);
    // Its destruction at the end of the test touches the dead source not.
}

TEST(ReflectBinding, AnOwnerMayDestroyAnotherBindingDuringANotification) {
    WatchedSource source;
    Owner first, second;
    ReflectBinding<Owner> a;
    auto b = std::make_unique<ReflectBinding<Owner>>();
    a.bind(&source, &first, &Owner::onWidth, false);
    b->bind(&source, &second, &Owner::onHeight, false);
    first.onCall = [&] { b.reset(); };
    source = 1;
    EXPECT_EQ(first.log.size(), 1u);
    EXPECT_TRUE(second.log.empty()); // gone before its turn
    source = 2;
    EXPECT_EQ(first.log.size(), 2u);
}

// A palette that reflects two sources through bindings it owns.
struct Palette : VirtualReflectManyBindings, Owner {};

TEST(VirtualReflectManyBindings, BindingsHearInCreationOrderAndLeaveLastFirst) {
    WatchedSource width(10), height(20);
    auto palette = std::make_unique<Palette>();
    EXPECT_TRUE(palette->bind<Owner>(&width, palette.get(), &Owner::onWidth, true));
    EXPECT_TRUE(palette->bind<Owner>(&height, palette.get(), &Owner::onHeight, false));
    EXPECT_TRUE(palette->bind<Owner>(&width, palette.get(), &Owner::onHeight, false));
    EXPECT_EQ(palette->bindingCount(), 3u);
    EXPECT_EQ(palette->log, std::vector<std::string>{"width"});

    palette->log.clear();
    width = 11;
    height = 21;
    EXPECT_EQ(palette->log, (std::vector<std::string>{"width", "height", "height"}));
    const IDataSource* heightIdentity = &height;
    EXPECT_EQ(palette->sources.back(), heightIdentity);

    palette.reset();
    // Width heard of the third binding leaving before the first.
    ASSERT_EQ(width.left.size(), 2u);
    ASSERT_EQ(height.left.size(), 1u);
    EXPECT_EQ(width.listeners(), 0u);
    EXPECT_EQ(height.listeners(), 0u);
    width = 12; // no dead binding is reached (ASan)
}

TEST(VirtualReflectManyBindings, ReleaseOrderIsLastMadeFirst) {
    WatchedSource source;
    std::vector<IDataListener*> made;
    {
        Palette palette;
        for (int i = 0; i < 3; ++i)
            palette.bind<Owner>(&source, &palette, &Owner::onWidth, false);
        made = source.held(); // registration order is creation order
    }
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(source.left, (std::vector<IDataListener*>{made[2], made[1], made[0]}));
    EXPECT_EQ(source.listeners(), 0u);
}

TEST(VirtualReflectManyBindings, NullSourceKeepsNothing) {
    Palette palette;
    EXPECT_FALSE(palette.bind<Owner>(nullptr, &palette, &Owner::onWidth, true));
    EXPECT_EQ(palette.bindingCount(), 0u);
    EXPECT_TRUE(palette.log.empty());
}

TEST(VirtualReflectManyBindings, SourcesDestroyedBeforeTheHolder) {
    auto palette = std::make_unique<Palette>();
    {
        WatchedSource shortLived;
        palette->bind<Owner>(&shortLived, palette.get(), &Owner::onWidth, false);
    }
    palette.reset(); // its binding is detached already: nothing is touched
}

// A holder that outlives one of the owners bound through it: unbinding that
// owner lets its bindings leave the sources and keeps the other owner's.
TEST(VirtualReflectManyBindings, UnbindLetsOneOwnersBindingsGo) {
    WatchedSource width(1), height(2);
    VirtualReflectManyBindings holder;
    Owner kept;
    auto going = std::make_unique<Owner>();
    EXPECT_TRUE(holder.bind<Owner>(&width, going.get(), &Owner::onWidth, false));
    EXPECT_TRUE(holder.bind<Owner>(&width, &kept, &Owner::onWidth, false));
    EXPECT_TRUE(holder.bind<Owner>(&height, going.get(), &Owner::onHeight, false));
    EXPECT_EQ(holder.unbind(going.get()), 2u);
    EXPECT_EQ(holder.bindingCount(), 1u);
    EXPECT_EQ(width.listeners(), 1u);
    EXPECT_EQ(height.listeners(), 0u);
    going.reset();
    width = 5; // only the kept owner hears; nothing reaches the one gone (ASan)
    height = 6;
    EXPECT_EQ(kept.log, std::vector<std::string>{"width"});
    EXPECT_EQ(holder.unbind(&kept), 1u);
    EXPECT_EQ(holder.unbind(&kept), 0u);
    EXPECT_EQ(width.listeners(), 0u);
}

struct FixedPalette : VirtualReflectFixedSource, Owner {
    explicit FixedPalette(IDataSource* source) : VirtualReflectFixedSource(source) {}
};

TEST(VirtualReflectFixedSource, BindsToItsSourceOrKeepsNothing) {
    WatchedSource source(3);
    FixedPalette palette(&source);
    EXPECT_TRUE(palette.bind<Owner>(&palette, &Owner::onWidth, true));
    EXPECT_TRUE(palette.bind<Owner>(&palette, &Owner::onHeight, false));
    EXPECT_EQ(palette.log, std::vector<std::string>{"width"});
    source = 4;
    EXPECT_EQ(palette.log, (std::vector<std::string>{"width", "width", "height"}));

    FixedPalette without(nullptr);
    EXPECT_FALSE(without.bind<Owner>(&without, &Owner::onWidth, true));
    EXPECT_EQ(without.bindingCount(), 0u);
    EXPECT_TRUE(without.log.empty());
}

TEST(AttributeType, TypeNames) {
    const struct {
        std::unique_ptr<IAttributeType> type;
        const char* name;
    } cases[] = {
        {std::make_unique<AttributeType<float>>(), "xs:float"},
        {std::make_unique<AttributeType<bool>>(), "xs:boolean"},
        {std::make_unique<BaseAttributeType<float>>(), "xs:string"},
        {std::make_unique<BaseAttributeType<int>>(), "xs:string"},
        {std::make_unique<BaseAttributeType<std::wstring>>(), "xs:string"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.type->getTypeName(), c.name);
        EXPECT_TRUE(c.type->isBaseType()) << c.name;
        EXPECT_EQ(c.type->getCustomType(), nullptr) << c.name;
    }
}

TEST(LibraryItem, DefaultsOfTheInterface) {
    struct Plain : ILibraryItem {
        std::wstring GetKey() const override { return L"k"; }
        std::wstring GetUniqueId() const override { return L"u"; }
        std::wstring GetDisplayName() const override { return L"d"; }
        bool IsVisible() const override { return true; }
        std::string GetType() const override { return "NOZZLE"; }
        void Select() override {}
        const unsigned char* GetIcon(unsigned long&) const override { return nullptr; }
    } item;
    ILibraryItem& face = item;
    EXPECT_FALSE(face.IsNew());
    face.OnDoubleClick();
    EXPECT_FALSE(face.OnCommandClick());
}

} // namespace
} // namespace Zantiq::Orvella::DataBinding
