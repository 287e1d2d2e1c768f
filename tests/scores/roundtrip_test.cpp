// Reports written by the quiz's own AppendScore read back to the figures of
// the quiz that wrote them.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/scripted.h"
#include "quiz/lxscore.h"
#include "tests/scores/score_fixture.h"

namespace {

struct QuizCase {
    int questions;
    int16_t end;
    std::vector<int16_t> weights;   // repeated over the questions
};

// Question q is right when q % 3 == 0, wrong when 1, not answered when 2;
// a completed quiz answered all, the last third right too.
int32_t Cell(const QuizCase& quiz, int q, int32_t total) {
    int kind = q % 3;
    if (kind == 2 && quiz.end != END_COMPLETED) return CELL_UNANSWERED;
    if (kind == 1) return CELL_WRONG;
    return percent(total, quiz.weights[size_t(q) % quiz.weights.size()]);
}

// Sets up the quiz as the quiz program holds it when it ends, appends its
// report and returns the figures the report should hold.
SCOREREPORT AppendQuiz(const QuizCase& quiz, const char* student, int32_t start) {
    std::vector<INDEXENTRY> index(size_t(quiz.questions));
    int32_t total = 0;
    for (int i = 0; i < quiz.questions; i++) {
        index[size_t(i)].Weight = quiz.weights[size_t(i) % quiz.weights.size()];
        total += index[size_t(i)].Weight;
    }
    Quiz q;
    std::snprintf(q.Header.Title, sizeof q.Header.Title, "Quiz of %d", quiz.questions);
    std::snprintf(q.Header.ScoreFile, sizeof q.Header.ScoreFile, "SCORES.TXT");
    q.Header.QuestionCount = int16_t(quiz.questions);
    q.Header.TotalWeight = total;
    std::snprintf(q.lxfp_name, sizeof q.lxfp_name, "C:\\QUIZZES\\Q%d.LXD", quiz.questions);
    std::snprintf(q.StudentName, sizeof q.StudentName, "%s", student);
    q.Index = index.data();
    q.Answered = SetCreate(int16_t(quiz.questions));
    q.Correct = SetCreate(int16_t(quiz.questions));
    SCOREREPORT want;
    q.CurWeight = 0;
    for (int i = 0; i < quiz.questions; i++) {
        int32_t cell = Cell(quiz, i, total);
        want.cells.push_back(cell);
        if (cell != CELL_UNANSWERED) SetPut(q.Answered, int16_t(i), 1);
        if (cell >= 0) {
            SetPut(q.Correct, int16_t(i), 1);
            q.CurWeight += index[size_t(i)].Weight;
        }
    }
    q.Score = percent(total, q.CurWeight);
    q.StartTime = start;
    q.StopTime = start + 3726;
    q.ElapsedTime = 3725;
    int status = pc_run_scripted([&] { AppendScore(q, quiz.end); });
    EXPECT_EQ(status, -1);
    SetKill(q.Answered);
    SetKill(q.Correct);

    want.student = student;
    want.title = q.Header.Title;
    want.score = q.Score;
    want.end = quiz.end;
    want.elapsed = 3725;
    want.dbfile = "Q" + std::to_string(quiz.questions) + ".LXD";
    want.questions = uint16_t(quiz.questions);
    want.possible = uint32_t(total);
    want.awarded = uint32_t(q.CurWeight);
    return want;
}

std::string FileBytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RoundTrip : public ScratchTest, public ::testing::WithParamInterface<QuizCase> {};

}  // namespace

// Each quiz twice into one file, the second after an earlier one: both read
// back whole, with the dates that FormatDate wrote.
TEST_P(RoundTrip, ReportsReadBackToTheQuizFigures) {
    pc_start_script(Script{});
    SCOREREPORT first = AppendQuiz(GetParam(), "Ann Lee", 622303509);
    SCOREREPORT second = AppendQuiz(GetParam(), "Zo\x89 Quist", 622332309);
    ReadBack back = ReadReports(FileBytes("SCORES.TXT"));
    ASSERT_TRUE(back.skipped.empty()) << back.skipped[0];
    ASSERT_EQ(back.reports.size(), 2u);
    for (int i = 0; i < 2; i++) {
        const SCOREREPORT& want = i == 0 ? first : second;
        const SCOREREPORT& got = back.reports[size_t(i)];
        EXPECT_EQ(got.student, want.student);
        EXPECT_EQ(got.title, want.title);
        EXPECT_EQ(got.score, want.score);
        EXPECT_EQ(got.end, want.end);
        EXPECT_EQ(got.elapsed, want.elapsed);
        EXPECT_EQ(got.dbfile, want.dbfile);
        EXPECT_EQ(got.questions, want.questions);
        EXPECT_EQ(got.possible, want.possible);
        EXPECT_EQ(got.awarded, want.awarded);
        EXPECT_EQ(got.cells, want.cells);
        char text[SCORE_DATE_CHARS + 1];
        scoreformat::DateText(got.started, text);
        EXPECT_STREQ(text, i == 0 ? "Wednesday, September 20, 1989, 2:05:09 pm"
                                  : "Wednesday, September 20, 1989, 10:05:09 pm");
        scoreformat::DateText(got.completed, text);
        EXPECT_STREQ(text, FormatDate((i == 0 ? 622303509 : 622332309) + 3726));
    }
}

// Weights 1, 2, 3 and 7 leave points that are not whole hundredths of 100.
INSTANTIATE_TEST_SUITE_P(Quizzes, RoundTrip,
                         ::testing::Values(QuizCase{4, END_COMPLETED, {1}}, QuizCase{10, END_TIME_LIMIT, {1, 2}},
                                           QuizCase{25, END_ABORTED, {3, 1, 7}}, QuizCase{4670, END_CLEARED, {1, 2, 3}},
                                           QuizCase{7, END_RELOADED, {7}}, QuizCase{4670, END_COMPLETED, {32767, 1}}),
                         [](const auto& info) {
                             return std::to_string(info.param.questions) + "_" +
                                    std::to_string(info.param.end) + "_" + std::to_string(info.index);
                         });

// Quizzes of a class end at the same moment: a report waits for the lock of
// another writer and then follows what that writer appended, never inside it.
TEST_F(ScratchTest, ReportWaitsForAnotherWritersLock) {
    const std::string first = Dos("Student Name:         Zoe\n");
    scratch.Write("SCORES.TXT", first);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        int fd = open("SCORES.TXT", O_WRONLY | O_APPEND);
        flock(fd, LOCK_EX);
        (void)!write(ready[1], "x", 1);
        usleep(300'000);   // the quiz must wait all this while
        (void)!write(fd, "other writer\r\n", 14);
        _exit(0);          // closing releases the lock
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    pc_start_script(Script{});
    AppendQuiz(QuizCase{4, END_COMPLETED, {1}}, "Ann", 622303509);
    int status;
    waitpid(child, &status, 0);
    std::string scores = FileBytes("SCORES.TXT");
    EXPECT_EQ(scores.find(first + "other writer\r\nStudent Name:         Ann\r\n"), 0u) << scores;
}
