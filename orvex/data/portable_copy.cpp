/*
 * Copies a game's saves and settings once from the usual user folder into the portable folder.
 * copy_into_portable runs one PortablePass, which stops at once when the portable folder is
 * missing or the mark "portable-copied.txt" is there. When the portable folder already has saves,
 * or there is no usual folder, the pass writes the mark without copying. Otherwise it copies
 * saves, then settings, each entry expanded by matching_names. A failed copy removes all the pass
 * created and writes no mark, so the next start tries again; a written mark records the outcome
 * and stops later passes.
 */
#include "orvex/data/portable_copy.h"

#include "orvex/text/ascii_lower.h"
#include "orvex/files/copies/copy_folder.h"
#include "orvex/data/data_folder.h"
#include "orvex/text/join_texts.h"
#include "orvex/text/local_date.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/files/paths/relative_path.h"
#include "orvex/files/io/whole_file.h"

#include <algorithm>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

namespace {

bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_letter_or_digit(char c)
{
    return is_letter(c) || (c >= '0' && c <= '9');
}

// True when the text holds a drive-letter path ("D:/", "D:\") or a network
// path ("\\server"): a folder of the copy it came from.
bool names_other_copy(const std::string& text)
{
    if (text.size() < 3) {
        return false;
    }
    // Drive letters count only at the start or after a character that is not a letter or digit: in
    // "path=D:/g" the 'D' follows '=' and counts, while in "ID:/x" it follows 'I' and does not.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const bool drive = is_letter(text[i]) && text[i + 1] == ':' && (text[i + 2] == '/' || text[i + 2] == '\\') &&
                           (i == 0 || !is_letter_or_digit(text[i - 1]));
        // Two backslashes followed by a letter or digit, as in "\\\\srv".
        const bool network = text[i] == '\\' && text[i + 1] == '\\' && is_letter_or_digit(text[i + 2]);
        if (drive || network) {
            return true;
        }
    }
    return false;
}

// One pass of the copy, with what its steps share.
class PortablePass {
public:
    PortablePass(const std::string& usual_folder, const std::string& portable_folder)
        : usual_text(usual_folder), usual(usual_folder), portable(portable_folder),
          mark(portable / "portable-copied.txt")
    {
    }

    PortableCopyResult run(const PortableCopyPlan& plan)
    {
        // A status error counts as no folder.
        if (portable.empty() || !fs::is_directory(fs::status(portable, ec))) {
            result.message = "no portable folder";
            return result;
        }
        // Once the mark exists, nothing else is looked at.
        if (name_taken(mark)) {
            result.done_before = true;
            return result;
        }
        // If any save entry already matches in the portable folder, the mark is written and the
        // result stays empty: `copied` is false and there is no message.
        for (const std::string& entry : plan.saves) {
            if (!matching_names(portable, entry).empty()) {
                write_mark("nothing (this folder had saves of its own)");
                return result;
            }
        }
        // The mark is written here too, so a missing usual folder is not looked at again.
        if (usual_text.empty() || !fs::is_directory(fs::status(usual, ec))) {
            write_mark("nothing (no user folder)");
            return result;
        }
        // Saves are copied before settings; on the first failure give_up has already run, and the
        // pass returns without a mark.
        for (const std::string& entry : plan.saves) {
            for (const std::string& name : matching_names(usual, entry)) {
                if (!copy_one(name, false)) {
                    return result;
                }
            }
        }
        for (const std::string& entry : plan.settings) {
            for (const std::string& name : matching_names(usual, entry)) {
                if (!copy_one(name, true)) {
                    return result;
                }
            }
        }
        const std::string outcome =
            result.names.empty() ? "nothing (none of the game's saves or settings were there)" : join_texts(result.names, ", ");
        if (!write_mark(outcome)) {
            // A half-written mark would stop every later pass.
            fs::remove(mark, ec);
            give_up("the mark " + mark.string() + " could not be written");
            return result;
        }
        result.copied = !result.names.empty();
        return result;
    }

private:
    // Copies one name; false when the pass gave up.
    bool copy_one(const std::string& name, bool settings)
    {
        const fs::path source = usual / name;
        const fs::path target = portable / name;
        // Links are listed as left out and never followed.
        if (fs::is_symlink(fs::symlink_status(source, ec))) {
            result.left_out.push_back(name + " (a link)");
            return true;
        }
        // A name the portable folder already has is left out, never overwritten.
        if (name_taken(target)) {
            result.left_out.push_back(name + " (this folder has its own)");
            return true;
        }
        const fs::file_status status = fs::status(source, ec);
        if (fs::is_directory(status)) {
            // A settings entry must be a file; a folder is left out.
            if (settings) {
                result.left_out.push_back(name + " (a folder, not a settings file)");
                return true;
            }
            const CopyResult copy = copy_folder(source.string(), target.string(), {}, {});
            if (!copy.ok) {
                give_up(name + " could not be copied: " + copy.message);
                return false;
            }
            record(target, name);
            return true;
        }
        // Other kinds of entries are skipped without being listed.
        if (!fs::is_regular_file(status)) {
            return true;
        }
        if (settings) {
            std::string text;
            // An unreadable settings file is checked as if empty, so it is still copied.
            if (!read_whole_file(source.string(), &text)) {
                text.clear();
            }
            if (names_other_copy(text)) {
                result.left_out.push_back(name + " (it names a folder of the other copy)");
                return true;
            }
        }
        // With copy_options::none the copy fails when the target exists.
        fs::copy_file(source, target, fs::copy_options::none, ec);
        if (ec) {
            give_up(name + " could not be copied: " + ec.message());
            return false;
        }
        record(target, name);
        return true;
    }

