// Maze through the effects framework: the maze drawn row by row over the
// effect rectangle, its solution painted red, and its run from the program.
#include "effects/esoterica/maze_effect.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "picture/document_windows_neighbour.h"
#include "picture/obey_frisket.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "platform/core/main_thread.h"
#include "platform/core/registered.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "resources/string_lists.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Effects {

namespace {

// Alerts of list 1.
constexpr short kMazeNoMemoryAlert = 11;
constexpr short kMazeTooSmallAlert = 577;
// This alert and the next concern only the solution: they are shown once the maze is drawn and do
// not make the run fail.
constexpr short kMazePathTooLongAlert = 580;
constexpr short kMazeNoSolutionAlert = 581;

// Progress titles, in string list 400.
constexpr short kMazeProgressTitles = 400;
constexpr short kMazeDrawingTitle = 9;
constexpr short kMazeBuildingTitle = 10;

constexpr int kMazeBusyCursor = 4;
constexpr int kMazeNormalCursor = -1;
constexpr uint32_t kMazeSolutionRed = 0xFF0000u;

// The busy cursor and a progress report of string list 400 while it lives;
// the maze's reports do not take a stop.
class MazeProgress {
public:
    explicit MazeProgress(short title) {
        Registered<Picture::IDocumentWindows>::get().set_cursor(kMazeBusyCursor);
        std::wstring text;
        (void)GetIndexString(text, kMazeProgressTitles, title);
        wk_start(text);
    }
    ~MazeProgress() { wk_done(); }
    MazeProgress(const MazeProgress&) = delete;
    MazeProgress& operator=(const MazeProgress&) = delete;
    // Static, so that its plain address can serve as the maze's onProgress callback as well as be
    // called from the drawing loop.
    static void report(float fraction) { (void)wk_fraction(fraction, false); }
};

// Paints the t by t square of maze position (row, column) red in the
// target's own pixels, each keeping its mask byte.
bool PaintMazePathSquare(RIP::IPictureDatabase* db, const Rect& rect, int t, int row, int column,
                         std::vector<uint32_t>& run) {
    // Positions become pixels by the thickness: with rect.top 10 and t 4, row 2 starts at y 18 and
    // covers 18 to 21.
    const int top = rect.top + row * t, left = rect.left + column * t;
    // The caller passes the same buffer for each square, so it is allocated once and then reused.
    run.resize(size_t(t));
    for (int y = top; y < top + t && y < rect.bottom; ++y) {
        if (y < rect.top) continue;
        if (!tile_store::get_row(db, y, left, t, run.data())) return false;
        // The red has a zero top byte, so the mask kept from the pixel survives the OR: 0x80123456
        // becomes 0x80FF0000.
        for (uint32_t& p : run) p = (p & 0xFF000000u) | kMazeSolutionRed;
        if (!tile_store::put_row(db, y, left, t, run.data())) return false;
    }
    return true;
}

} // namespace

