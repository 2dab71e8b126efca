#include "orvex/update/windows/windows_scripts.h"

#include "orvex/text/control_bytes.h"
#include "orvex/update/update_names.h"

namespace orvex {

namespace {

constexpr const char* kEnd = "\r\n";

void add_line(std::string& script, const std::string& line)
{
    script += line;
    script += kEnd;
}

std::string batch_quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Batch-safe, and also safe as an argument of call, which doubles every '^'
// of its arguments, quoted or not: a path holding one would name another.
bool call_safe_text(const std::string& text)
{
    return batch_safe_text(text) && text.find('^') == std::string::npos;
}

} // namespace

bool batch_safe_text(const std::string& text)
{
    return text.find_first_of("%\"") == std::string::npos && !has_control_byte(text);
}

std::string windows_batch_wait(std::uint64_t pid)
{
    const std::string id = std::to_string(pid);
    std::string lines;
    add_line(lines, "@echo off");
    add_line(lines, "chcp 65001 >nul");
    add_line(lines, "setlocal");
    add_line(lines, "cd /d \"%~dp0\"");
    add_line(lines, "set /a tries=0");
    add_line(lines, ":wait");
    add_line(lines, "tasklist /FI \"PID eq " + id + "\" /NH 2>nul | find \" " + id + " \" >nul || goto gone");
    add_line(lines, "set /a tries+=1");
    add_line(lines, "if %tries% GEQ 120 goto gone");
    add_line(lines, "ping -n 2 127.0.0.1 >nul");
    add_line(lines, "goto wait");
    add_line(lines, ":gone");
    return lines;
}

std::string windows_batch_start(const std::string& program)
{
    std::string lines;
    if (!program.empty()) {
        const std::size_t separator = program.find_last_of("\\/");
        if (separator == std::string::npos) {
            add_line(lines, "start \"\" " + batch_quoted(program));
        } else {
            std::string folder = program.substr(0, separator);
            // "C:" alone is the drive's current folder, not its root, and ""
            // is no folder at all: a root keeps its separator.
            if (folder.empty() || (folder.size() == 2 && folder[1] == ':')) {
                folder = program.substr(0, separator + 1);
            }
            add_line(lines, "start \"\" /d " + batch_quoted(folder) + " " + batch_quoted(program));
        }
    }
    add_line(lines, "(goto) 2>nul & del \"%~f0\"");
    return lines;
}

std::string windows_setup_script(const std::string& setup, bool for_all_users, std::uint64_t pid,
                                 const std::string& program, const std::string& install_folder)
{
    if (setup.empty() || !batch_safe_text(setup) || !batch_safe_text(program) || !batch_safe_text(install_folder)) {
        return {};
    }
    const std::string scope = for_all_users ? "all" : "user";
    std::string script = windows_batch_wait(pid);
    std::string run = "start \"\" /wait " + batch_quoted(setup) + " /VERYSILENT /SUPPRESSMSGBOXES /NORESTART " +
                      (for_all_users ? "/ALLUSERS" : "/CURRENTUSER");
    if (!install_folder.empty()) {
        run += " " + batch_quoted("/DIR=" + install_folder);
    }
    add_line(script, run);
    // No blank before ">": the note would end in one.
    add_line(script, "if not \"%errorlevel%\"==\"0\" echo setup %errorlevel% " + scope + "> \"%~dp0" +
                         kUpdateFailedNoteName + "\"");
    add_line(script, "del " + batch_quoted(setup) + " >nul 2>nul");
    script += windows_batch_start(program);
    return script;
}

std::string windows_move_script(const std::string& new_copy, const std::string& installed, std::uint64_t pid,
                                const std::string& program, const std::vector<std::string>& carried)
{
    if (new_copy.empty() || installed.empty() || !call_safe_text(new_copy) || !call_safe_text(installed) ||
        !batch_safe_text(program)) {
        return {};
    }
    std::vector<std::string> names;
    for (const std::string& name : carried) {
        if (!plain_entry_name(name)) {
            continue;
        }
        if (!call_safe_text(name)) {
            return {};
        }
        names.push_back(name);
    }
    const std::string old = installed + ".old";
    const auto in = [](const std::string& folder, const std::string& name) { return batch_quoted(folder + "\\" + name); };

    std::string script = windows_batch_wait(pid);
    // An old copy left by an earlier try: moving anything now could mix the
    // two, so nothing moves.
    add_line(script, "if exist " + batch_quoted(old) + " goto back");
    for (const std::string& name : names) {
        add_line(script, "if exist " + in(installed, name) + " call :mv " + in(installed, name) + " " +
                             in(new_copy, name) + " || goto back");
    }
    add_line(script, "call :mv " + batch_quoted(installed) + " " + batch_quoted(old) + " || goto back");
    add_line(script, "call :mv " + batch_quoted(new_copy) + " " + batch_quoted(installed) + " || (call :mv " + batch_quoted(old) +
                         " " + batch_quoted(installed) + " & goto back)");
    add_line(script, "rd /s /q " + batch_quoted(old));
    add_line(script, "goto keep");
    add_line(script, ":back");
    for (const std::string& name : names) {
        add_line(script, "if exist " + in(new_copy, name) + " if not exist " + in(installed, name) + " call :mv " +
                             in(new_copy, name) + " " + in(installed, name));
    }
    add_line(script, "echo The update was not put in place: the old copy could not be moved aside or replaced.> "
                     "\"%~dp0" +
                         std::string(kUpdateFailedNoteName) + "\"");
    add_line(script, ":keep");
    script += windows_batch_start(program);
    // The move routine, reached only through call; the pause after the n-th
    // failure is about n/3+1 seconds.
    add_line(script, ":mv");
    add_line(script, "set /a n=0");
    add_line(script, ":mvtry");
    add_line(script, "move %1 %2 >nul 2>nul && exit /b 0");
    add_line(script, "set /a n+=1");
    // The name goes in through a for variable, which is put in after the
    // line is parsed: as "%~nx1" (unquoted) a name such as "Mods & Maps"
    // would end the echo and run the rest of the name as a command.
    add_line(script, "for %%f in (%1) do echo move %%~nxf: try %n% failed>> \"" +
                         std::string(kUpdateRetriesNoteName) + "\"");
    add_line(script, "if %n% GEQ 7 exit /b 1");
    add_line(script, "set /a w=n/3+2");
    add_line(script, "ping -n %w% 127.0.0.1 >nul");
    add_line(script, "goto mvtry");
    return script;
}

} // namespace orvex
