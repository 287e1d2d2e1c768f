// The quiz program's program-wide state and its operations, by module.
#pragma once
#include <cstdint>

#include "formats/dbformat.h"
#include "platform/dos.h"
#include "winlib/winlib.h"

// ---- lxmain: start-up, the main loop and the menu commands ------------------
extern MENU* MainMenu;         // the menu bar
extern WINDOW* SavedScreen;    // the DOS screen as it was at start

int LexorMain(int argc, char** argv);   // never returns: ends through pc_exit
void cmdprocess(int16_t command);       // runs menu command 1..10
const char* LexorMessage();             // why the start failed (for stderr), or null

// ---- lxprc: loading, questions, answers, judging, question order -----------
extern char lxfp_name[65];     // database file name (a path is allowed)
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

int16_t load_database();                                // 1 loaded, 0 after an error box
int16_t ask(int16_t question);                          // show it, load its answers
char* GetLine(char* buf, int16_t max, DOSFILE* fp);     // one unscrambled line
void KillAnswer();                                      // free the answer list
char* strtsp(char* s);                                  // drop trailing white space
uint16_t percent(int32_t total, int32_t part);          // hundredths of a percent
int16_t GetStudent();                                   // the name prompt; its ending key
int16_t respond();                                      // the answer entry; its ending key
void fmtresp(char* s);                                  // normal form of a typed answer
int16_t chkans();                                       // 1 if Response is accepted
void ShowAnswer();                                      // the correct-answer box
int16_t GetWeight(int16_t question);                    // its weight, 0 for no such question
void judge();                                           // score the answer to SeqNo, move on
int16_t GetNextSeqNo();                                 // 1 when SeqNo names the next question
void seed();                                            // seed rand from the BIOS clock

// ---- lxstatus: the status window and the time limit ------------------------
extern WINDOW* scorewindow;
extern uint16_t Score;         // hundredths of a percent

void put_status();             // redraw the status values
void ShowScore();              // recompute Score and show it
int16_t CheckTime();           // background routine: 0 ends the key wait
int32_t time_add(int32_t t, int32_t seconds);        // t moved on by seconds
int32_t time_diff(int32_t later, int32_t earlier);   // the seconds from earlier to later

// ---- lxscore: the final screen and the score file --------------------------
void SaveScore(int16_t code);  // 0 Completed, 1 TIME LIMIT, 2 ABORTED, 3 CLEARED, 4 RELOADED
void AppendScore(int16_t code);   // the report appended to the score file, if the database names one
void WriteMatrix(DOSFILE* fp);    // the point matrix rows alone
char* FormatDate(int32_t t);      // "Wednesday, September 5, 1990, 1:05:09 pm" in a static buffer

// ---- lxselect: database selection ------------------------------------------
extern char SelectedFile[14];
extern char lxpath[132];       // database directory, upper case, trailing backslash

void get_database(int16_t named);   // load lxfp_name (named) or one picked, and start its quiz

// ---- lxdir: the database directory -----------------------------------------
void set_curdir(char* path);   // the current directory in database-directory form
int16_t set_directory();       // the Directory command; 0 when its window cannot open

// ---- lxerr: critical errors and DOS error texts ----------------------------
extern uint16_t xdeverror;

void err_setup();              // install dk_error as the critical-error handler
void dk_error(unsigned deverror, unsigned errcode, void* devhdr);
void WnExtError();             // the error box for the last failed DOS call
void err_clear();              // forget earlier critical errors before a checked operation

// ---- lxops: the opening screen and the program title -----------------------
int16_t OpeningScreen();       // 0 after Esc or when it cannot be shown
char* GetProgName();           // the program title with its version
uint16_t GetVersionNumber();   // 31: V3.1
