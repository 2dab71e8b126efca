// Finding the one app bundle a folder holds, such as the folder a disk
// image of a game's new version opens as.
#ifndef ORVEX_UPDATE_APPLY_FOLDER_APPS_H
#define ORVEX_UPDATE_APPLY_FOLDER_APPS_H

#include <string>
#include <vector>

namespace orvex::sdl {

// What list_apps found directly in a folder.
struct FolderApps {
    std::vector<std::string> apps;     // paths of the folders (not links) named "*.app"
    std::vector<std::string> folders;  // paths of the other folders (not links)
    // The name of the first link that leads to a folder, but for a link
    // named "Applications" (the one a disk image offers to drag onto).
    std::string folder_link;
};

// Lists the folder's entries, passing over names that begin with '.'. False
// with *note set when the folder cannot be read ("<folder> can't be read:
// <reason>") or holds a link named "*.app" ("<link> is a link, not an app").
bool list_apps(const std::string& folder, FolderApps* found, std::string* note);

// The path of the one app in the folder, or in its only sub-folder when it
// holds no app itself; empty with *note saying why otherwise: "it holds 2
// apps", "it holds no app", "<link> is a link, not a folder", "it holds no
// app and 3 folders", "<sub-folder> holds 0 apps", or list_apps' note.
std::string describe_folder_apps(const std::string& folder, std::string* note);

}  // namespace orvex::sdl

#endif
