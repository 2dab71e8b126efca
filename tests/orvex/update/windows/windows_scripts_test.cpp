// The Windows update scripts as golden texts. The command interpreter they
// are written for is not on these machines, so what is checked is the text
// byte for byte: every line, its order, and CR LF at every end.
#include "orvex/update/windows/windows_scripts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The golden texts below are written with LF; the scripts end every line
// with CR LF.
std::string crlf(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

const std::string kWait = R"x(@echo off
chcp 65001 >nul
setlocal
cd /d "%~dp0"
set /a tries=0
:wait
tasklist /FI "PID eq 4242" /NH 2>nul | find " 4242 " >nul || goto gone
set /a tries+=1
if %tries% GEQ 120 goto gone
ping -n 2 127.0.0.1 >nul
goto wait
:gone
)x";

const std::string kSetup = R"(C:\Users\p\AppData\Local\Temp\orvex-update-kv3\kv3-Setup-v1.4.0.exe)";
const std::string kProgram = R"(C:\Program Files\Korvath 3\kv3.exe)";
const std::string kFolder = R"(C:\Program Files\Korvath 3)";
const std::string kNew = R"(C:\Users\p\AppData\Local\Temp\orvex-update-kv3\unpacked)";
const std::string kInstalled = R"(D:\Games\Korvath 3)";

const std::string kMoveRoutine = R"x(:mv
set /a n=0
:mvtry
move %1 %2 >nul 2>nul && exit /b 0
set /a n+=1
for %%f in (%1) do echo move %%~nxf: try %n% failed>> "orvex-update-retries.txt"
if %n% GEQ 7 exit /b 1
set /a w=n/3+2
ping -n %w% 127.0.0.1 >nul
goto mvtry
)x";

TEST(WindowsBatchWait, TwelveLinesThatLookForTheProcessOnceASecond)
{
    EXPECT_EQ(orvex::windows_batch_wait(4242), crlf(kWait));
    // The whole 64-bit range is written in decimal.
    const std::string most = orvex::windows_batch_wait(UINT64_MAX);
    EXPECT_NE(most.find("tasklist /FI \"PID eq 18446744073709551615\" /NH 2>nul | find \" 18446744073709551615 \" "
                        ">nul || goto gone\r\n"),
              std::string::npos);
}

TEST(WindowsBatchStart, StartsTheProgramInItsFolderThenDeletesTheScript)
{
    struct Case {
        std::string program;
        std::string lines;
    };
    const std::string last = "(goto) 2>nul & del \"%~f0\"\n";
    const Case cases[] = {
        {kProgram, R"(start "" /d "C:\Program Files\Korvath 3" "C:\Program Files\Korvath 3\kv3.exe")"
                   "\n" + last},
        // The last separator of either kind ends the folder.
        {R"(C:/Games\Korvath/kv3.exe)", R"(start "" /d "C:/Games\Korvath" "C:/Games\Korvath/kv3.exe")"
                                        "\n" + last},
        {R"(\\server\share\kv3.exe)", R"(start "" /d "\\server\share" "\\server\share\kv3.exe")"
                                      "\n" + last},
        // No separator: no folder to start in.
        {"kv3.exe", R"(start "" "kv3.exe")"
                    "\n" + last},
        {"D:kv3.exe", R"(start "" "D:kv3.exe")"
                      "\n" + last},
        // "C:" would be the drive's current folder: a root keeps its
        // separator, and so does the root of the current drive.
        {R"(C:\kv3.exe)", R"(start "" /d "C:\" "C:\kv3.exe")"
                          "\n" + last},
        {R"(C:/kv3.exe)", R"(start "" /d "C:/" "C:/kv3.exe")"
                          "\n" + last},
        {R"(\kv3.exe)", R"(start "" /d "\" "\kv3.exe")"
                        "\n" + last},
        // Nothing to start: the script only deletes itself.
        {"", last},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::windows_batch_start(c.program), crlf(c.lines)) << c.program;
    }
}

