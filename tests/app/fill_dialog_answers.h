// Effects > Fill in the started program answered by the test: its semi-modal
// dialog opened from the menu, a fill source chosen in its list and OK or
// Cancel pressed, as a user does in the window.
#pragma once

#include <memory>
#include <string>

#include "app/shell.h"
#include "databinding/data_source_registry.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "databinding/list_data_source.h"
#include "effects/semi_modal_dialog.h"
#include "semi_modal_answers.h"

#include <gtest/gtest.h>

namespace app_test {

class FillDialogAnswers {
public:
    FillDialogAnswers() : mBefore(Zantiq::Orvella::Effects::SemiModalHost::set(&host)) {}
    ~FillDialogAnswers() {
        if (Zantiq::Orvella::Effects::SemiModalDialog* open = Zantiq::Orvella::Effects::SemiModalDialog::current()) open->onCancel();
        if (mArea != nullptr) {
            if (Zantiq::Orvella::Document::EditArea::GetCurrent() == mArea.get())
                Zantiq::Orvella::Document::EditArea::SetCurrent(nullptr);
            mArea.reset();
        }
        Zantiq::Orvella::Effects::SemiModalHost::set(mBefore);
    }
    // The semi-modal dialog sits beside an edit area of the current
    // document: one is made when there is none.
    void ShowDocument() {
        Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
        if (Zantiq::Orvella::Document::EditArea::GetCurrent() != nullptr || c == nullptr) return;
        mArea = std::make_unique<Zantiq::Orvella::Document::EditArea>(Zantiq::Orvella::Platform::Rect{0, 0, 200, 200},
                                                                      *c, nullptr);
        Zantiq::Orvella::Document::EditArea::SetCurrent(mArea.get());
    }
    FillDialogAnswers(const FillDialogAnswers&) = delete;
    FillDialogAnswers& operator=(const FillDialogAnswers&) = delete;

    // The dialog's list of fill sources while it is open; null otherwise.
    static Zantiq::Orvella::DataBinding::ListDataSource<short>* FillWith() {
        return dynamic_cast<Zantiq::Orvella::DataBinding::ListDataSource<short>*>(
            Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(std::string("Fill Dialog Fill With"),
                                                                                false));
    }
    // Opens the dialog from the menu (the shell's answer), chooses entry
    // `source` (-1: the entry it opened on) and presses OK or Cancel.
    std::string Fill(Zantiq::Orvella::App::Shell& shell, int source = -1, bool ok = true) {
        ShowDocument();
        const std::string answer = shell.handle({"command", "MenuEffects|Fill"});
        if (Zantiq::Orvella::Effects::SemiModalDialog::current() == nullptr || host.last == nullptr) {
            ADD_FAILURE() << "the Fill dialog stays open beside the document";
            return answer;
        }
        if (source >= 0) {
            auto* list = FillWith();
            if (list == nullptr || !list->setSelectedIndex((unsigned long)source))
                ADD_FAILURE() << "the list of fill sources has entry " << source;
        }
        PressAnswer(ok ? host.last->ok : host.last->cancel);
        EXPECT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr) << "OK and Cancel close the dialog";
        return answer;
    }

    SemiModalAnswers host;

private:
    Zantiq::Orvella::Effects::ISemiModalHost* mBefore;
    std::unique_ptr<Zantiq::Orvella::Document::EditArea> mArea;
};

} // namespace app_test
