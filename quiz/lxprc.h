// lxprc: the quiz state; loading a database, asking, answering, judging and
// the question order.
#pragma once
#include <cstdint>

#include "formats/dbformat.h"
#include "platform/dos.h"
#include "winlib/winlib.h"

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
const char* LoadRefusal();                              // why the last load failed, or null
void new_attempt();     // a fresh attempt: nothing answered or reported; with a database its clock starts
void reset_quiz();      // no database, and the state of a fresh attempt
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
