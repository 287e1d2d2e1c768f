// The score report: the plain-text block the quiz appends to a score file
// for every quiz that ends, and that the teacher's tools read back.
//
//   Student Name:         Ann Lee                      labels padded to 22
//   Database Name:        Four Questions               characters, so every
//   Final Score:          25.00%                       value starts in
//   Termination:          ABORTED                      column 23
//   (empty)
//   Started:              Thursday, September 28, 1989, 3:33:20 pm
//   Completed:            Thursday, September 28, 1989, 4:35:26 pm
//   Elapsed Time:         01:02:05
//   (empty)
//   Database File:        QUIZ.LXD
//   Total Questions:      4
//   Possible Points:      4
//   Points Awarded:       1
//   (empty)
//   Point Matrix:
//                  1     2     3 ...    10             the column heading
//   0001-0010  25.00   ---   ???   ???                 a row per 10 questions
//   (empty)
//   ******...*** (70)
//   (empty)
//
// Lines end in LF here; the quiz's text-mode stream writes CR LF.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "formats/dbformat.h"

// How a quiz ended: the code the quiz passes around and the word the report
// prints for it.
enum : int16_t {
    END_COMPLETED = 0,
    END_TIME_LIMIT = 1,
    END_ABORTED = 2,
    END_CLEARED = 3,
    END_RELOADED = 4,
};
constexpr const char* END_WORDS[] = {"Completed", "TIME LIMIT", "ABORTED", "CLEARED", "RELOADED"};
constexpr int16_t END_CODES = int16_t(std::size(END_WORDS));
static_assert(END_CODES == END_RELOADED + 1);

// The labelled lines, in the order of the report.
enum ScoreField : int {
    SF_STUDENT,
    SF_DATABASE,
    SF_SCORE,
    SF_TERMINATION,
    SF_STARTED,
    SF_COMPLETED,
    SF_ELAPSED,
    SF_DBFILE,
    SF_QUESTIONS,
    SF_POSSIBLE,
    SF_AWARDED,
    SCORE_FIELDS
};
constexpr const char* SCORE_LABELS[SCORE_FIELDS] = {
    "Student Name",  "Database Name", "Final Score",     "Termination",     "Started",       "Completed",
    "Elapsed Time",  "Database File", "Total Questions", "Possible Points", "Points Awarded"};
constexpr int SCORE_LABEL_WIDTH = 22;      // "Label:" and blanks before the value
constexpr const char* SCORE_FIRST_LINE = "Student Name:";   // how every report begins

