/*
 * Writes the post-update report in place as key=value lines and reads it back once. The reader
 * fills a cleared report from the lines it accepts, then unlinks the file whatever its content.
 */
#include "orvex/update/notes/update_report.h"

#include "orvex/originals/shared_original.h"
#include "orvex/text/control_bytes.h"
#include "orvex/text/text_lines.h"
#include "orvex/update/private/note_file.h"

#include <string_view>

#include <unistd.h>

namespace orvex {

bool write_update_report(const std::string& folder, const UpdateReport& report)
{
    const std::string path = note_path(folder, kUpdateReportName);
    if (path.empty()) {
        return false;
    }
    // All four values are checked before the folder is made, so a refused report leaves nothing
    // behind.
    for (const std::string* value : {&report.from, &report.to, &report.counts, &report.agent}) {
        if (has_control_byte(*value)) {
            return false;
        }
    }
    std::string text = "# An update this game installed, reported once by its next start (orvex-setup-kit)\n";
    text += "from=" + report.from + "\n";
    text += "to=" + report.to + "\n";
    text += report.github ? "src=github\n" : "src=mirror\n";
    text += "counts=" + report.counts + "\n";
    if (!report.agent.empty()) {
        text += "agent=" + report.agent + "\n";
    }
    make_note_folder(folder);
    return write_note_in_place(path, text);
}

bool read_update_report(const std::string& folder, UpdateReport* report)
{
    const std::string path = note_path(folder, kUpdateReportName);
    std::string text;
    if (report == nullptr || path.empty() || !read_file_text(path, text)) {
        return false;
    }
    *report = UpdateReport{};
    TextLines lines(text);
    for (std::string_view line; lines.next(&line);) {
        if (line.starts_with("from=")) {
            report->from = line.substr(5);
        } else if (line.starts_with("to=")) {
            report->to = line.substr(3);
        } else if (line == "src=github") {
            report->github = true;
        } else if (line.starts_with("counts=https://")) {
            report->counts = line.substr(7);
        } else if (line == "agent=launcher") {
            report->agent = "launcher";
        }
    }
    ::unlink(path.c_str());
    return !report->to.empty();
}

} // namespace orvex