TEST(WindowsSetupScript, ForThisUserOrForAllWithOrWithoutAnInstallFolder)
{
    struct Case {
        bool for_all_users;
        std::string folder;
        std::string middle;
    };
    const Case cases[] = {
        {false, kFolder,
         R"x(start "" /wait "C:\Users\p\AppData\Local\Temp\orvex-update-kv3\kv3-Setup-v1.4.0.exe" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /CURRENTUSER "/DIR=C:\Program Files\Korvath 3"
if not "%errorlevel%"=="0" echo setup %errorlevel% user> "%~dp0orvex-update-failed.txt"
)x"},
        {true, kFolder,
         R"x(start "" /wait "C:\Users\p\AppData\Local\Temp\orvex-update-kv3\kv3-Setup-v1.4.0.exe" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /ALLUSERS "/DIR=C:\Program Files\Korvath 3"
if not "%errorlevel%"=="0" echo setup %errorlevel% all> "%~dp0orvex-update-failed.txt"
)x"},
        {false, "",
         R"x(start "" /wait "C:\Users\p\AppData\Local\Temp\orvex-update-kv3\kv3-Setup-v1.4.0.exe" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /CURRENTUSER
if not "%errorlevel%"=="0" echo setup %errorlevel% user> "%~dp0orvex-update-failed.txt"
)x"},
        {true, "",
         R"x(start "" /wait "C:\Users\p\AppData\Local\Temp\orvex-update-kv3\kv3-Setup-v1.4.0.exe" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /ALLUSERS
if not "%errorlevel%"=="0" echo setup %errorlevel% all> "%~dp0orvex-update-failed.txt"
)x"},
    };
    const std::string tail = R"x(del "C:\Users\p\AppData\Local\Temp\orvex-update-kv3\kv3-Setup-v1.4.0.exe" >nul 2>nul
start "" /d "C:\Program Files\Korvath 3" "C:\Program Files\Korvath 3\kv3.exe"
(goto) 2>nul & del "%~f0"
)x";
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::windows_setup_script(kSetup, c.for_all_users, 4242, kProgram, c.folder),
                  crlf(kWait + c.middle + tail))
            << c.for_all_users << " " << c.folder;
    }
    // Without a program to start again, only the self-delete closes it.
    const std::string script = orvex::windows_setup_script(kSetup, false, 4242, "", "");
    EXPECT_TRUE(script.ends_with(">nul 2>nul\r\n(goto) 2>nul & del \"%~f0\"\r\n")) << script;
}

TEST(WindowsMoveScript, CarriesThePlayersEntriesWithAWayBack)
{
    // Only plain entry names are carried; the others are dropped without a
    // word and the rest of the script is as if they were not there.
    const std::vector<std::string> carried = {"saves", "saves/old", "..", "", ".", R"(a\b)", "kv3.cfg", "Mods & Maps"};
    const std::string golden = kWait + R"x(if exist "D:\Games\Korvath 3.old" goto back
if exist "D:\Games\Korvath 3\saves" call :mv "D:\Games\Korvath 3\saves" "C:\Users\p\AppData\Local\Temp\orvex-update-kv3\unpacked\saves" || goto back
if exist "D:\Games\Korvath 3\kv3.cfg" call :mv "D:\Games\Korvath 3\kv3.cfg" "C:\Users\p\AppData\Local\Temp\orvex-update-kv3\unpacked\kv3.cfg" || goto back
if exist "D:\Games\Korvath 3\Mods & Maps" call :mv "D:\Games\Korvath 3\Mods & Maps" "C:\Users\p\AppData\Local\Temp\orvex-update-kv3\unpacked\Mods & Maps" || goto back
call :mv "D:\Games\Korvath 3" "D:\Games\Korvath 3.old" || goto back
call :mv "C:\Users\p\AppData\Local\Temp\orvex-update-kv3\unpacked" "D:\Games\Korvath 3" || (call :mv "D:\Games\Korvath 3.old" "D:\Games\Korvath 3" & goto back)
rd /s /q "D:\Games\Korvath 3.old"
goto keep
:back
if exist "C:\Users\p\AppData\Local\Temp\orvex-update-kv3\unpacked\saves" if not exist "D:\Games\Korvath 3\saves" call :mv "C:\Users\p\AppData\Local\Temp\orvex-update-kv3\unpacked\saves" "D:\Games\Korvath 3\saves"
if exist "C:\Users\p\AppData\Local\Temp\orvex-update-kv3\unpacked\kv3.cfg" if not exist "D:\Games\Korvath 3\kv3.cfg" call :mv "C:\Users\p\AppData\Local\Temp\orvex-update-kv3\unpacked\kv3.cfg" "D:\Games\Korvath 3\kv3.cfg"
if exist "C:\Users\p\AppData\Local\Temp\orvex-update-kv3\unpacked\Mods & Maps" if not exist "D:\Games\Korvath 3\Mods & Maps" call :mv "C:\Users\p\AppData\Local\Temp\orvex-update-kv3\unpacked\Mods & Maps" "D:\Games\Korvath 3\Mods & Maps"
echo The update was not put in place: the old copy could not be moved aside or replaced.> "%~dp0orvex-update-failed.txt"
:keep
start "" /d "D:\Games\Korvath 3" "D:\Games\Korvath 3\kv3.exe"
(goto) 2>nul & del "%~f0"
)x" + kMoveRoutine;
    const std::string program = R"(D:\Games\Korvath 3\kv3.exe)";
    EXPECT_EQ(orvex::windows_move_script(kNew, kInstalled, 4242, program, carried), crlf(golden));

    // Nothing carried: the swap alone, and nothing to put back.
    const std::string bare = kWait + R"x(if exist "D:\Games\Korvath 3.old" goto back
