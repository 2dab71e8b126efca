// The copies of the selected main game that its program lists, and the one
// ask for them that may run on a thread of its own.
#ifndef SCREENS_GAMES_COPIES_H
#define SCREENS_GAMES_COPIES_H

#include "screens/view/screen_state.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sdlfe {

// One copy of the selected main game that its program reports.
struct CopyEntry {
    std::string path;
    std::string version;  // "unknown" when the program gave none
    bool in_use = false;  // the copy the game uses
    std::vector<std::string> missing;
};

// A copies ask on a detached thread, shared with it as LaterAsk is; `done`
// is written last.
struct CopiesAsk {
    std::atomic<bool> done{false};
    int game = 0;
    std::vector<CopyEntry> copies;
};

// The copies list (the copies screen shows four) and the ask that fills it
// for a press; the finder asks, this keeps. Main thread only, but for the
// ask's record, which its thread writes.
class Copies {
public:
    std::size_t size() const { return copies_.size(); }
    bool empty() const { return copies_.empty(); }
    const CopyEntry& operator[](std::size_t row) const { return copies_[row]; }
    void clear() { copies_.clear(); }
    // The list anew, as an ask gave it.
    void set(std::vector<CopyEntry> copies) { copies_ = std::move(copies); }

    // An ask is out: its answer has not been taken yet.
    bool asking() const { return copies_ask_ != nullptr; }
    // An ask is out and its thread has not finished.
    bool ask_unfinished() const { return copies_ask_ != nullptr && !copies_ask_->done.load(); }
    // Records a new ask of the game, made from that screen; its thread
    // writes the record it returns.
    std::shared_ptr<CopiesAsk> start_ask(int game, ScreenKind from)
    {
        copies_ask_ = std::make_shared<CopiesAsk>();
        copies_ask_->game = game;
        copies_asked_from_ = from;
        return copies_ask_;
    }
    // The ask once its thread finished, taken; null before.
    std::shared_ptr<CopiesAsk> take_finished_ask()
    {
        if (copies_ask_ == nullptr || !copies_ask_->done.load()) {
            return nullptr;
        }
        return std::exchange(copies_ask_, nullptr);
    }
    // The screen the ask was made from: its answer opens the copies screen
    // only while that one is still shown.
    ScreenKind asked_from() const { return copies_asked_from_; }

    struct TestSeam;

private:
    friend struct TestSeam;

    std::vector<CopyEntry> copies_;
    std::shared_ptr<CopiesAsk> copies_ask_;
    ScreenKind copies_asked_from_ = ScreenKind::main;
};

} // namespace sdlfe

#endif
