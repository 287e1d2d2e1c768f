// The end of a quiz: the final screen, and the report appended to the score
// file that the database names.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/pc.h"
#include "quiz/lexor.h"

namespace {

// Holds the longest date text, 42 characters; every FormatDate overwrites it.
char date_text[43] = "Wednesday, September xx, 19xx, hh:mm:ss pm";

const char* const end_words[] = {"Completed", "TIME LIMIT", "ABORTED", "CLEARED", "RELOADED"};
const char* const day_stems[] = {"Sund", "Mond", "Tuesd", "Wednesd", "Thursd", "Frid", "Saturd"};
const char* const month_names[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

struct HMS {
    unsigned h, m, s;
};

// A quiz that ends within the second it started has an elapsed time of -1:
// it is shown as 00:00:00.
HMS hms(int32_t seconds) {
    if (seconds < 0) seconds = 0;
    return {unsigned(seconds / 3600), unsigned((seconds / 60) % 60), unsigned(seconds % 60)};
}

// printf into a std::string, for the report built whole in memory.
__attribute__((format(printf, 2, 3))) void append(std::string& out, const char* fmt, ...) {
    char line[256];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    if (n > 0) out.append(line, std::min<size_t>(size_t(n), sizeof line - 1));
}

// The matrix rows: one per block of 10 questions, a cell per question.
void matrix_text(std::string& out) {
    int32_t count = Header.QuestionCount;
    for (int32_t first = 0; first < count; first += 10) {
        append(out, "%04u-%04u ", unsigned(first + 1), unsigned(first + 10));
        for (int32_t q = first; q < first + 10 && q < count; q++) {
            int16_t n = int16_t(q);
            if (!Answered || !SetGet(Answered, n)) {
                out += "   ???";
            } else if (!Correct || !SetGet(Correct, n)) {
                out += "   ---";
            } else {
                uint16_t points = percent(Header.TotalWeight, Index ? Index[q].Weight : 0);
                append(out, "%3u.%02u", unsigned(points / 100), unsigned(points % 100));
            }
        }
        out += "\n";
    }
}

// The file-name part of a path, without drive and directory.
const char* file_part(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    return name;
}

std::string report_text(int16_t code) {
    std::string out;
    HMS t = hms(ElapsedTime);
    append(out, "Student Name:         %s\n", StudentName);
    append(out, "Database Name:        %s\n", Header.Title);
    append(out, "Final Score:          %u.%02u%%\n", unsigned(Score / 100), unsigned(Score % 100));
    append(out, "Termination:          %s\n\n", end_words[code >= 0 && code <= 4 ? code : 0]);
    append(out, "Started:              %s\n", FormatDate(StartTime));
    append(out, "Completed:            %s\n", FormatDate(StopTime));
    append(out, "Elapsed Time:         %02u:%02u:%02u\n\n", t.h, t.m, t.s);
    append(out, "Database File:        %s\n", file_part(lxfp_name));
    append(out, "Total Questions:      %u\n", unsigned(uint16_t(Header.QuestionCount)));
    append(out, "Possible Points:      %lu\n", static_cast<unsigned long>(uint32_t(Header.TotalWeight)));
    append(out, "Points Awarded:       %lu\n", static_cast<unsigned long>(uint32_t(CurWeight)));
    out += "\nPoint Matrix:\n";
    out += "               1     2     3     4     5     6     7     8     9    10\n";
    matrix_text(out);
    out += "\n**********************************************************************\n\n";
    return out;
}

void score_file_error() {
    const char* lines[] = {"Unable to update score file", Header.ScoreFile, "Please report score manually",
                           nullptr};
    WnError(lines);
}

}  // namespace

void SaveScore(int16_t code) {
    WnKeyMpx(nullptr);
    WnClr(mainwindow);
    StopTime = pc_time();
    ElapsedTime = time_diff(time_add(StopTime, -1), StartTime);
    ShowScore();

    char line[80];
    if (StudentName[0]) WnCputs(mainwindow, 5, StudentName);
    std::snprintf(line, sizeof line, "Your final score is %u.%02u%%", unsigned(Score / 100),
                  unsigned(Score % 100));
    WnCputs(mainwindow, 6, line);
    HMS t = hms(ElapsedTime);
    std::snprintf(line, sizeof line, "Elapsed time %02u:%02u:%02u", t.h, t.m, t.s);
    WnCputs(mainwindow, 7, line);
    AppendScore(code);

    WnCputs(mainwindow, 9, "Press any key to continue");
    int16_t key = WnKeyHelp("~~Quiz Completed");
    WnClr(mainwindow);
    WnTitle(mainwindow, "No Database");
    int16_t command = MenuSelect(key, MainMenu, "~~Using the Menu System");
    if (command >= 0) cmdprocess(command);
}

// The score file is often shared by a class: the report is built whole and
// appended in one write under a lock, so reports of quizzes ending at the
// same moment never interleave, and earlier reports are never touched.
void AppendScore(int16_t code) {
    if (!Header.ScoreFile[0]) return;
    DOSFILE* fp = dos_fopen(Header.ScoreFile, "a+");
    if (!fp) {
        score_file_error();
        return;
    }
    std::string report = report_text(code);
    dos_flock(fp);
    dos_fseek(fp, 0, SEEK_END);
    bool ok = dos_fwrite(report.data(), 1, report.size(), fp) == report.size();
    ok = dos_fflush(fp) == 0 && ok;
    ok = dos_ferror(fp) == 0 && ok;
    ok = dos_fclose(fp) == 0 && ok;
    if (!ok) score_file_error();
}

// The matrix rows alone, for a caller that writes its own report.
void WriteMatrix(DOSFILE* fp) {
    std::string rows;
    matrix_text(rows);
    dos_fwrite(rows.data(), 1, rows.size(), fp);
}

char* FormatDate(int32_t t) {
    std::tm tm{};
    if (!pc_localtime(t, &tm)) tm = std::tm{};
    int wday = tm.tm_wday >= 0 && tm.tm_wday < 7 ? tm.tm_wday : 0;
    int mon = tm.tm_mon >= 0 && tm.tm_mon < 12 ? tm.tm_mon : 0;
    int hour = tm.tm_hour >= 12 ? tm.tm_hour - 12 : tm.tm_hour;
    if (hour == 0) hour = 12;
    std::snprintf(date_text, sizeof date_text, "%say, %s %u, %u, %u:%02u:%02u %s", day_stems[wday],
                  month_names[mon], unsigned(tm.tm_mday), unsigned(tm.tm_year + 1900), unsigned(hour),
                  unsigned(tm.tm_min), unsigned(tm.tm_sec), tm.tm_hour < 12 ? "am" : "pm");
    return date_text;
}
