#ifndef TESTS_SUPPORT_CLOEXEC_ONLY_H
#define TESTS_SUPPORT_CLOEXEC_ONLY_H

#include <functional>
#include <optional>

namespace kv3test {

// Runs `body` in a child process (a fork of this one) in which the kernel
// refuses, with EACCES, every opening of a file that does not ask for
// close-on-exec (open and openat without O_CLOEXEC). So code that opens a
// file without the mark meets a failure it can be seen to handle: the file
// counts as missing, nothing is written. Gives what body returned (false
// when the child did not end by itself); nullopt when the child could not
// be made or this kernel takes no such filter.
std::optional<bool> in_cloexec_only_child(const std::function<bool()>& body);

} // namespace kv3test

#endif
