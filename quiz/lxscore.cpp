// The end of a quiz: the final screen, and the report appended to the score
// file that the database names.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "formats/scoreformat.h"
#include "platform/cp437.h"
#include "platform/pc.h"
#include "quiz/lexor.h"

namespace {

// How long a report waits for the score file's lock (milliseconds).
constexpr int32_t SCORE_LOCK_MS = 10'000;

// Holds the longest date text, 42 characters; every FormatDate overwrites it.
char date_text[SCORE_DATE_CHARS + 1] = "Wednesday, September xx, 19xx, hh:mm:ss pm";

struct HMS {
    unsigned h, m, s;
};

// A quiz that ends within the second it started has an elapsed time of -1:
// it is shown as 00:00:00.
HMS hms(int32_t seconds) {
    if (seconds < 0) seconds = 0;
    return {unsigned(seconds / 3600), unsigned((seconds / 60) % 60), unsigned(seconds % 60)};
}

// The matrix cells of the quiz as it stands.
std::vector<int32_t> matrix_cells() {
    std::vector<int32_t> cells;
    for (int32_t q = 0; q < Header.QuestionCount; q++) {
        int16_t n = int16_t(q);
        if (!Answered || !SetGet(Answered, n))
            cells.push_back(CELL_UNANSWERED);
        else if (!Correct || !SetGet(Correct, n))
            cells.push_back(CELL_WRONG);
        else
            cells.push_back(percent(Header.TotalWeight, Index ? Index[q].Weight : 0));
    }
    return cells;
}

// The file-name part of a path, without drive and directory.
const char* file_part(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    return name;
}

SCOREDATE score_date(int32_t t) {
    std::tm tm{};
    if (!pc_localtime(t, &tm)) tm = std::tm{};
    SCOREDATE d;
    d.year = uint16_t(tm.tm_year + 1900);
    d.month = uint8_t(tm.tm_mon >= 0 && tm.tm_mon < 12 ? tm.tm_mon + 1 : 1);
    d.day = uint8_t(tm.tm_mday);
    d.hour = uint8_t(tm.tm_hour);
    d.minute = uint8_t(tm.tm_min);
    d.second = uint8_t(tm.tm_sec);
    d.weekday = uint8_t(tm.tm_wday >= 0 && tm.tm_wday < 7 ? tm.tm_wday : 0);
    return d;
}

SCOREREPORT current_report(int16_t code) {
    SCOREREPORT r;
    r.student = StudentName;
    r.title = Header.Title;
    r.score = Score;
    r.end = code >= 0 && code < END_CODES ? code : int16_t(END_COMPLETED);
    r.started = score_date(StartTime);
    r.completed = score_date(StopTime);
    r.elapsed = uint32_t(std::max<int32_t>(ElapsedTime, 0));
    r.dbfile = file_part(lxfp_name);
    r.questions = uint16_t(Header.QuestionCount);
    r.possible = uint32_t(Header.TotalWeight);
    r.awarded = uint32_t(CurWeight);
    r.cells = matrix_cells();
    return r;
}

// Told to end meanwhile, the program closes the box before anyone reads
// it: the shell gets the message once the terminal is given back.
void score_file_error() {
    const char* lines[] = {"Unable to update score file", Header.ScoreFile, "Please report score manually",
                           nullptr};
    if (pc_end_requested())
        LexorNote("lexor: Unable to update score file " + cp437_to_utf8(Header.ScoreFile, true) +
                  ": please report score manually\n");
    WnError(lines);
}

// A database names its score file, and a database can come from anywhere:
// reports go only into a file that is empty or already begins with a report,
// never into some other file the name happens to reach.
bool holds_reports(DOSFILE* fp, int64_t length) {
    if (length == 0) return true;
    if (length < 0 || dos_fseek(fp, 0, SEEK_SET) != 0) return false;
    char start[16];
    size_t n = dos_fread(start, 1, std::strlen(SCORE_FIRST_LINE), fp);
    return n > 0 && scoreformat::MayAppend(start, n);
}

}  // namespace

int16_t FinalScreen(int16_t code) {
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
    return key;
}

void SaveScore(int16_t code) {
    int16_t key = FinalScreen(code);
    int16_t command = MenuSelect(key, MainMenu, "~~Using the Menu System");
    if (command >= 0) cmdprocess(command);
}

// The score file is often shared by a class: the report is built whole and
// appended in one write under a lock, so reports of quizzes ending at the
// same moment never interleave, and earlier reports are never touched. It is
// on the disk before the lock is released; a write that fails part-way (a
// full disk, a quota, a file size limit) is cut back off, so the file never
// holds half a report.
void AppendScore(int16_t code) {
    if (!Header.ScoreFile[0]) return;
    DOSFILE* fp = dos_fopen_file(Header.ScoreFile, "a+");
    if (!fp) {
        score_file_error();
        return;
    }
    std::string report = scoreformat::ReportText(current_report(code));
    // Whoever can read the file can hold its lock: the wait has an end, and
    // a request to quit ends it at once.
    if (dos_flock_for(fp, SCORE_LOCK_MS) != 0) {
        dos_fclose(fp);
        score_file_error();
        return;
    }
    // No signal cuts the report short: they take effect once it is written.
    pc_hold_signals();
    const int64_t before = dos_filelength(fp);
    bool ok = holds_reports(fp, before) && dos_fseek(fp, 0, SEEK_END) == 0;
    ok = ok && dos_fwrite(report.data(), 1, report.size(), fp) == report.size();
    ok = ok && dos_fsync(fp) == 0 && dos_ferror(fp) == 0;
    if (!ok && dos_ftruncate(fp, before) == 0) dos_fsync(fp);
    ok = dos_fclose(fp) == 0 && ok;
    // A file the report has just made needs its directory entry on the disk too.
    if (ok && before == 0) dos_fsyncdir(Header.ScoreFile);
    pc_release_signals();
    if (!ok) score_file_error();
}

// The matrix rows alone, for a caller that writes its own report.
void WriteMatrix(DOSFILE* fp) {
    std::string rows;
    scoreformat::MatrixText(matrix_cells(), rows);
    dos_fwrite(rows.data(), 1, rows.size(), fp);
}

char* FormatDate(int32_t t) {
    scoreformat::DateText(score_date(t), date_text);
    return date_text;
}
