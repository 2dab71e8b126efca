/*
 * Keeps a child's output within bounds. add fills head_ up to its limit, then appends to tail_.
 * tail_ may grow to twice its limit before its front is cut and counted in cut_. text joins the
 * head, a line about what was left out, and the last tail_limit_ bytes.
 */
#include "orvex/process/child_output.h"

#include <algorithm>

#include <SDL3/SDL_timer.h>

namespace orvex {

ChildOutput::ChildOutput(std::size_t head_bytes, std::size_t tail_bytes)
    : head_limit_(head_bytes), tail_limit_(tail_bytes)
{
}

void ChildOutput::add(const char* data, std::size_t size)
{
    // head_ never exceeds head_limit_, so the subtraction cannot wrap.
    const std::size_t to_head = std::min(size, head_limit_ - head_.size());
    head_.append(data, to_head);
    data += to_head;
    size -= to_head;
    if (size == 0) {
        return;
    }
    // A piece at least one tail long replaces the tail, and everything before its last tail_limit_
    // bytes counts as cut. For example, with limit 100, an old tail of 30 and a piece of 250, cut_
    // grows by 30 + 150.
    if (size >= tail_limit_) {
        cut_ += tail_.size() + (size - tail_limit_);
        tail_.assign(data + (size - tail_limit_), tail_limit_);
        return;
    }
    tail_.append(data, size);
    // Trimming only past twice the limit, back to exactly the limit, means erase runs about once
    // per tail_limit_ bytes added.
    if (tail_.size() > 2 * tail_limit_) {
        const std::size_t drop = tail_.size() - tail_limit_;
        tail_.erase(0, drop);
        cut_ += drop;
    }
}

void ChildOutput::drain(const std::function<std::size_t(char*, std::size_t)>& read, unsigned limit_ms)
{
    const Uint64 end = SDL_GetTicks() + limit_ms;
    char buffer[4096];
    for (std::size_t got = read(buffer, sizeof buffer); got > 0; got = read(buffer, sizeof buffer)) {
        add(buffer, got);
        // The time is checked only after a piece arrives. A read that gives 0 ends the loop at
        // once.
        if (SDL_GetTicks() >= end) {
            return;
        }
    }
}

std::uint64_t ChildOutput::left_out() const
{
    // Bytes of tail_ before its last tail_limit_ are never shown, so they count as left out while
    // still held.
    return cut_ + (tail_.size() > tail_limit_ ? tail_.size() - tail_limit_ : 0);
}

std::string ChildOutput::text() const
{
    const std::size_t tail_start = tail_.size() > tail_limit_ ? tail_.size() - tail_limit_ : 0;
    std::string whole = head_;
    if (const std::uint64_t dropped = left_out(); dropped > 0) {
        whole += "\n[" + std::to_string(dropped) + " bytes of output left out]\n";
    }
    whole.append(tail_, tail_start, std::string::npos);
    return whole;
}

} // namespace orvex
