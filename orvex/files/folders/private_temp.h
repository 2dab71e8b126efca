// The launcher's and the kit's work folders under the shared temporary
// folder. A fixed name there could be made first by another user, as a
// folder they can write in or as a link to somewhere else; so every work
// folder lives under one base that belongs to this user alone.
#ifndef ORVEX_FILES_FOLDERS_PRIVATE_TEMP_H
#define ORVEX_FILES_FOLDERS_PRIVATE_TEMP_H

#include <string>

namespace orvex {

// "<temp folder>/kv3launcher-<user id>": a real folder (not a link) owned
// by this user, with no rights for anyone else (a base of ours with wider
// rights is narrowed to 0700). With `make`, a missing base is made, mode
// 0700. "" when there is none or it is refused; `error` (when not null)
// then says why in the player's words, naming the folder ("the folder
// /tmp/kv3launcher-1000, where this program keeps its downloads, belongs to
// another user"), and stays empty for a base that is simply not there yet.
std::string private_temp_base(bool make, std::string* error);

// `name` inside the private base (the folder itself is not made); "" when
// private_temp_base gives none.
std::string private_temp_folder(const std::string& name, bool make, std::string* error);

// Makes `folder` (mode 0700) when it is missing, normally inside the
// private base.
// False with `error` (when not null) set when it cannot be made or a link
// or a file stands in its place: a link is never followed into.
bool make_private_folder(const std::string& folder, std::string* error);

// A new folder (mode 0700) inside the private base, made when missing,
// named `prefix` and six random characters ("orvex-live-kv3-" gives
// "orvex-live-kv3-a81GzQ"): no earlier folder or link of any name is ever
// reused, so each caller has one of its own and removes it after. "" with
// `error` (when not null) set when there is no base, `prefix` holds "/" or a
// control byte, or the folder cannot be made.
std::string make_fresh_private_folder(const std::string& prefix, std::string* error);

// The same inside `folder`, which must exist: a new folder (mode 0700)
// named `prefix` and six random characters, never one that was there.
std::string make_fresh_folder_in(const std::string& folder, const std::string& prefix, std::string* error);

}  // namespace orvex

#endif
