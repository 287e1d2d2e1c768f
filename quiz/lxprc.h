// lxprc: the quiz state, one Quiz record, and what every other module of the
// quiz builds on: loading a database, showing a question and loading its
// answers, the name prompt, percentages and sums of calendar times.
//
// The program has one Quiz, made by LexorMain at start-up and passed to
// every function that reads or changes it. The routines that the window
// library and the platform call without an argument (the key-wait
// background routine CheckTime, the critical-error handler dk_error, the
// quit routine on a request to end) reach it through one pointer alone:
// QuizAttach sets it at start-up, RunningQuiz gives it back. No other
// module keeps quiz state of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "formats/dbformat.h"
#include "platform/dos.h"
#include "winlib/winlib.h"

constexpr int LINE_CHARS = 192;   // characters kept of a question or answer line

// The database directory (131 characters) and a whole host file name: every
// database the file picker lists can be opened by its full path.
constexpr size_t LXPATH_BYTES = 132;
constexpr size_t DBNAME_BYTES = LXPATH_BYTES - 1 + DOS_NAME_MAX + 1;
constexpr size_t STUDENT_NAME_CHARS = 40;
constexpr size_t RESPONSE_BYTES = 198;   // the typed answer: 192 characters kept, with room to spare
constexpr size_t NOTE_BYTES = 320;       // a line for the shell, with a score file's name in UTF-8

struct Quiz {
    // The database in use (loading, lxprc).
    char lxfp_name[DBNAME_BYTES] = "";   // database file name (a path is allowed)
    DOSFILE* lxfp = nullptr;             // the open database, or null
    DBHEADER Header{};                   // all zeros until a database is loaded
    INDEXENTRY* Index = nullptr;         // QuestionCount entries, or null
    SET* Answered = nullptr;
    SET* Correct = nullptr;
    const char* refusal = nullptr;       // why the last load failed, or null
    int64_t loaded_length = -1;          // the database's length and stamp when it was loaded
    int64_t loaded_stamp = -1;
    // The clock.
    int32_t StartTime = 0;
    int32_t StopTime = 0;                // when the limit runs out; then when the quiz ended
    bool Timer = false;                  // the database has a time limit
    bool TimeOut = false;                // the time limit has run out
    int32_t ElapsedTime = 0;             // worked out when the quiz ends
    // The attempt.
    int16_t QuizMode = MODE_SEQUENTIAL;
    bool QuizDone = false;               // the completion report has been made
    char StudentName[STUDENT_NAME_CHARS + 1] = "";
    bool name_unavailable = false;       // the last name prompt could not open its window
    bool name_fixed = false;             // the name was given at start: no prompt changes it
    // The question on screen and its answer (lxanswer, lxorder).
    WINDOW* mainwindow = nullptr;        // the question window
    LIST* AnswerList = nullptr;          // accepted answers of the question on screen
    char PointsText[20] = "";
    char Response[RESPONSE_BYTES] = "";
    int32_t CurWeight = 0;               // points awarded
    int16_t SeqNo = 0;                   // the question asked or due next
    // The status window (lxstatus).
    WINDOW* scorewindow = nullptr;
    uint16_t Score = 0;                  // hundredths of a percent
    bool heading_drawn = false;
    // Database selection (lxselect, lxdir).
    char SelectedFile[DOS_NAME_MAX + 1] = "";   // the picked file's whole name
    char lxpath[LXPATH_BYTES] = "";      // database directory, DOS form, trailing backslash
    char folder[LXPATH_BYTES] = "";      // lexor --folder, DOS form, trailing backslash; "" none
    // The screen and the menu bar (lxmain).
    MENU* MainMenu = nullptr;
    WINDOW* SavedScreen = nullptr;       // the DOS screen and cursor as they were at start
    // Critical errors (lxerr).
    uint16_t xdeverror = 0;              // the device word of the last critical error
    bool critical = false;               // a critical error came since the last err_clear
    // What the student may not have seen, for stderr once the terminal is
    // given back (lxscore sets it, LexorMessage gives it to main).
    char exit_note[NOTE_BYTES] = "";
};
// main reads the run's quiz after the program has ended, once the exit
// handlers have run: nothing of it may be destroyed then.
static_assert(std::is_trivially_destructible_v<Quiz>);

void QuizAttach(Quiz* quiz);   // the quiz that callbacks work on (null: none)
Quiz* RunningQuiz();           // the attached quiz, or null

void fix_student(Quiz& q, const char* name);   // the student's name, given at start (cut to 40): closed to change
void set_database_name(Quiz& q, const char* name);      // lxfp_name = name, which the caller makes fit
int16_t load_database(Quiz& q);                         // 1 loaded, 0 after an error box
void load_error(const char* name);                      // the load error box for the database name
const char* LoadRefusal(const Quiz& q);                 // why the last load failed, or null
const char* file_part(const char* path);                // the file name in path, after drive and directory
void new_attempt(Quiz& q);     // a fresh attempt: nothing answered or reported; with a database its clock starts
void reset_quiz(Quiz& q);      // no database, and the state of a fresh attempt
void mark_reported(Quiz& q);   // the attempt's report is made: the quiz is over
int16_t choose_mode(Quiz& q, int16_t mode);   // QuizMode = mode unless the database locks it; 1 if set
// What ask did: shown with its answers loaded; failed after an error box
// (no memory for the answers); or found the database damaged since it was
// loaded (cut short, written over), with nothing to judge against.
enum : int16_t { ASK_FAILED = 0, ASK_SHOWN = 1, ASK_DAMAGED = 2 };
int16_t ask(Quiz& q, int16_t question);                 // show it, load its answers; an ASK_* result
char* GetLine(char* buf, int16_t max, DOSFILE* fp);     // one unscrambled line
void KillAnswer(Quiz& q);                               // free the answer list
char* strtsp(char* s);                                  // drop trailing white space
uint16_t percent(int32_t total, int32_t part);          // hundredths of a percent
int16_t GetStudent(Quiz& q);                            // the name prompt; its ending key
int32_t time_add(int32_t t, int32_t seconds);           // t moved on by seconds
int32_t time_diff(int32_t later, int32_t earlier);      // the seconds from earlier to later
