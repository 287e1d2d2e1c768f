// The quiz program's start-up, its main loop and the menu commands.
#include <cctype>
#include <cstring>

#include "platform/pc.h"
#include "quiz/lexor.h"

MENU* MainMenu = nullptr;
WINDOW* SavedScreen = nullptr;

namespace {

int16_t start_row, start_col;        // cursor of page 0 when the program started
const char* exit_message = nullptr;  // why the start failed, for main to print

const MENUITEM file_menu[] = {
    {"File", 'F', 0, "~~File Operations"},
    {"Select Database", 'S', 1, "~~Select Database"},
    {"Directory", 'D', 2, "~~Set Directory"},
    {"Exit", 'X', 3, "~~Exit to DOS"},
    {nullptr, 0, 0, nullptr},
};
const MENUITEM mode_menu[] = {
    {"Mode", 'M', 0, "~~Mode Selection"},
    {"Sequential", 'S', 4, "~~Sequential"},
    {"Random", 'A', 5, "~~Random"},
    {"Clear", 'C', 6, "~~Clear"},
    {nullptr, 0, 0, nullptr},
};
const MENUITEM name_menu[] = {
    {"Name", 'N', 7, "~~The Name Command"},
    {nullptr, 0, 0, nullptr},
};
const MENUITEM screen_menu[] = {
    {"Screen", 'S', 0, "~~Screen Updating"},
    {"Fast (default)", 'F', 8, "~~Screen Fast"},
    {"Medium", 'M', 9, "~~Screen Medium"},
    {"Slow", 'S', 10, "~~Screen Slow"},
    {nullptr, 0, 0, nullptr},
};
const MENUITEM* const menu_table[] = {file_menu, mode_menu, name_menu, screen_menu, nullptr};

// Gives the DOS screen and cursor back as they were at start.
void restore_screen() {
    WnRestore(SavedScreen);
    SavedScreen = nullptr;
    v_locate(0, start_row, start_col);
}

// Ends a failed start: the screen comes back and main prints the message.
[[noreturn]] void start_failed(const char* message) {
    if (scorewindow) WnClose(scorewindow);
    if (mainwindow) WnClose(mainwindow);
    if (MainMenu) MenuKill(MainMenu);
    scorewindow = mainwindow = nullptr;
    MainMenu = nullptr;
    restore_screen();
    exit_message = message;
    pc_exit(1);
}

void set_state() {
    QuizMode = 1;
    TimeOut = Timer = 0;
    ElapsedTime = 0;
    CurWeight = 0;
    QuizDone = 0;
    SeqNo = 0;
    Answered = Correct = nullptr;
    StudentName[0] = 0;
    lxfp_name[0] = 0;
    lxfp = nullptr;
    WnSbit = 0;
    WnBoxset(WnGetBoxset(1));
}

// The database named on the command line: its extension becomes .LXD, the
// whole name upper case. Only the last path component is looked at, so a
// path through ".." keeps its directories. A name that does not fit
// lxfp_name is refused with the load error box.
void load_named(const char* arg) {
    size_t base = 0;
    for (size_t i = 0; arg[i]; i++)
        if (arg[i] == '\\' || arg[i] == '/' || arg[i] == ':') base = i + 1;
    const char* dot = std::strchr(arg + base, '.');
    size_t stem = dot ? size_t(dot - arg) : std::strlen(arg);
    if (stem + 4 > sizeof lxfp_name - 1) {
        const char* lines[] = {"Unable to load database file", arg, nullptr};
        WnError(lines);
        WnKeyMpx(CheckTime);
        return;
    }
    std::memcpy(lxfp_name, arg, stem);
    std::strcpy(lxfp_name + stem, ".LXD");
    for (char* p = lxfp_name; *p; p++) *p = char(std::toupper(static_cast<unsigned char>(*p)));
    get_database(1);
}

}  // namespace

const char* LexorMessage() {
    return exit_message;
}

