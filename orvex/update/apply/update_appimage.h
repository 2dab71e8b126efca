// Unpacking a downloaded update that is an AppImage, by running the
// AppImage's own extractor, into a fresh folder.
#ifndef ORVEX_UPDATE_APPLY_UPDATE_APPIMAGE_H
#define ORVEX_UPDATE_APPLY_UPDATE_APPIMAGE_H

#include <string>

namespace orvex {

// True when the file begins with an ELF header whose free identification
// bytes 8 to 10 hold "AI" and 2: an AppImage of type 2. A type 1 AppImage,
// a plain ELF program, a file shorter than 11 bytes or one that cannot be
// opened give false.
bool is_appimage(const std::string& path);

// Runs "<appimage> --appimage-extract" in the work folder "<target>.appimage"
// (made anew) and moves the "squashfs-root" it leaves there to `target`,
// which must not exist: "<target> is in the way" otherwise. The extractor
// sees /dev/null as its standard input, output and error, no other
// descriptor of ours, and an environment of PATH, HOME and TMPDIR only. It
// is given `limit_seconds` (polled ten times a second; below 1 it is killed
// at once). The tree must hold `program` (relative to the copy's folder) as
// a file this process may run. On false `error` holds one lower-case clause
// and neither the work folder nor `target` is left behind.
bool unpack_appimage(const std::string& appimage, const std::string& target, const std::string& program,
                     int limit_seconds, std::string& error);

} // namespace orvex

#endif
