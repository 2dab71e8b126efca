#ifndef TESTS_SUPPORT_OPEN_DESCRIPTORS_H
#define TESTS_SUPPORT_OPEN_DESCRIPTORS_H

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>

namespace kv3test {

// The numbers of this process's open descriptors, smallest first, without
// the one that lists them. Header-only, for the test programs too.
inline std::vector<int> open_descriptors()
{
    std::vector<int> numbers;
    DIR* listing = opendir("/proc/self/fd");
    if (listing == nullptr) {
        return numbers;
    }
    while (const dirent* entry = readdir(listing)) {
        if (entry->d_name[0] != '.' && std::atoi(entry->d_name) != dirfd(listing)) {
            numbers.push_back(std::atoi(entry->d_name));
        }
    }
    closedir(listing);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The same as text, one number a line.
inline std::string open_descriptors_text()
{
    std::string text;
    for (int number : open_descriptors()) {
        text += std::to_string(number) + "\n";
    }
    return text;
}

} // namespace kv3test

#endif
