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
#include "quiz/lxscore.h"
#include "quiz/lxstatus.h"

namespace {

// How long a report waits for the score file's lock (milliseconds).
constexpr int32_t SCORE_LOCK_MS = 10'000;

// Holds the longest date text, 42 characters; every FormatDate overwrites it.
char date_text[] = "Wednesday, September xx, 19xx, hh:mm:ss pm";
static_assert(sizeof date_text == SCORE_DATE_CHARS + 1);

struct HMS {
    unsigned h, m, s;
};

// A quiz that ends within the second it started has an elapsed time of -1:
// it is shown as 00:00:00.
HMS hms(int32_t seconds) {
    seconds = std::max<int32_t>(seconds, 0);
    return {unsigned(seconds / 3600), unsigned((seconds / 60) % 60), unsigned(seconds % 60)};
}

// The matrix cells of the quiz as it stands.
std::vector<int32_t> matrix_cells(const Quiz& q) {
    std::vector<int32_t> cells;
    for (int32_t i = 0; i < q.Header.QuestionCount; i++) {
        int16_t n = int16_t(i);
        if (!q.Answered || !SetGet(q.Answered, n))
            cells.push_back(CELL_UNANSWERED);
        else if (!q.Correct || !SetGet(q.Correct, n))
            cells.push_back(CELL_WRONG);
        else
            cells.push_back(percent(q.Header.TotalWeight, q.Index ? q.Index[i].Weight : 0));
    }
    return cells;
}

SCOREDATE score_date(int32_t t) {
    std::tm tm{};
    if (!pc_localtime(t, &tm)) tm = std::tm{};
    SCOREDATE d;
    d.year = uint16_t(tm.tm_year + 1900);
    d.month = uint8_t(tm.tm_mon + 1);
    d.day = uint8_t(tm.tm_mday);
    d.hour = uint8_t(tm.tm_hour);
    d.minute = uint8_t(tm.tm_min);
    d.second = uint8_t(tm.tm_sec);
    d.weekday = uint8_t(tm.tm_wday);
    return d;
}

SCOREREPORT current_report(const Quiz& q, int16_t code) {
    SCOREREPORT r;
    r.student = q.StudentName;
    r.title = q.Header.Title;
    r.score = q.Score;
    r.end = code;   // the report reads any other number as Completed
    r.started = score_date(q.StartTime);
    r.completed = score_date(q.StopTime);
    r.elapsed = uint32_t(std::max<int32_t>(q.ElapsedTime, 0));
    r.dbfile = file_part(q.lxfp_name);
    r.questions = uint16_t(q.Header.QuestionCount);
    r.possible = uint32_t(q.Header.TotalWeight);
    r.awarded = uint32_t(q.CurWeight);
    r.cells = matrix_cells(q);
    return r;
}

// Told to end meanwhile, the program closes the box before anyone reads
// it: the shell gets the message once the terminal is given back.
void score_file_error(Quiz& q) {
    const char* lines[] = {"Unable to update score file", q.Header.ScoreFile, "Please report score manually",
                           nullptr};
    if (pc_end_requested())
        std::snprintf(q.exit_note, sizeof q.exit_note,
                      "lexor: Unable to update score file %s: please report score manually\n",
                      cp437_to_utf8(q.Header.ScoreFile, true).c_str());
    WnError(lines);
}

// A database names its score file, and a database can come from anywhere:
// reports go only into a file that is empty or already begins with a report,
// never into some other file the name happens to reach.
bool holds_reports(DOSFILE* fp, int64_t length) {
    if (length <= 0) return length == 0;   // a length that cannot be read is refused
    if (dos_fseek(fp, 0, SEEK_SET) != 0) return false;
    std::string start(std::strlen(SCORE_FIRST_LINE), '\0');
    size_t n = dos_fread(start.data(), 1, start.size(), fp);
    return n == start.size() && scoreformat::MayAppend(start.data(), n);   // shorter: no report
}

}  // namespace

int16_t SaveScore(Quiz& q, int16_t code) {
    WnKeyMpx(nullptr);
    WnClr(q.mainwindow);
    q.StopTime = pc_time();
    q.ElapsedTime = time_diff(time_add(q.StopTime, -1), q.StartTime);
    ShowScore(q);

    char line[SCREEN_COLS];   // a line of the question window
    if (q.StudentName[0]) WnCputs(q.mainwindow, 5, q.StudentName);
    std::snprintf(line, sizeof line, "Your final score is %u.%02u%%", unsigned(q.Score / 100),
                  unsigned(q.Score % 100));
    WnCputs(q.mainwindow, 6, line);
    HMS t = hms(q.ElapsedTime);
    std::snprintf(line, sizeof line, "Elapsed time %02u:%02u:%02u", t.h, t.m, t.s);
    WnCputs(q.mainwindow, 7, line);
    AppendScore(q, code);

    WnCputs(q.mainwindow, 9, "Press any key to continue");
    int16_t key = WnKeyHelp("~~Quiz Completed");
    WnClr(q.mainwindow);
    WnTitle(q.mainwindow, "No Database");
    return key;
}

// The score file is often shared by a class: the report is built whole and
// appended in one write under a lock, so reports of quizzes ending at the
// same moment never interleave, and earlier reports are never touched. It is
// on the disk before the lock is released; a write that fails part-way (a
// full disk, a quota, a file size limit) is cut back off, so the file never
// holds half a report.
void AppendScore(Quiz& q, int16_t code) {
    if (!q.Header.ScoreFile[0]) return;
    DOSFILE* fp = dos_fopen(q.Header.ScoreFile, "a+f");
    if (!fp) {
        score_file_error(q);
        return;
    }
    std::string report = scoreformat::ReportText(current_report(q, code));
    // Whoever can read the file can hold its lock: the wait has an end, and
    // a request to quit ends it at once.
    if (dos_flock_for(fp, SCORE_LOCK_MS) != 0) {
        dos_fclose(fp);
        score_file_error(q);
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
    if (ok && before == 0) dos_fsyncdir(q.Header.ScoreFile);
    pc_release_signals();
    if (!ok) score_file_error(q);
}

char* FormatDate(int32_t t) {
    scoreformat::DateText(score_date(t), date_text);
    return date_text;
}
