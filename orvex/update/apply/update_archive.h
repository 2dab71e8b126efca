// Unpacking a downloaded update that is an archive into a fresh folder, so
// that only a complete copy is ever put in the place of the running one.
#ifndef ORVEX_UPDATE_APPLY_UPDATE_ARCHIVE_H
#define ORVEX_UPDATE_APPLY_UPDATE_ARCHIVE_H

#include <string>

namespace orvex {

// Unpacks every format ArchiveReader reads into `target`, which must not
// exist (not even as a dangling link): "<target> is in the way" otherwise,
// and nothing is touched. Links, devices and pipes are skipped; a name that
// is absolute, holds "..", ':' or a control byte refuses the whole archive
// ("the download holds an unsafe path: <name>"), while "", "/" and "./" are
// passed over. Files get the execute bits (0111) when the archive gives
// them any, or when their own name has no '.' or holds ".so" ("game",
// "libgame.so.1"). An archive wrapped in one top folder is unpacked without
// it. On false `error` holds one lower-case clause, and neither `target`
// nor "<target>.lift" is left behind.
bool unpack_update_archive(const std::string& archive, const std::string& target, std::string& error);

} // namespace orvex

#endif