// The date text's words: a day's name is its stem and "ay".
constexpr const char* SCORE_DAY_STEMS[] = {"Sund", "Mond", "Tuesd", "Wednesd", "Thursd", "Frid", "Saturd"};
constexpr const char* SCORE_MONTHS[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
static_assert(std::size(SCORE_DAY_STEMS) == 7 && std::size(SCORE_MONTHS) == 12);

constexpr const char* MATRIX_TITLE = "Point Matrix:";
constexpr const char* MATRIX_HEADING =
    "               1     2     3     4     5     6     7     8     9    10";
constexpr int MATRIX_BLOCK = 10;           // questions per matrix row
constexpr int MATRIX_LABEL_WIDTH = 10;     // "0001-0010 "
constexpr int MATRIX_CELL_WIDTH = 6;       // "   ???", "   ---", " 25.00"
constexpr const char* CELL_UNANSWERED_TEXT = "   ???";
constexpr const char* CELL_WRONG_TEXT = "   ---";
constexpr const char* REPORT_RULE =
    "**********************************************************************";
static_assert(std::char_traits<char>::length(REPORT_RULE) == 70);
// Each column number stands over the last character of its cells.
static_assert(std::char_traits<char>::length(MATRIX_HEADING) ==
              MATRIX_LABEL_WIDTH + MATRIX_BLOCK * MATRIX_CELL_WIDTH);

// A cell of the point matrix: the question's points in hundredths of a
// percent, or one of these.
constexpr int32_t CELL_UNANSWERED = -1;
constexpr int32_t CELL_WRONG = -2;

// Limits a report read back must keep: those of the database format and of
// hundredths of a percent of weights from 1 up.
constexpr uint32_t SCORE_MAX = 10000;            // 100.00 %
constexpr uint32_t REPORT_QUESTIONS_MAX = MAX_QUESTIONS;  // the database format's limit
constexpr uint32_t WEIGHT_MAX = QUESTION_WEIGHT_MAX;

// A calendar time as the report writes it: "Wednesday, September 20, 1989,
// 2:05:09 pm".
struct SCOREDATE {
    uint16_t year = 1970;  // at most four digits in a report read back
    uint8_t month = 1;     // 1..12
    uint8_t day = 1;       // 1..31
    uint8_t hour = 0;      // 0..23
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t weekday = 4;   // 0 Sunday
};
constexpr int SCORE_DATE_CHARS = 42;   // the longest date text
using DATETEXT = char[SCORE_DATE_CHARS + 1];

// One report. Texts are code page 437 bytes.
struct SCOREREPORT {
    std::string student;
    std::string title;
    uint16_t score = 0;          // hundredths of a percent
    int16_t end = END_COMPLETED;
    SCOREDATE started, completed;
    uint32_t elapsed = 0;        // seconds
    std::string dbfile;          // without drive and directory
    uint16_t questions = 0;
    uint32_t possible = 0;
    uint32_t awarded = 0;
    std::vector<int32_t> cells;  // one per question: points, CELL_WRONG or CELL_UNANSWERED
};

namespace scoreformat {

// "Label:" padded with blanks to the value's column.
std::string FieldLabel(int field);
// The date text into out, cut to SCORE_DATE_CHARS.
void DateText(const SCOREDATE& d, DATETEXT out);
// The whole report, LF line ends. Bytes below 0x20 and 0x7F of the texts are
// written as '?', so a report is always these lines and shows no control
// sequence when printed.
std::string ReportText(const SCOREREPORT& r);
// The matrix rows alone, appended to out.
void MatrixText(const std::vector<int32_t>& cells, std::string& out);
// The label of the matrix row that begins at question first (from 0):
// "0011-0020 " for first 10.
std::string MatrixLabel(size_t first);
// The text with every byte below 0x20 and 0x7F as '?'.
std::string SafeText(std::string_view text);
// Whether a line (or the first bytes of a file) begins as a report's first
// line does.
bool IsFirstLine(const char* s, size_t n);
// Whether a report may be appended to a file that begins with these bytes
// (all of them, or the first few): an empty file, or a report's first line.
// Anything else is not a score file.
bool MayAppend(const char* start, size_t n);

// Reads the reports of one file from its bytes, fed in pieces in order. DOS
// text: CR LF or LF line ends, the file ending at a Ctrl-Z. Each whole report
// goes to the sink; a damaged one (cut short, a line edited or out of place,
// numbers out of range, a matrix row of the wrong size) is skipped to the next
// report's first line and named with the line where the fault shows.
class Reader {
public:
    struct Sink {
        virtual void Report(const SCOREREPORT& r, int32_t line) = 0;   // line of its first line
        virtual void Skipped(int32_t line, const std::string& why) = 0;
        virtual ~Sink() = default;
    };
    explicit Reader(Sink& sink) : sink_(sink) {}
    void Feed(const char* data, size_t n);
    void Finish();   // the end of the file: a report still open was cut short

    static constexpr size_t LINE_LIMIT = 256;   // longer lines are damage (a report's are at most 92)

private:
    static constexpr size_t GATHERED_MAX = LINE_LIMIT + 1;   // a line gathered from pieces, and its CR
    void Line(const char* s, size_t n);
    void Start();
    bool Field(const char* s, size_t n);
    bool MatrixRow(const char* s, size_t n);
    void Fail(const std::string& why);
    void Incomplete();

    Sink& sink_;
    std::string line_;      // the line being gathered
    bool long_ = false;     // it ran past GATHERED_MAX
    bool ended_ = false;    // a Ctrl-Z ended the file
    int32_t lineno_{};
    int32_t start_{};       // line of the open report's first line
    int step_{};            // the next line the report needs; 0 outside a report
    int row_{};             // matrix rows read
    bool stray_ = false;    // skipping lines to the next report
    SCOREREPORT r_;
};

}  // namespace scoreformat
