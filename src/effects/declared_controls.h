// An effect dialog's sliders and check boxes made from its declaration: one
// data source per control, named, with its default and kept from one session
// to the next, each feeding its field of the dialog's record. A slider's
// float (or what its row makes of it, such as a 16.16 radius) goes into its
// field as the field holds it (cut to a whole number's bits); a check box
// gives 1 or 0. The sources, their listeners, the check of
// kept values, the binding, the reset and the letting go are written here once.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "databinding/resettable_data_source.h"
#include "databinding/typed_data_source.h"
#include "effects/effect_declaration.h"

namespace Zantiq::Orvella::Effects {

template <class Record> class DeclaredControls {
public:
    DeclaredControls(const Script::TokenDescriptor<Record>& line, const std::vector<DeclaredControl>& controls)
        : mLine(line) {
        for (const DeclaredControl& c : controls) {
            auto control = std::make_unique<Control>();
            control->row = c;
            control->field = fieldOf(c.field);
            control->owner = this;
            if (c.kind == DeclaredControlKind::kSlider)
                control->slider = std::make_unique<DataBinding::ResettableDataSource<float>>(c.source, c.initial, true);
            else
                control->checkBox =
                    std::make_unique<DataBinding::ResettableDataSource<bool>>(c.source, c.initial != 0.0f, true);
            mControls.push_back(std::move(control));
        }
    }
    DeclaredControls(const DeclaredControls&) = delete;
    DeclaredControls& operator=(const DeclaredControls&) = delete;

    // A kept slider value out of its control's range goes back to its
    // default, or is held to the range.
    void hold() {
        for (auto& c : mControls) {
            if (!c->slider) continue;
            const SliderRange& r = c->row.kept;
            const float v = c->slider->getValue();
            if (!r.checked || (v >= r.least && v <= r.most)) continue;
            if (r.holds())
                c->slider->setValue(r.held(v), nullptr);
            else
                c->slider->reset();
        }
    }
    // Each control's value into its field.
    void take(Record& record) const {
        for (const auto& c : mControls) {
            const bool held = c->slider && c->row.kept.holds();
            put(*c, record, held ? c->fieldValue(c->row.kept.held(c->slider->getValue())) : c->value());
        }
    }
    // From now on a control's change goes into its field of `record`, then
    // `changed` runs (the dialog's preview); the values are taken now.
    void bind(Record& record, std::function<void()> changed) {
        mRecord = &record;
        mChanged = std::move(changed);
        for (auto& c : mControls) c->source().registerForChangeNotifications(c.get(), false);
        take(record);
    }
    // Every control back to its default, in the dialog's order; each one that
    // changes notifies.
    void reset() {
        for (auto& c : mControls) c->resettable().reset();
    }
    void disconnect() {
        for (auto& c : mControls) c->source().unregisterForChangeNotifications(c.get());
    }
    // The sources leave the registry, storing their values.
    void finalize() {
        for (auto& c : mControls) {
            if (c->slider) c->slider->finalize();
            if (c->checkBox) c->checkBox->finalize();
        }
    }

    // The source of control `k` (a slider's, a check box's).
    DataBinding::ResettableDataSource<float>& slider(std::size_t k) { return *mControls[k]->slider; }
    DataBinding::ResettableDataSource<bool>& checkBox(std::size_t k) { return *mControls[k]->checkBox; }
    const DataBinding::ResettableDataSource<float>& slider(std::size_t k) const { return *mControls[k]->slider; }

private:
    struct Control final : DataBinding::IDataListener {
        DeclaredControl row{};
        int field = -1;
        DeclaredControls* owner = nullptr;
        std::unique_ptr<DataBinding::ResettableDataSource<float>> slider;
        std::unique_ptr<DataBinding::ResettableDataSource<bool>> checkBox;

        DataBinding::IDataSource& source() {
            if (slider) return *slider;
            return *checkBox;
        }
        DataBinding::IDataSourceResettable& resettable() {
            if (slider) return *slider;
            return *checkBox;
        }
        double value() const {
            if (slider) return fieldValue(slider->getValue());
            return checkBox->getValue() ? 1.0 : 0.0;
        }
        // A slider's value `v` as its field takes it.
        double fieldValue(float v) const { return row.toField != nullptr ? row.toField(v) : double(v); }
        void onSourceChanged(const DataBinding::IDataSource*) override { owner->changed(*this); }
    };

    int fieldOf(const char* keyword) const {
        for (std::size_t k = 0; k < mLine.fields.size(); ++k)
            if (std::string(mLine.fields[k].name) == keyword) return int(k);
        return -1;
    }
    void put(const Control& c, Record& record, double value) const {
        if (c.field >= 0) declaration_detail::set_value(mLine.fields[std::size_t(c.field)].in(record), value);
    }
    void changed(const Control& c) {
        if (mRecord == nullptr || mShowingHeld) return;
        double value = c.value();
        if (c.slider && c.row.kept.holds()) {
            const float shown = c.slider->getValue(), used = c.row.kept.held(shown);
            value = c.fieldValue(used);
            if (!(used == shown)) {
                // The slider shows the value used; that is no move of its own.
                mShowingHeld = true;
                c.slider->setValue(used, nullptr);
                mShowingHeld = false;
            }
        }
        put(c, *mRecord, value);
        if (mChanged) mChanged();
    }

    const Script::TokenDescriptor<Record>& mLine;
    std::vector<std::unique_ptr<Control>> mControls;
    Record* mRecord = nullptr;
    std::function<void()> mChanged;
    bool mShowingHeld = false;
};

} // namespace Zantiq::Orvella::Effects