bool MazeEffect::execute(IEffectArguments* args, Rect* rect, bool plainArea, bool, bool) {
    auto* a = MazeArguments::of(args);
    // Settings are checked before anything is drawn, so thickness can be used as a divisor and a
    // step from here on. A mask target is refused.
    if (rect == nullptr || !acceptsArguments(a) || a->isMask) return false;
    RIP::IPictureDatabase* db = a->targetDatabase();
    if (db == nullptr) return false;
    const MazeSettings& s = a->maze;
    const int t = s.thickness;
    // The pixels' top byte is their mask: the colours' own is not drawn.
    const uint32_t wallColour = s.mazeColour & 0xFFFFFFu, corridorColour = s.backgroundColour & 0xFFFFFFu;
    Imaging::MazeSpec spec;
    spec.postColumns = Imaging::Maze::posts_along(rect->right - rect->left, t);
    spec.postRows = Imaging::Maze::posts_along(rect->bottom - rect->top, t);
    spec.seed = s.seed;
    spec.patterned = s.patterned != 0;
    spec.pattern = s.patternNumber;
    spec.solve = s.showSolution != 0;
    // At least two posts each way are needed for a maze; a smaller rectangle is reported before
    // any building starts.
    if (spec.postRows < 2 || spec.postColumns < 2) {
        stop_alert(kMazeTooSmallAlert);
        return false;
    }
    Imaging::MazeBuild built = Imaging::MazeBuild::no_memory;
    {
        // The block ends the building report before the drawing one starts, as each MazeProgress
        // closes its own in its destructor.
        const MazeProgress progress(kMazeBuildingTitle);
        mMaze.onProgress = &MazeProgress::report;
        built = mMaze.build(spec);
    }
    if (built != Imaging::MazeBuild::built) {
        stop_alert(kMazeNoMemoryAlert);
        return false;
    }
    // The width comes from the built maze, not from the rectangle: 9 columns at thickness 4 give
    // 36 pixels, and any remainder of the rectangle to the right is left as it was.
    const int width = t * mMaze.columns();
    std::vector<uint32_t> row(static_cast<size_t>(width)), prior(static_cast<size_t>(width));
    {
        const MazeProgress progress(kMazeDrawingTitle);
        for (int j = 0; j < mMaze.rows(); ++j) {
            // One row of maze positions is widened to pixels once, then written to t scan lines
            // below; row must therefore stay unchanged until the next j.
            for (int x = 0; x < mMaze.columns(); ++x) {
                const uint32_t c = mMaze.wall(j, x) ? wallColour : corridorColour;
                std::fill_n(row.begin() + ptrdiff_t(x) * t, t, c);
            }
            // The last band may reach past the rectangle, so its scan lines stop at rect->bottom.
            for (int y = rect->top + j * t; y < rect->top + (j + 1) * t && y < rect->bottom; ++y) {
                bool written = false;
                if (plainArea) {
                    // A plain area is written straight to the tiles, so the old pixels are read
                    // first to keep their mask bytes.
                    if (!tile_store::get_row(db, y, rect->left, width, prior.data())) return false;
                    for (int i = 0; i < width; ++i) prior[size_t(i)] = (prior[size_t(i)] & 0xFF000000u) | row[size_t(i)];
                    written = tile_store::put_row(db, y, rect->left, width, prior.data());
                } else {
                    // The frisket path gets a fresh copy for each scan line, so whatever it does
                    // to the buffer, row is intact for the next one.
                    prior = row;
                    written = pic_put_obey_frisket(a->targetPicture, short(y), rect->left, short(width),
                                                   prior.data(), nullptr);
                }
                if (!written) return false;
            }
            // With 10 rows this runs from 0 to 0.9; the end of the block closes the report.
            MazeProgress::report(float(j) / float(mMaze.rows()));
        }
    }
    // Painted last, over the finished maze, because the squares recolour pixels already in the
    // target. After either alert, the positions the maze does hold are still painted.
    if (spec.solve) {
        if (mMaze.solution() == Imaging::MazeSolution::too_long) stop_alert(kMazePathTooLongAlert);
        if (mMaze.solution() == Imaging::MazeSolution::dead_end) stop_alert(kMazeNoSolutionAlert);
        std::vector<uint32_t> run;
        for (const auto& [r, c] : mMaze.solution_positions())
            if (!PaintMazePathSquare(db, *rect, t, r, c, run)) return false;
    }
    // Both progress objects set the busy cursor and neither puts it back, so it is restored here,
    // after the solution.
    Registered<Picture::IDocumentWindows>::get().set_cursor(kMazeNormalCursor);
    return true;
}

bool run_maze(const MazeSettings& settings) {
    ORVELLA_ASSERT_MAIN_THREAD();
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    // The arguments live on this stack frame and the manager is given their address, so
    // deleteEffect must come before the return.
    MazeArguments args;
    args.maze = settings;
    EffectsManager* manager = EffectsManager::getInstance();
    bool applied = false;
    if (manager->createEffect(kMazeName, &args, false, kMazeToken)) {
        applied = manager->executeEffect(&args);
        // Recorded only once the maze has been applied; a failure to record does not change the
        // result.
        if (applied) (void)manager->recordEffect(&args);
    }
    manager->deleteEffect();
    return applied;
}

// The entry point named as the handler in the Maze declaration; the declaration's shared code does
// the work and its answer is returned unchanged.
bool proc_maze(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return EffectDeclaration<MazeArguments>::Handle(request, channel, header, text, alternate);
}

} // namespace Zantiq::Orvella::Effects
