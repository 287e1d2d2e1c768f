// lxprc: the quiz state; loading a database, showing a question and loading
// its answers, and the name prompt.
#pragma once
#include <cstdint>

#include "formats/dbformat.h"
#include "platform/dos.h"
#include "winlib/winlib.h"

constexpr int LINE_CHARS = 192;   // characters kept of a question or answer line

// The database directory (131 characters) and a whole host file name: every
// database the file picker lists can be opened by its full path.
constexpr size_t DBNAME_BYTES = 131 + DOS_NAME_MAX + 1;
extern char lxfp_name[DBNAME_BYTES];   // database file name (a path is allowed)
extern DOSFILE* lxfp;          // the open database, or null
extern uint16_t HeaderSize;
extern DBHEADER Header;        // all zeros until a database is loaded
extern INDEXENTRY* Index;      // QuestionCount entries, or null
extern int16_t IndexSize;
extern SET* Answered;
extern SET* Correct;
extern int32_t StartTime;
extern int32_t StopTime;
extern int16_t Timer;          // the database has a time limit
extern int16_t TimeOut;        // the time limit has run out
extern int32_t ElapsedTime;
extern int16_t QuizMode;       // 1 sequential, 2 random
extern int16_t QuizDone;       // the completion report has been made
extern char StudentName[41];
extern LIST* AnswerList;       // accepted answers of the question on screen
extern char PointsText[20];
extern WINDOW* mainwindow;     // the question window
extern char Response[198];
extern int32_t CurWeight;      // points awarded
extern int16_t SeqNo;          // the question asked or due next

void quiz_defaults();   // the start-up state: no database, sequential order, no name
void fix_student(const char* name);   // the student's name, given at start (cut to 40): closed to change
int16_t set_database_name(const char* name);            // lxfp_name = name; 0 when it does not fit
int16_t load_database();                                // 1 loaded, 0 after an error box
void load_error(const char* name);                      // the load error box for the database name
const char* LoadRefusal();                              // why the last load failed, or null
void new_attempt();     // a fresh attempt: nothing answered or reported; with a database its clock starts
void reset_quiz();      // no database, and the state of a fresh attempt
void mark_reported();   // the attempt's report is made: the quiz is over
int16_t choose_mode(int16_t mode);   // QuizMode = mode (1, 2) unless the database locks it; 1 if set
// What ask did: shown with its answers loaded; failed after an error box
// (no memory for the answers); or found the database damaged since it was
// loaded (cut short, written over), with nothing to judge against.
enum : int16_t { ASK_FAILED = 0, ASK_SHOWN = 1, ASK_DAMAGED = 2 };
int16_t ask(int16_t question);                          // show it, load its answers
char* GetLine(char* buf, int16_t max, DOSFILE* fp);     // one unscrambled line
void KillAnswer();                                      // free the answer list
char* strtsp(char* s);                                  // drop trailing white space
uint16_t percent(int32_t total, int32_t part);          // hundredths of a percent
int16_t GetStudent();                                   // the name prompt; its ending key
