// The quiz program's start-up, its main loop and the menu commands.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "formats/scoreformat.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "platform/pcdefs.h"
#include "quiz/lxmain.h"
#include "quiz/lxanswer.h"
#include "quiz/lxdir.h"
#include "quiz/lxerr.h"
#include "quiz/lxops.h"
#include "quiz/lxorder.h"
#include "quiz/lxprc.h"
#include "quiz/lxscore.h"
#include "quiz/lxselect.h"
#include "quiz/lxstatus.h"

namespace {

const char* exit_message = nullptr;  // why the start failed, for main to print

constexpr MENUITEM GROUP_END{};   // a null text ends a group

const MENUITEM file_menu[] = {
    {"File", 'F', CMD_NONE, "~~File Operations"},
    {"Select Database", 'S', CMD_SELECT, "~~Select Database"},
    {"Directory", 'D', CMD_DIRECTORY, "~~Set Directory"},
    {"Exit", 'X', CMD_EXIT, "~~Exit to DOS"},
    GROUP_END,
};
const MENUITEM mode_menu[] = {
    {"Mode", 'M', CMD_NONE, "~~Mode Selection"},
    {"Sequential", 'S', CMD_SEQUENTIAL, "~~Sequential"},
    {"Random", 'A', CMD_RANDOM, "~~Random"},
    {"Clear", 'C', CMD_CLEAR, "~~Clear"},
    GROUP_END,
};
const MENUITEM name_menu[] = {
    {"Name", 'N', CMD_NAME, "~~The Name Command"},
    GROUP_END,
};
const MENUITEM screen_menu[] = {
    {"Screen", 'S', CMD_NONE, "~~Screen Updating"},
    {"Fast (default)", 'F', CMD_FAST, "~~Screen Fast"},
    {"Medium", 'M', CMD_MEDIUM, "~~Screen Medium"},
    {"Slow", 'S', CMD_SLOW, "~~Screen Slow"},
    GROUP_END,
};
const MENUITEM* const menu_table[] = {file_menu, mode_menu, name_menu, screen_menu, nullptr};

// Gives the DOS screen and cursor back as they were at start.
void restore_screen(Quiz& q) {
    WnRestore(q.SavedScreen);
    q.SavedScreen = nullptr;
}

// Ends a failed start: the screen comes back and main prints the message.
[[noreturn]] void start_failed(Quiz& q, const char* message) {
    if (q.scorewindow) WnClose(q.scorewindow);
    if (q.mainwindow) WnClose(q.mainwindow);
    if (q.MainMenu) MenuKill(q.MainMenu);
    q.scorewindow = q.mainwindow = nullptr;
    q.MainMenu = nullptr;
    restore_screen(q);
    exit_message = message;
    pc_exit(1);
}

// The database named on the command line: its extension becomes .LXD, the
// whole name upper case. Only the last path component is looked at, so a
// path through ".." keeps its directories. A name that does not fit the
// database name is refused with the load error box.
void load_named(Quiz& q, const char* arg) {
    const char* dot = std::strchr(file_part(arg), '.');
    size_t stem = dot ? size_t(dot - arg) : std::strlen(arg);
    char name[sizeof q.lxfp_name];
    if (stem + 4 >= sizeof name) {
        load_error(arg);
        return;
    }
    std::memcpy(name, arg, stem);
    std::strcpy(name + stem, ".LXD");
    set_database_name(q, ascii_strupr(name));
    get_database(q, true);
}

// The key that ended a wait goes to the menu bar, which may give a command.
void menu_command(Quiz& q, int16_t key) {
    cmdprocess(q, MenuSelect(key, q.MainMenu, "~~Using the Menu System"));
}

// A quiz ends with its final screen and report, and the key that closes the
// final screen goes to the menu bar.
void report_quiz(Quiz& q, int16_t code) {
    mark_reported(q);
    menu_command(q, SaveScore(q, code));
}

// A command that ends a running quiz reports it first and marks it reported,
// so that no quiz is ever reported twice.
void end_quiz(Quiz& q, int16_t code) {
    if (q.lxfp && !q.QuizDone) report_quiz(q, code);
}

// Clear starts a fresh attempt on the same database, with its clock started
// again and the question window titled anew.
void clear_quiz(Quiz& q) {
    end_quiz(q, END_CLEARED);
    new_attempt(q);
    if (q.lxfp) start_time_check();
    put_status(q);
}

// A database changed under the quiz (cut short, written over) cannot be
// asked on: the load error box, the attempt's report as when another
// database is selected, and then no database, as after a failed load.
void leave_damaged(Quiz& q) {
    load_error(q.lxfp_name);
    mark_reported(q);
    int16_t key = SaveScore(q, END_RELOADED);
    reset_quiz(q);
    menu_command(q, key);
}

// A request to end the program (Ctrl-C, a hang-up, SIGTERM) while a quiz
// with a score file runs: the report is made as File / Exit makes it, so the
// student's result is not lost. The platform then gives the terminal back.
// The platform calls it without an argument of ours: the quiz is the one
// attached at start-up.
void quit_quiz(int /*sig*/) {
    Quiz* q = RunningQuiz();
    if (q && q->Header.ScoreFile[0]) end_quiz(*q, END_ABORTED);
}

}  // namespace

