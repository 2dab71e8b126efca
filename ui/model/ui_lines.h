// A list of lines that the copies of a screen model share: the UI copies the
// model it is handed on every frame and compares it with the last one, and
// a game's notes may run to hundreds of lines. Copying shares the list, and
// two models holding the same list compare equal without a look at its
// lines. A copy that is changed gets a list of its own first.
#ifndef UI_MODEL_UI_LINES_H
#define UI_MODEL_UI_LINES_H

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sdlfe {

// One line of text with a style word.
struct UiLine {
    std::string text;
    std::string kind;
    // Leading bytes that survive when the line is shortened.
    int keep = 0;

    bool operator==(const UiLine&) const = default;
};

class UiLines {
public:
    using value_type = UiLine;
    using const_iterator = std::vector<UiLine>::const_iterator;
    using iterator = const_iterator;

    UiLines() = default;
    UiLines(std::initializer_list<UiLine> lines) : UiLines(std::vector<UiLine>(lines)) {}
    explicit UiLines(std::vector<UiLine> lines)
        : lines_(std::make_shared<std::vector<UiLine>>(std::move(lines)))
    {
    }

    std::size_t size() const { return lines_ ? lines_->size() : 0; }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return all().begin(); }
    const_iterator end() const { return all().end(); }
    const UiLine& operator[](std::size_t i) const { return all()[i]; }
    UiLine& operator[](std::size_t i) { return own()[i]; }
    void push_back(UiLine line) { own().push_back(std::move(line)); }

    friend bool operator==(const UiLines& a, const UiLines& b) { return a.lines_ == b.lines_ || a.all() == b.all(); }
    friend bool operator==(const UiLines& a, const std::vector<UiLine>& b) { return a.all() == b; }

private:
    const std::vector<UiLine>& all() const
    {
        static const std::vector<UiLine> none;
        return lines_ ? *lines_ : none;
    }
    std::vector<UiLine>& own()
    {
        if (!lines_) {
            lines_ = std::make_shared<std::vector<UiLine>>();
        } else if (lines_.use_count() > 1) {
            lines_ = std::make_shared<std::vector<UiLine>>(*lines_);
        }
        return *lines_;
    }

    std::shared_ptr<std::vector<UiLine>> lines_;
};

} // namespace sdlfe

#endif