    void record(const fs::path& target, const std::string& name)
    {
        created.push_back(target);
        result.names.push_back(name);
    }

    void give_up(const std::string& text)
    {
        // Errors are ignored; each created file or folder is removed with everything under it.
        for (const fs::path& path : created) {
            fs::remove_all(path, ec);
        }
        result.copied = false;
        result.names.clear();
        result.message = text;
    }

    bool write_mark(const std::string& outcome)
    {
        return write_small_text(mark.string(), "Copied in once from " +
                                                   (usual_text.empty() ? std::string("(no user folder)") : usual_text) +
                                                   " on " + local_date_text() + ": " + outcome +
                                                   ". Delete this file to have it looked at again.\n");
    }

    std::string usual_text;
    fs::path usual;
    fs::path portable;
    fs::path mark;
    // Shared scratch code, overwritten by each file-system call that takes it.
    std::error_code ec;
    PortableCopyResult result;
    std::vector<fs::path> created;
};

} // namespace

std::vector<std::string> matching_names(const fs::path& folder, const std::string& entry)
{
    // A "*.ext" entry matches regular files by extension, ignoring ASCII case, and the names come
    // back sorted: "*.SAV" wants ".sav" and matches "a.Sav". "*." alone is too short and goes to
    // the plain-name check below.
    if (entry.size() > 2 && entry.compare(0, 2, "*.") == 0) {
        const std::string wanted = ascii_lower(entry.substr(1));
        std::vector<std::string> names;
        std::error_code ec;
        for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::error_code kind_ec;
            if (it->is_regular_file(kind_ec) && ascii_lower(it->path().extension().string()) == wanted) {
                names.push_back(it->path().filename().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Any other entry must be one plain name with no separator; it comes back only when something
    // by that name exists.
    if (!is_plain_relative_path(entry) || entry.find_first_of("/\\") != std::string::npos) {
        return {};
    }
    if (!path_exists(folder / entry)) {
        return {};
    }
    return {entry};
}

PortableCopyResult copy_into_portable(const std::string& usual, const std::string& portable,
                                      const PortableCopyPlan& plan)
{
    // A fresh pass per call means the created list and the result start empty.
    PortablePass pass(usual, portable);
    return pass.run(plan);
}

} // namespace orvex
