// The "path_body" script line, read, written, listed and played through the
// shared item body form; its bytes are checked by the path-selection reader.
#include "masks/path_body_script.h"

#include <cstdint>
#include <string>

#include "masks/frisket_ops.h"
#include "masks/frisket_pack.h"
#include "masks/selection_library_scripts.h"
#include "script/builtin_vocabulary.h"
#include "script/item_body_tokens.h"

namespace ScriptContent = Zantiq::Orvella::Script::ScriptContent;

namespace Zantiq::Orvella::Masks {

namespace {

constexpr short kTokenPathBody = kFrisketBodyScriptLine.token;
constexpr short kLibraryLabel = 225;
constexpr short kItemLabel = 375;

// Whether the bytes are path selections the reader accepts; nothing is kept.
bool readable_paths(const std::string& bytes) {
    Utility::queue q;
    initqueue(&q);
    const bool ok = bytes.size() % 4 == 0 &&
                    unpack_frisket_queue(&q, reinterpret_cast<const uint8_t*>(bytes.data()),
                                         bytes.size(), false, nullptr);
    free_frisket_queue(&q);
    return ok;
}

// Scripts carry the default library under its portable name.
std::wstring same_name(const std::wstring& library) {
    return portable_selection_library_name(library);
}

// Playing only checks the bytes again; nothing changes.
const ScriptContent::ItemBodyKind kPathBody{"path_body", kTokenPathBody, 0, &same_name, nullptr,
                                            kLibraryLabel, kItemLabel, &readable_paths, true};

} // namespace

bool proc_frisket_body(short request, session_channel* channel, token_header* header, char** text,
                       bool) {
    return ScriptContent::ItemBodyProc(kPathBody, request, channel, header, text);
}

void attach_path_body_script(bool attach) {
    attach_script_handler("proc_frisket_body", attach ? proc_frisket_body : nullptr);
}

} // namespace Zantiq::Orvella::Masks