int LexorMain(int argc, char** argv) {
    WnSbit = 0;
    WnBoxset(WnGetBoxset(1));

    SavedScreen = WnSave(0, 0, 0, 78, 23);
    if (!SavedScreen) pc_exit(1);
    v_rcpos(0, &start_row, &start_col);
    v_cls(7);
    v_hidec();
    seed();

    if (!OpeningScreen()) {
        restore_screen();
        pc_exit(1);
    }
    MainMenu = MenuCreate(menu_table, GetProgName(), '/');
    if (!MainMenu) start_failed("Menu too wide\n");
    mainwindow = WnOpen(0, 3, 0, 78, 16, 7, 7);
    if (!mainwindow) start_failed("No memory for the question window\n");
    WnTitle(mainwindow, "No Database");
    scorewindow = WnOpen(0, 21, 0, 78, 2, 7, 7);
    if (!scorewindow) start_failed("No memory for the status window\n");
    WnTitle(scorewindow, "Scoring");

    WnHelpInit("LEXOR", 17);
    err_setup();
    set_curdir(lxpath);
    set_state();
    if (argc > 1 && argv[1]) load_named(argv[1]);

    int16_t key = 0;
    for (;;) {
        put_status();
        if (!lxfp) {
            key = WnKeyHelp("~~New User");
        } else if (TimeOut || QuizDone || !GetNextSeqNo()) {
            // A quiz reported by a command (Select Database left with Esc)
            // is over too, although questions are left: it is not asked on.
            if (QuizDone) {
                key = WnKeyHelp("~~Quiz Completed");
            } else {
                QuizDone = 1;
                SaveScore(TimeOut ? 1 : 0);
                key = 0;   // SaveScore has handed its own key to the menu
            }
        } else {
            // A question whose answers could not be loaded is shown and can
            // be skipped or left through the menu, but never judged.
            int16_t asked = ask(SeqNo);
            key = respond();
            if (key == K_ENTER) {
                if (asked && !TimeOut) judge();
            } else if (key == K_ESC) {
                SeqNo++;
            }
        }
        int16_t command = MenuSelect(key, MainMenu, "~~Using the Menu System");
        if (command >= 0) cmdprocess(command);
    }
}

// A command that ends a running quiz reports it first and marks it reported,
// so that no quiz is ever reported twice.
static void end_quiz(int16_t code) {
    if (lxfp && !QuizDone) {
        QuizDone = 1;
        SaveScore(code);
    }
}

// Clear starts a fresh attempt on the same database: counts, clock, time
// check and the question window's title. Without a database there is no
// clock to restart: a time limit left from a database given up must not
// run out on the empty screen.
static void clear_quiz() {
    end_quiz(3);
    if (Answered) SetFill(Answered, 0);
    if (Correct) SetFill(Correct, 0);
    SeqNo = 0;
    CurWeight = 0;
    QuizDone = 0;
    if (lxfp) {
        StartTime = pc_time();
        StopTime = time_add(StartTime, Header.TimeLimit);
        ElapsedTime = 0;
        TimeOut = 0;
        WnTitle(mainwindow, Header.Title[0] ? Header.Title : "Question");
        WnKeyMpx(CheckTime);
    }
    put_status();
}

void cmdprocess(int16_t command) {
    switch (command) {
    case 1:
        end_quiz(4);
        get_database(0);
        break;
    case 2:
        set_directory();
        break;
    case 3:
        end_quiz(2);
        MenuKill(MainMenu);
        WnClose(mainwindow);
        WnClose(scorewindow);
        MainMenu = nullptr;
        mainwindow = scorewindow = nullptr;
        restore_screen();
        pc_exit(0);
    case 4:
    case 5:
        if (Header.ModeLock == 0) {
            QuizMode = command == 4 ? 1 : 2;
            put_status();
        }
        break;
    case 6:
        if (Header.NoClear == 0) clear_quiz();
        break;
    case 7:
        GetStudent();
        break;
    case 8:
        WnSbit = 0;
        break;
    case 9:
        WnSbit = 1;
        break;
    case 10:
        WnSbit = 8;
        break;
    default:
        break;
    }
}
