// The keys of the composite methods and composite depth methods with their
// text forms, and the lists of them the palettes bind to by name: the
// current layer's composite method ("layer-merge-modes") and depth method
// ("layer-depth-merge-modes"), which follow the current layer and change it
// with undo and a recorded parameter when the user picks an entry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "databinding/list_data_source.h"
#include "databinding/typed_data_source.h"
#include "picture/picture_forward.h"
#include "platform/prefvalues/qzv_pref_policy.h"
#include "rip/combine_methods.h"
#include "script/script_line_row.h"

// The script lines of this file's handlers: keywords, token types and
// parameter numbers are held by recorded sessions, so a row never changes.
inline constexpr ScriptLineRow kCompositingMethodScriptLine{"proc_compositing_method", 22, "compositing_method", -1, nullptr, -1, -1, 0x0000, 0, 74, false, nullptr};
inline constexpr ScriptLineRow kDepthCompositingMethodScriptLine{"proc_depth_compositing_method", 22, "depth_compositing_method", -1, nullptr, -1, -1, 0x0000, 0, 128, false, nullptr};

namespace Umbral {
// The composite depth method of a layer (0 to 3).
enum DepthCombine : uint8_t {};
} // namespace Umbral

namespace QzvPref::Detail {

// Text forms "alg_opacity" ... "alg_gelcover"; a key without one is written
// "alg_opacity"; a text that matches none (exactly) reads as 0.
template <>
class ConversionPolicy<Umbral::MergeModes::LayerCombine> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

// Text forms "dalg_ignore", "dalg_add", "dalg_subtract", "dalg_replace".
template <>
class ConversionPolicy<Umbral::DepthCombine> : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override;
    ObjectHolder FromString(const std::wstring& text) const override;
    IConversionPolicy* Clone() const override;
};

} // namespace QzvPref::Detail

namespace Zantiq::Orvella::LayerOps {

std::wstring merge_mode_text(int key);
int merge_mode_key(const std::wstring& text);
std::wstring depth_mode_text(int key);
int depth_mode_key(const std::wstring& text);

// A listener that calls a member function of its owner on every change.
template <class Owner>
class MemberWatch : public DataBinding::IDataListener {
public:
    MemberWatch(Owner& owner, void (Owner::*changed)()) : mOwner(owner), mChanged(changed) {}
    void onSourceChanged(const DataBinding::IDataSource*) override { (mOwner.*mChanged)(); }

private:
    Owner& mOwner;
    void (Owner::*mChanged)();
};

// Attaches the script lines of the current layer's composite and depth
// methods.
void attach_merge_mode_handlers();

// The two layer lists and their listeners; made at start-up, alive while the
// program runs.
class MergeModeLists {
public:
    MergeModeLists();
    ~MergeModeLists();
    MergeModeLists(const MergeModeLists&) = delete;
    MergeModeLists& operator=(const MergeModeLists&) = delete;

    DataBinding::ListDataSource<Umbral::MergeModes::LayerCombine>& methods() { return mMethods; }
    DataBinding::ListDataSource<Umbral::DepthCombine>& depths() { return mDepths; }

    // Selects the current layer's methods in both lists (nothing selected
    // without a current layer); changes no layer.
    void follow(Picture::canvas* c);

private:
    void methodChosen();
    void depthChosen();
    void layersChanged();

    DataBinding::ListDataSource<Umbral::MergeModes::LayerCombine> mMethods;
    DataBinding::ListDataSource<Umbral::DepthCombine> mDepths;
    MemberWatch<MergeModeLists> mMethodWatch{*this, &MergeModeLists::methodChosen};
    MemberWatch<MergeModeLists> mDepthWatch{*this, &MergeModeLists::depthChosen};
    MemberWatch<MergeModeLists> mLayersWatch{*this, &MergeModeLists::layersChanged};
    bool mFollowing = false;
};

} // namespace Zantiq::Orvella::LayerOps
