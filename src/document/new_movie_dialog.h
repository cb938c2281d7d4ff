// The New Movie dialog: the New document dialog's data and three values of a
// movie's own, the number of frames, the onion-skin layers and how its
// frames are stored. The dialog is the layout "New Movie Dialog", bound by
// name to the New document sources and to these (all kept):
//   "new-movie-number-of-frames"       float        1 at first
//   "new-movie-onion-skin-layers"      wide string  "2" at first
//   "new-movie-encoding-type-dropdown" int16        3 at first: 0 grey,
//                                      1 colour cube, 2 16-bit, 3 32-bit
#pragma once

#include "databinding/data_source.h"
#include "document/new_document_dialog.h"

#include <string>

namespace Zantiq::Orvella::Document {

// The frames and frames shown at once a new movie may have.
constexpr int kMostMovieFrames = 32767;
constexpr int kLeastOnionSkinLayers = 2, kMostOnionSkinLayers = 5;

class NewMovieDialogData : public NewDocumentDialogData {
public:
    NewMovieDialogData();
    float frames() const { return mFrames.getValue(); }
    // The onion-skin text read as a 16-bit number: blank gives 2, a text that
    // does not start with a number 0, beyond 16 bits the nearest limit.
    short getOnionSkinLayers() const;
    // The storage code of the chosen drop-down entry (4 grey, 3 cube, 2
    // 16-bit, any other 1).
    short getStorageType() const;

private:
    DataBinding::DataSource<float> mFrames;
    DataBinding::DataSource<std::wstring> mOnionSkin;
    DataBinding::DataSource<int16_t> mEncoding;
};

short onion_skin_layers_of(const std::wstring& text);
short storage_type_of(int dropdown);

// The answers of the New Movie dialog: the New document's and the movie's.
struct NewMovieAnswers {
    NewDocumentAnswers document;
    short frames = 1;
    short onionSkinLayers = 2;
    short storage = 1;
};
// Runs the dialog. False when it cannot be made or is cancelled (answers
// untouched), or when a value is out of range: then `problem` says which
// (sides 1 to the largest document side, 1 to 32767 frames, 2 to 5 onion
// skin layers).
bool new_movie_dialog(NewMovieAnswers& answers, std::string& problem);
// The range check of the answers; "" when they hold.
std::string new_movie_problem(const NewMovieAnswers& answers, float frames);

} // namespace Zantiq::Orvella::Document