const char* LexorMessage() {
    if (exit_message) return exit_message;
    const Quiz* q = RunningQuiz();
    return q && q->exit_note[0] ? q->exit_note : nullptr;
}

namespace {

constexpr const char* kUsage = "Usage: lexor [OPTION]... [DATABASE]\n";

// What the command line asks for.
struct ARGS {
    const char* database = nullptr;
    const char* folder = nullptr;
    const char* student = nullptr;   // as typed, UTF-8
};

// The value of --name VALUE or --name=VALUE at argv[*i], moving *i past it;
// null when arg is not that option.
const char* option_value(const char* name, int argc, char** argv, int* i, bool* missing) {
    const char* arg = argv[*i];
    size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0) return nullptr;
    if (arg[n] == '=') return arg + n + 1;
    if (arg[n] != 0) return nullptr;
    if (*i + 1 >= argc) {
        *missing = true;
        return nullptr;
    }
    return argv[++*i];
}

// Reads the options and the database; false with the reason in why (or an
// empty reason for a plain usage error).
bool parse_args(int argc, char** argv, ARGS* a, std::string* why) {
    bool options = true;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        bool missing = false;
        if (options && std::strcmp(arg, "--") == 0) {
            options = false;
        } else if (const char* v = options ? option_value("--folder", argc, argv, &i, &missing) : nullptr) {
            a->folder = v;
        } else if (const char* w = options ? option_value("--student", argc, argv, &i, &missing) : nullptr) {
            a->student = w;
        } else if (missing) {
            *why = std::string("option '") + arg + "' needs a value";
            return false;
        } else if (options && arg[0] == '-') {
            return false;
        } else if (a->database) {
            return false;
        } else {
            a->database = arg;
        }
    }
    return true;
}

