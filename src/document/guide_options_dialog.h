// The options of one guide (position, colour, locked, a colour for all
// guides, deleting all guides): the dialog's data owner and the command that
// runs it for a guide of a document. The dialog itself is the user-interface
// framework's layout "Guide Options", bound to the data sources by name:
//   "Guid-Dlg-PosType"  wide string   label of the position field
//   "Guid-Dlg-PosUnit"  wide string   unit name
//   "Guide-Dlg-PosValue" float        position in the ruler unit
//   "Guide-Dlg-Color"   unsigned      colour 0x00RRGGBB
//   "Guide-Dlg-ForAll"  bool          give all guides this colour
//   "Guide-Dlg-Locked"  bool
//   "Guide-Dlg-InputEnabled" bool     fields enabled (not while deleting all)
//   "Guide-Dlg-DeleteAll" bool
//   "Guid-Dlg-PosFormat" formatter    the dialog itself, formatting the position
#pragma once

#include <memory>
#include <string>

#include "databinding/data_formatter.h"
#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"
#include "document/guides.h"
#include "picture/picture_forward.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Document {

// The modal dialogs and alerts of the documents, from the user-interface
// framework. Headless: no dialog can be made and alerts answer 2.
class IDocumentDialogs {
public:
    virtual ~IDocumentDialogs() = default;
    // Runs the dialog of the layout modally: its result (1 OK), or -1 when it
    // cannot be made.
    virtual int runModal(const std::string& /*layout*/) { return -1; }
    // A caution alert of a string-list entry; the button pressed.
    virtual int cautionAlert(int /*list*/, int /*index*/) { return 2; }
};
using DocumentDialogs = Registered<IDocumentDialogs>;

class GuideOptionDialog : public DataBinding::FloatDataFormatter {
public:
    // `target` is the document whose guides "delete all" removes.
    explicit GuideOptionDialog(Picture::canvas* target);
    ~GuideOptionDialog() override;
    GuideOptionDialog(const GuideOptionDialog&) = delete;
    GuideOptionDialog& operator=(const GuideOptionDialog&) = delete;

    // Fills the data sources, runs the dialog and, when the user confirmed
    // without asking to delete all guides, writes the answers back and
    // returns true. Confirming with "delete all" asks first; answered with 1,
    // every guide of the document goes. Anything else returns false and
    // leaves the outputs alone.
    bool execute(const std::wstring& positionLabel, const std::wstring& unitName, double maxValue, float decimals,
                 float step, double& value, unsigned int& color, bool& forAll, unsigned char& locked);
    void onDeleteAllChanged(const DataBinding::IDataSource*);

private:
    Picture::canvas* mTarget;
    DataBinding::DataSource<std::wstring> mPosType;
    DataBinding::DataSource<std::wstring> mPosUnit;
    DataBinding::DataSource<float> mPosValue;
    DataBinding::DataSource<unsigned int> mColor;
    DataBinding::DataSource<bool> mForAll;
    DataBinding::DataSource<bool> mLocked;
    DataBinding::DataSource<bool> mInputEnabled;
    DataBinding::DataSource<bool> mDeleteAll;
    DataBinding::DataSource<DataBinding::IDataFormatter*> mPosFormat;
    DataBinding::ReflectBinding<GuideOptionDialog> mDeleteAllBinding;
};

// Whether "give all guides this colour" was last confirmed on; kept until
// the program quits.
extern bool all_same_color;

// The dialog for a guide of the document: its position shown in the ruler
// unit, limited to the document's width (vertical guide) or height. On
// confirmation the guide takes the new position, colour and lock, every
// guide takes its colour when asked, and the document is marked changed.
bool do_guide_ops_dialog(Picture::canvas* c, one_guide_rec* g, bool vertical);

} // namespace Zantiq::Orvella::Document