call :mv "D:\Games\Korvath 3" "D:\Games\Korvath 3.old" || goto back
call :mv "C:\Users\p\AppData\Local\Temp\orvex-update-kv3\unpacked" "D:\Games\Korvath 3" || (call :mv "D:\Games\Korvath 3.old" "D:\Games\Korvath 3" & goto back)
rd /s /q "D:\Games\Korvath 3.old"
goto keep
:back
echo The update was not put in place: the old copy could not be moved aside or replaced.> "%~dp0orvex-update-failed.txt"
:keep
(goto) 2>nul & del "%~f0"
)x" + kMoveRoutine;
    EXPECT_EQ(orvex::windows_move_script(kNew, kInstalled, 4242, "", {"saves/old"}), crlf(bare));
}

TEST(WindowsMoveScript, ACarriedNameThatIsNotBatchSafeEmptiesTheWholeScript)
{
    // A name that could not be written safely is not dropped like one that
    // is no entry name: the player's entry would be left behind by the swap.
    const std::string names[] = {"100%", "say \"hi\"", "a\rb", "a\nb", std::string("a\0b", 3), "tab\there"};
    for (const std::string& name : names) {
        EXPECT_EQ(orvex::windows_move_script(kNew, kInstalled, 1, kProgram, {"saves", name}), "") << name;
    }
}

TEST(WindowsMoveScript, ACaretInAMovedPathGivesNoScript)
{
    // call doubles every '^' of its arguments, quoted or not: the move
    // would name "Mods ^^ Maps", which is not there, and the entry would
    // stay behind. The program's path goes to start, not to call.
    const std::string caret = R"(D:\Games\Mods ^ Maps)";
    EXPECT_EQ(orvex::windows_move_script(caret, kInstalled, 1, kProgram, {"saves"}), "");
    EXPECT_EQ(orvex::windows_move_script(kNew, caret, 1, kProgram, {"saves"}), "");
    EXPECT_EQ(orvex::windows_move_script(kNew, kInstalled, 1, kProgram, {"saves", "Mods ^ Maps"}), "");
    EXPECT_NE(orvex::windows_move_script(kNew, kInstalled, 1, R"(D:\Games\Korvath 3\kv3^.exe)", {"saves"}), "");
    // The setup script moves nothing: a '^' between quotes stands for itself.
    EXPECT_NE(orvex::windows_setup_script(R"(C:\Temp\setup ^ 2.exe)", false, 1, kProgram, kFolder), "");
}

TEST(WindowsScripts, APathThatIsNotBatchSafeGivesNoScript)
{
    // Each hostile piece put into each path in turn: the place where it
    // would end the quoting, expand a variable or start a command line.
    const std::string pieces[] = {"100%", "%TEMP%", "a\"b", "a\rb", "a\nb", "a\r\ndel /q C:\\x", "bell\a",
                                  "del\x7f"};
    for (const std::string& piece : pieces) {
        const std::string bad = R"(C:\Games\)" + piece + R"(\x)";
        EXPECT_EQ(orvex::windows_setup_script(bad, false, 1, kProgram, kFolder), "") << piece;
        EXPECT_EQ(orvex::windows_setup_script(kSetup, true, 1, bad, kFolder), "") << piece;
        EXPECT_EQ(orvex::windows_setup_script(kSetup, false, 1, kProgram, bad), "") << piece;
        EXPECT_EQ(orvex::windows_move_script(bad, kInstalled, 1, kProgram, {}), "") << piece;
        EXPECT_EQ(orvex::windows_move_script(kNew, bad, 1, kProgram, {}), "") << piece;
        EXPECT_EQ(orvex::windows_move_script(kNew, kInstalled, 1, bad, {}), "") << piece;
    }
    // Nothing to run or to swap is no script either.
    EXPECT_EQ(orvex::windows_setup_script("", false, 1, kProgram, kFolder), "");
    EXPECT_EQ(orvex::windows_move_script("", kInstalled, 1, kProgram, {}), "");
    EXPECT_EQ(orvex::windows_move_script(kNew, "", 1, kProgram, {}), "");
}

TEST(BatchSafeText, NoPercentQuoteOrControlByte)
{
    struct Case {
        std::string text;
        bool safe;
    };
    const Case cases[] = {
        {"", true},
        {R"(C:\Program Files (x86)\Korvath 3 & more^!)", true},
        {"C:\\Users\\J\xc3\xb6rg\\Spiele", true},
        {"100%", false},
        {"%", false},
        {"\"", false},
        {"a\rb", false},
        {"a\n", false},
        {"\tx", false},
        {std::string("a\0b", 3), false},
        {"\x1b[2J", false},
        {"\x7f", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::batch_safe_text(c.text), c.safe) << c.text;
    }
}

} // namespace