// The name of --student in code page 437 (fix_student cuts it to the name
// field); a character the code page lacks becomes "?". None for an empty
// name, one that is not UTF-8 or one holding a control character, which
// would break the lines of the report.
std::optional<std::string> student_name(const char* utf8) {
    std::string out;
    size_t n = std::strlen(utf8);
    for (size_t at = 0; at < n;) {
        char32_t c;
        size_t len = utf8_decode(utf8 + at, n - at, &c);
        if (len == 0 || c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return std::nullopt;
        int byte = cp437_from_char(c);
        out.push_back(byte > 0 ? char(byte) : '?');
        at += len;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

// Checks what the options name and sets folder (LXPATH_BYTES); false after
// a message to err. name gets the student's name in code page 437.
bool check_args(const ARGS& a, std::string* name, char* folder, std::FILE* err) {
    if (a.student) {
        std::optional<std::string> cp437 = student_name(a.student);
        if (!cp437) {
            std::fputs("lexor: --student: the name must be UTF-8 text without control characters\n", err);
            return false;
        }
        *name = *cp437;
    }
    if (!set_folder(folder, a.folder)) {
        // The name as typed, but never a control byte to the terminal.
        std::string shown = a.folder;
        for (char& c : shown)
            if (uint8_t(c) < 0x20 || c == 0x7F) c = '?';
        std::fprintf(err, "lexor: --folder: '%s' is not a folder\n", shown.c_str());
        return false;
    }
    return true;
}

}  // namespace

int LexorOptions(int argc, char** argv, std::FILE* out, std::FILE* err) {
    // --help and --version count only when they stand alone.
    const char* only = argc == 2 ? argv[1] : nullptr;
    if (only && (std::strcmp(only, "--help") == 0 || std::strcmp(only, "-h") == 0)) {
        std::fputs(kUsage, out);
        std::fputs(
            "Lexora's quiz: asks the questions of a database that lexcomp compiled,\n"
            "judges the answers, keeps the score and appends a report to the score\n"
            "file the database names.\n"
            "\n"
            "  DATABASE        the database to start with; its extension becomes .LXD.\n"
            "                  Without it, choose one with File / Select Database.\n"
            "  --folder DIR    take databases from DIR only: File / Directory, File /\n"
            "                  Select Database and DATABASE refuse any other folder,\n"
            "                  \"..\" out of it and links leading out of it\n"
            "  --student NAME  the student's name (at most 40 characters are kept);\n"
            "                  the quiz does not ask for it and Name cannot change it\n"
            "  -h, --help      show this text and exit\n"
            "  --version       show the version and exit\n"
            "\n"
            "Keys: F1 shows help on what is on the screen; / opens the menu bar.\n"
            "Needs a terminal of at least 80 x 24. SIGWINCH draws the whole screen\n"
            "again, even when the size is the same.\n"
            "\n"
            "Exit status: 0 after File / Exit; 1 when the quiz cannot start or the\n"
            "opening screen is left with Esc; 128 + the signal number when a signal\n"
            "ends it (130 for Ctrl-C), once the report of a running quiz is written.\n",
            out);
        return 0;
    }
    if (only && std::strcmp(only, "--version") == 0) {
        uint16_t v = GetVersionNumber();
        std::fprintf(out, "lexor (Lexora) %u.%u\n", unsigned(v / 10), unsigned(v % 10));
        return 0;
    }
    ARGS a;
    std::string why;
    if (!parse_args(argc, argv, &a, &why)) {
        if (!why.empty()) std::fprintf(err, "lexor: %s\n", why.c_str());
        std::fputs(kUsage, err);
        std::fputs("Try 'lexor --help' for more information.\n", err);
        return 1;
    }
    std::string name;
    char folder[LXPATH_BYTES];
    return check_args(a, &name, folder, err) ? -1 : 1;
}

int LexorMain(int argc, char** argv) {
    // The run's one quiz, in its start-up state: no database, sequential
    // order, no name. It outlives the call, so that a callback still
    // installed when a front ends the program by unwinding (the scripted
    // one) never reaches a record that is gone.
    static Quiz q;
    // main has had LexorOptions check them before the terminal was taken.
    ARGS args;
    std::string why, student;
    if (!parse_args(argc, argv, &args, &why) || !check_args(args, &student, q.folder, stderr)) pc_exit(1);
    QuizAttach(&q);
    pc_set_quit_routine(quit_quiz);
    WnSbit = 0;
    WnBoxset(WnBoxSingle);

    q.SavedScreen = WnSave(0, 0, 0, SCREEN_COLS - 2, SCREEN_ROWS - 2);
    if (!q.SavedScreen) pc_exit(1);
    // Neither a clear nor a hidden cursor first: the opening screen's window
    // covers the whole screen and hides the cursor, and the menu bar and the
    // two windows cover it after that.
    seed();

    if (!OpeningScreen()) {
        restore_screen(q);
        pc_exit(1);
    }
    q.MainMenu = MenuCreate(menu_table, GetProgName(), '/');
    if (!q.MainMenu) start_failed(q, "Menu too wide\n");
    q.mainwindow = WnOpen(0, 3, 0, SCREEN_COLS - 2, QUESTION_WINDOW_ROWS, 7, 7);
    if (!q.mainwindow) start_failed(q, "No memory for the question window\n");
    WnTitle(q.mainwindow, "No Database");
    q.scorewindow = WnOpen(0, 21, 0, SCREEN_COLS - 2, 2, 7, 7);
    if (!q.scorewindow) start_failed(q, "No memory for the status window\n");
    WnTitle(q.scorewindow, "Scoring");

    WnHelpInit("LEXOR", 17);
    err_setup();
    set_startdir(q);
    if (args.student) fix_student(q, student.c_str());
    if (args.database) load_named(q, args.database);

    for (;;) {
        put_status(q);
        int16_t key;
        if (!q.lxfp) {
            key = WnKeyHelp("~~New User");
        } else if (q.TimeOut || q.QuizDone || !GetNextSeqNo(q)) {
            // A quiz reported by a command (Select Database left with Esc)
            // is over too, although questions are left: it is not asked on.
            if (q.QuizDone) {
                key = WnKeyHelp("~~Quiz Completed");
            } else {
                report_quiz(q, q.TimeOut ? END_TIME_LIMIT : END_COMPLETED);
                continue;   // the key of the final screen has gone to the menu
            }
        } else {
            // A question whose answers could not be loaded is shown and can
            // be skipped or left through the menu, but judge never judges it.
            if (ask(q, q.SeqNo) == ASK_DAMAGED) {
                leave_damaged(q);
                continue;
            }
            key = respond(q);
            if (key == K_ENTER) {
                judge(q);
            } else if (key == K_ESC) {
                skip_question(q);
            }
        }
        menu_command(q, key);
    }
}


void cmdprocess(Quiz& q, int16_t command) {
    switch (command) {
    case CMD_SELECT:
        end_quiz(q, END_RELOADED);
        get_database(q, false);
        break;
    case CMD_DIRECTORY:
        set_directory(q);
        break;
    case CMD_EXIT:
        end_quiz(q, END_ABORTED);
        MenuKill(q.MainMenu);
        WnClose(q.mainwindow);
        WnClose(q.scorewindow);
        q.MainMenu = nullptr;
        q.mainwindow = q.scorewindow = nullptr;
        restore_screen(q);
        pc_exit(0);
    case CMD_SEQUENTIAL:
    case CMD_RANDOM:
        if (choose_mode(q, command == CMD_SEQUENTIAL ? MODE_SEQUENTIAL : MODE_RANDOM)) put_status(q);
        break;
    case CMD_CLEAR:
        if (q.Header.NoClear == 0) clear_quiz(q);
        break;
    case CMD_NAME:
        GetStudent(q);
        break;
    case CMD_FAST:
        WnSbit = 0;
        break;
    case CMD_MEDIUM:
        WnSbit = 1;
        break;
    case CMD_SLOW:
        WnSbit = 8;
        break;
    default:
        break;
    }
}
