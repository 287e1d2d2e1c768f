// Loading a database, reading its lines, and showing a question with its
// points and accepted answers.
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "formats/dbformat.h"
#include "quiz/lexor.h"
#include "unit_fixture.h"

namespace {

// Later checks depend on these exact texts and weights. With their line ends the first question
// and its answer take 19 + 6 bytes, which places the second question, and the weights add up to 4.
UnitQuiz TwoQuestions() {
    UnitQuiz quiz;
    quiz.questions = {{{"Capital of France?"}, {"Paris"}, 1}, {{"Two plus two?"}, {"4", "four"}, 3}};
    return quiz;
}

void Name(Quiz& q, const char* name) {
    std::strcpy(q.lxfp_name, name);
}

// The question window open, and QUIZ.LXD of two questions naming this
// score file about to be loaded.
void ScoredQuiz(Quiz& q, const char* score_file) {
    OpenMainWindow(q);
    UnitQuiz quiz = TwoQuestions();
    // A score file named in the header makes load_database ask for the student's name, so a script
    // for this quiz must supply one.
    quiz.score_file = score_file;
    WriteBytes("QUIZ.LXD", QuizBytes(quiz));
    Name(q, "QUIZ.LXD");
}

// The files the process has open, as the host counts them.
size_t OpenFiles() {
    // The count includes the descriptor the directory iterator itself holds. That one is there on
    // every call, so two counts can be compared, but a single count is one too high.
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) n++;
    return n;
}

struct LoadCase {
    const char* what;
    std::string title;
    int16_t time_limit, mode_lock;
    const char* shown_title;
    bool timer;
    int16_t mode;
};

class Loader : public UnitTest {};
class Question : public UnitTest {};

class Loading : public UnitTest, public ::testing::WithParamInterface<LoadCase> {};
void PrintTo(const LoadCase& c, std::ostream* os) {
    *os << c.what;
}

TEST_P(Loading, KeepsHeaderIndexAndStartsTheClock) {
    const LoadCase& c = GetParam();
    ScriptClock clock;
    pc_start_script(Script{}, clock);
    OpenMainWindow(q);
    UnitQuiz quiz = TwoQuestions();
    quiz.title = c.title;
    quiz.time_limit = c.time_limit;
    quiz.mode_lock = c.mode_lock;
    WriteBytes("QUIZ.LXD", QuizBytes(quiz));
    Name(q, "quiz.lxd");
    q.QuizMode = MODE_SEQUENTIAL;

    ASSERT_EQ(load_database(q), 1);
    EXPECT_NE(q.lxfp, nullptr);
    EXPECT_EQ(q.Header.QuestionCount, 2);
    EXPECT_EQ(q.Header.TotalWeight, 4);
    EXPECT_EQ(q.Index[1].AnswerLines, 2);
    EXPECT_EQ(q.Index[1].Weight, 3);
    EXPECT_EQ(q.Index[1].QuestionOffset, 180 + 19 + 6);
    EXPECT_EQ(SetSize(q.Answered), 2);
    EXPECT_EQ(SetTrue(q.Answered), 0);
    EXPECT_EQ(SetSize(q.Correct), 2);
    EXPECT_EQ(q.StartTime, clock.calendar);
    EXPECT_EQ(q.StopTime, clock.calendar + c.time_limit);
    EXPECT_EQ(q.Timer, c.timer);
    EXPECT_FALSE(q.TimeOut);
    EXPECT_EQ(q.QuizMode, c.mode);
    EXPECT_TRUE(OnScreen(std::string(" ") + c.shown_title + " "));
}

INSTANTIATE_TEST_SUITE_P(
    LoadHeaders, Loading,
    ::testing::Values(LoadCase{"titled with a time limit and a random lock", "Geography", 600, 2,
                               "Geography", true, 2},
                      LoadCase{"untitled, free order", "", 0, 0, "Question", false, 1}),
    [](const auto& info) { return std::string(info.param.timer ? "Timed" : "Untimed"); });

// Each damage turns a good database into one that must be refused, for the
// reason given.
struct Damage {
    // apply changes the bytes of a good file in place. reason must equal the text from LoadRefusal
    // word for word; EdgeDatabase uses the same struct and leaves it empty.
    const char* name;
    std::function<void(std::string&)> apply;
    const char* reason;
};

// Positions count from the start of the file, so a header field lies 2 bytes further on than its
// offset in the header. The bytes must already exist, since the string is not made longer.
void Put16(std::string& b, size_t at, uint16_t v) {
    le_put16(reinterpret_cast<uint8_t*>(&b[at]), v);
}
void Put32(std::string& b, size_t at, uint32_t v) {
    le_put32(reinterpret_cast<uint8_t*>(&b[at]), v);
}
// The index starts after the 2-byte size word and the 150-byte header, and an entry takes 14
// bytes. Within an entry the damages use the question line count at 0, the question offset at 2,
// the answer line count at 6 and the answer offset at 8.
constexpr size_t kEntry0 = 152, kEntry1 = 166;
// The bytes from the second question's answers to the end of the file.
uint16_t AnswerBytesLeft(const std::string& b) {
    // For TwoQuestions this is 7: "4" and "four" with their line ends.
    return uint16_t(b.size() - le_get32(reinterpret_cast<const uint8_t*>(&b[kEntry1 + 8])));
}

class DamagedDatabase : public UnitTest, public ::testing::WithParamInterface<Damage> {};
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

TEST_P(DamagedDatabase, IsRefusedAndLeavesNoDatabase) {
    pc_start_script(Script{}
                        .Check([] {
                            EXPECT_TRUE(OnScreen("Unable to load database file"));
                            EXPECT_TRUE(OnScreen("BAD.LXD"));
                        })
                        .Key(K_ENTER));
    OpenMainWindow(q);
    WriteBytes("GOOD.LXD", QuizBytes(TwoQuestions()));
    Name(q, "GOOD.LXD");
    ASSERT_EQ(load_database(q), 1);
    q.SeqNo = 1;   // an attempt under way, and over
    q.CurWeight = 1;
    mark_reported(q);

    std::string bytes = QuizBytes(TwoQuestions());
    GetParam().apply(bytes);
    WriteBytes("BAD.LXD", bytes);
    Name(q, "BAD.LXD");
    EXPECT_EQ(load_database(q), 0);
    EXPECT_STREQ(LoadRefusal(q), GetParam().reason);
    EXPECT_EQ(q.lxfp, nullptr);
    EXPECT_EQ(q.Index, nullptr);
    EXPECT_EQ(q.Answered, nullptr);
    EXPECT_EQ(q.Correct, nullptr);
    EXPECT_EQ(q.Header.QuestionCount, 0);
    EXPECT_EQ(q.SeqNo, 0);   // and a fresh attempt
    EXPECT_EQ(q.CurWeight, 0);
    EXPECT_FALSE(q.QuizDone);
    EXPECT_FALSE(OnScreen("Unable to load database file"));

    Name(q, "GOOD.LXD");   // and a good one loads as before, without the refusal
    EXPECT_EQ(load_database(q), 1);
    EXPECT_EQ(LoadRefusal(q), nullptr);
}

// A complete header needs 152 bytes and a complete index 180, so 151 and 179 are each one short.
// Byte 179 is also the last of the index and too early for a text. An answer line takes at least
// its line end, so there cannot be more lines than bytes left: 8 are refused where 7 remain.
INSTANTIATE_TEST_SUITE_P(
    Refused, DamagedDatabase,
    ::testing::Values(
        Damage{"NoQuestions", [](std::string& b) { b = QuizBytes(UnitQuiz{}); }, "question count out of range"},
        Damage{"TooManyQuestions",
               [](std::string& b) {
                   // The size word is changed along with the count. Otherwise the two would
                   // disagree, and the count's own limit would not be what is tested.
                   Put16(b, 2 + 71, uint16_t(MAX_QUESTIONS + 1));
                   Put16(b, 0, uint16_t(150 + 14 * (MAX_QUESTIONS + 1)));
               },
               "question count out of range"},
        Damage{"NegativeQuestionCount",
               [](std::string& b) {
                   // Three entries fewer than none make 150 - 42 = 108, so the size word agrees
                   // with the negative count and the refusal has to come from the range check.
                   Put16(b, 2 + 71, uint16_t(-3));
                   Put16(b, 0, uint16_t(150 - 42));
               },
               "question count out of range"},
        Damage{"EmptyFile", [](std::string& b) { b.clear(); }, "no header-size word"},
        Damage{"OneByte", [](std::string& b) { b.resize(1); }, "no header-size word"},
        Damage{"HeaderCutShort", [](std::string& b) { b.resize(100); }, "header cut short"},
        Damage{"HeaderOneByteShort", [](std::string& b) { b.resize(151); }, "header cut short"},
        Damage{"IndexCutShort", [](std::string& b) { b.resize(kEntry1 + 4); }, "index cut short"},
        Damage{"IndexOneByteShort", [](std::string& b) { b.resize(kEntry1 + 13); }, "index cut short"},
        Damage{"HeaderSizeWordWrong", [](std::string& b) { Put16(b, 0, 999); },
               "header size disagrees with the question count"},
        Damage{"HeaderSizeWordOneOff", [](std::string& b) { Put16(b, 0, 150 + 28 - 1); },
               "header size disagrees with the question count"},
        Damage{"QuestionOffsetPastTheEnd",
               [](std::string& b) { Put32(b, kEntry0 + 2, uint32_t(b.size() + 10)); },
               "question text outside the file"},
        Damage{"QuestionOffsetInsideTheIndex", [](std::string& b) { Put32(b, kEntry0 + 2, kEntry1 + 13); },
               "question text outside the file"},
        Damage{"AnswerOffsetPastTheEnd",
               [](std::string& b) { Put32(b, kEntry1 + 8, uint32_t(b.size() + 1)); },
               "answer text outside the file"},
        Damage{"AnswerOffsetInsideTheIndex", [](std::string& b) { Put32(b, kEntry1 + 8, 20); },
               "answer text outside the file"},
        Damage{"MoreAnswerLinesThanTheFileHolds", [](std::string& b) { Put16(b, kEntry1 + 6, 500); },
               "answer line count out of range"},
        Damage{"OneAnswerLineMoreThanBytesLeft",
               [](std::string& b) { Put16(b, kEntry1 + 6, uint16_t(AnswerBytesLeft(b) + 1)); },
               "answer line count out of range"},
        Damage{"NoAnswerLines", [](std::string& b) { Put16(b, kEntry1 + 6, 0); },
               "answer line count out of range"},
        Damage{"NegativeQuestionLines", [](std::string& b) { Put16(b, kEntry0, uint16_t(-1)); },
               "question line count out of range"},
        Damage{"TooManyQuestionLines", [](std::string& b) { Put16(b, kEntry0, QUESTION_LINES + 1); },
               "question line count out of range"}),
    [](const auto& info) { return std::string(info.param.name); });

// Entries at the edges of what the checks allow still load.
class EdgeDatabase : public UnitTest, public ::testing::WithParamInterface<Damage> {};

// The test stops at the load. No question is asked, because an entry at the very edge may have no
// text behind it.
TEST_P(EdgeDatabase, IsAccepted) {
    pc_start_script(Script{});
    OpenMainWindow(q);
    std::string bytes = QuizBytes(TwoQuestions());
    GetParam().apply(bytes);
    WriteBytes("EDGE.LXD", bytes);
    Name(q, "EDGE.LXD");
    EXPECT_EQ(load_database(q), 1);
    EXPECT_EQ(LoadRefusal(q), nullptr);
}

// These mirror the refusals by the smallest step: an offset equal to the file size passes, 7
// answer lines in 7 bytes pass, and QUESTION_LINES itself passes where one more does not. A
// question may have no lines, but it must have an answer.
INSTANTIATE_TEST_SUITE_P(
    Accepted, EdgeDatabase,
    ::testing::Values(
        Damage{"QuestionOffsetAtTheEnd", [](std::string& b) { Put32(b, kEntry0 + 2, uint32_t(b.size())); }, ""},
        Damage{"AnswerLinesAsManyAsBytesLeft", [](std::string& b) { Put16(b, kEntry1 + 6, AnswerBytesLeft(b)); },
               ""},
        Damage{"AllQuestionLines", [](std::string& b) { Put16(b, kEntry0, QUESTION_LINES); }, ""},
        Damage{"NoQuestionLines", [](std::string& b) { Put16(b, kEntry0, 0); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file is a failed open rather than an empty database.
TEST_F(Loader, MissingDatabaseShowsTheLoadBox) {
    pc_start_script(Script{}.Check([] { EXPECT_TRUE(OnScreen("NOSUCH.LXD")); }).Key(K_ENTER));
    OpenMainWindow(q);
    Name(q, "NOSUCH.LXD");
    EXPECT_EQ(load_database(q), 0);
    // The refusal has its own reason, apart from "no header-size word", which a file that exists
    // but is empty gets.
    EXPECT_STREQ(LoadRefusal(q), "the file cannot be opened");
    EXPECT_EQ(q.lxfp, nullptr);
}

TEST_F(Loader, ManyLoadsInARowKeepNoFileOpen) {
    pc_start_script(Script{});
    OpenMainWindow(q);
    WriteBytes("QUIZ.LXD", QuizBytes(TwoQuestions()));
    Name(q, "QUIZ.LXD");
    ASSERT_EQ(load_database(q), 1);
    // Counted after the first load, since a loaded database keeps its file open. Each later load
    // must close the one before it; 1500 rounds go past the common limit of 1024 open files, so a
    // leak would also show as a failed load.
    const size_t open = OpenFiles();
    for (int i = 0; i < 1500; i++) ASSERT_EQ(load_database(q), 1) << "load " << i;
    EXPECT_EQ(OpenFiles(), open);
}

// Any score file needs the name, one of a single letter too.
TEST_F(Loader, ScoreFileOfOneLetterAsksForTheName) {
    // The name is typed while load_database runs, so the script must be ready before the call.
    pc_start_script(Script{}
                        .Check([] { EXPECT_TRUE(OnScreen("Please Enter Your Name")); })
                        .Text("Ann")
                        .Key(K_ENTER));
    ScoredQuiz(q, "S");
    ASSERT_EQ(load_database(q), 1);
    EXPECT_STREQ(q.StudentName, "Ann");
}

TEST_F(Loader, ScoreFileAsksForANameUntilOneIsGivenThenStartsTheClock) {
    auto prompt = [] { EXPECT_TRUE(OnScreen("Please Enter Your Name")); };
    ScriptClock clock;
    // Esc and an empty Enter each bring the prompt back. The wait of 5000 milliseconds comes
    // before the name is given, so a clock started only afterwards is at least 5 seconds past the
    // calendar time.
    pc_start_script(Script{}
                        .Check(prompt)
                        .Key(K_ESC)
                        .Check(prompt)
                        .Key(K_ENTER)
                        .Check(prompt)
                        .Wait(5000)
                        .Text("Ann")
                        .Key(K_ENTER),
                    clock);
    ScoredQuiz(q, "SCORES.TXT");
    // A name left from an earlier student must neither satisfy the prompt nor survive it.
    std::strcpy(q.StudentName, "Old");

    ASSERT_EQ(load_database(q), 1);
    EXPECT_STREQ(q.StudentName, "Ann");
    EXPECT_GE(q.StartTime, clock.calendar + 5);
    EXPECT_FALSE(OnScreen("Please Enter Your Name"));
}

// Without memory for the name window the prompt could never end: the load
// fails instead.
TEST_F(Loader, NameWindowThatCannotOpenFailsTheLoad) {
    // The first load runs through and notes how many allocations had been made when the prompt
    // appeared; the second repeats the same steps with one of them failing. The script therefore
    // holds a name for the first load and just an Enter for the second one's error box.
    long at_prompt = 0;
    pc_start_script(Script{}
                        .Check([&] { at_prompt = WnMallocCount(); })
                        .Text("Ann")
                        .Key(K_ENTER)
                        .Check([] { EXPECT_TRUE(OnScreen("Insufficient memory")); })
                        .Key(K_ENTER));
    ScoredQuiz(q, "SCORES.TXT");

    // The count runs on across loads, so at_prompt - before is the number of allocations up to the
    // prompt. If that is 10, the tenth is the editor's buffer, the eighth and ninth belong to the
    // window, and the ninth is made to fail. This holds while both loads allocate in the same
    // order.
    long before = WnMallocCount();
    ASSERT_EQ(load_database(q), 1);
    // The window's two blocks come just before the line editor's buffer.
    WnMallocFailAt(at_prompt - before - 1);
    EXPECT_EQ(load_database(q), 0);
    EXPECT_STREQ(LoadRefusal(q), "no window for the student's name");
    EXPECT_EQ(q.lxfp, nullptr);
    EXPECT_EQ(q.Index, nullptr);
    EXPECT_EQ(q.Answered, nullptr);
    EXPECT_EQ(q.Header.QuestionCount, 0);
    // The title must no longer name the database that was loaded before the failure.
    EXPECT_TRUE(OnScreen(" No Database "));
}

TEST_F(Question, LongLineIsCutAndTheNextLineStillRead) {
    std::string path = "LINES";
    WriteBytes(path, Scrambled(std::string(250, 'x') + "\n\nnext\n") + Scrambled("tail"));
    DOSFILE* fp = dos_fopen(path.c_str(), "rb");
    ASSERT_NE(fp, nullptr);

    std::vector<char> buf(193);   // exactly max + 1: the sanitizer sees any overrun
    ASSERT_EQ(GetLine(buf.data(), 192, fp), buf.data());
    EXPECT_EQ(std::string(buf.data()), std::string(192, 'x'));
    // The 58 characters beyond the limit are skipped and not handed out as a line of their own.
    // The next line is the blank one: an empty string with a pointer that is not null, which tells
    // it from the end of the file.
    ASSERT_NE(GetLine(buf.data(), 192, fp), nullptr);
    EXPECT_STREQ(buf.data(), "");
    ASSERT_NE(GetLine(buf.data(), 192, fp), nullptr);
    EXPECT_STREQ(buf.data(), "next");
    // The last line has no line end and still counts as a line; the null comes with the call after
    // it.
    ASSERT_NE(GetLine(buf.data(), 192, fp), nullptr);
    EXPECT_STREQ(buf.data(), "tail");
    EXPECT_EQ(GetLine(buf.data(), 192, fp), nullptr);
    dos_fclose(fp);
}

// Copies the texts from head to tail, so a comparison checks their order too. A quiz without a
// list gives an empty vector.
std::vector<std::string> Answers(const Quiz& q) {
    std::vector<std::string> out;
    if (!q.AnswerList) return out;
    for (LISTNODE* n = q.AnswerList->head; n; n = n->next) out.push_back(static_cast<char*>(n->item));
    return out;
}

TEST_F(Question, AskShowsThirteenLinesThePointsAndLoadsTheAnswers) {
    pc_start_script(Script{});
    OpenMainWindow(q);
    UnitQuiz quiz;
    UnitQuestion question;
    for (int i = 1; i <= 16; i++) question.lines.push_back("Line " + std::to_string(i));
    question.answers = {"4", "four", std::string(250, 'y')};
    question.weight = 1;
    quiz.questions = {question, {{"Other"}, {"x"}, 7}};
    WriteBytes("QUIZ.LXD", QuizBytes(quiz));
    Name(q, "QUIZ.LXD");
    ASSERT_EQ(load_database(q), 1);

    ASSERT_EQ(ask(q, 0), 1);
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.At(4, 1, 78), std::string(78, ' '));
    for (int i = 1; i <= 13; i++) {
        std::string text = "Line " + std::to_string(i);
        EXPECT_EQ(s.At(4 + i, 2, int(text.size()) + 1), text + " ") << "row " << 4 + i;
    }
    EXPECT_EQ(s.At(18, 1, 78), std::string(78, ' '));
    EXPECT_STREQ(q.PointsText, " 12.50 points ");
    EXPECT_EQ(Answers(q), (std::vector<std::string>{"4", "four", std::string(192, 'y')}));

    ASSERT_EQ(ask(q, 1), 1);
    EXPECT_EQ(pc_snapshot().At(5, 2, 6), "Other ");
    EXPECT_EQ(pc_snapshot().At(6, 2, 6), "      ");
    EXPECT_STREQ(q.PointsText, " 87.50 points ");
    EXPECT_EQ(Answers(q), (std::vector<std::string>{"x"}));

    // No question past either end of the index is asked.
    for (int16_t outside : {int16_t(2), int16_t(-1)}) {
        EXPECT_EQ(ask(q, outside), ASK_FAILED) << outside;
        EXPECT_EQ(q.AnswerList, nullptr);
    }
}

// A blank line inside a question is a line of it, not damage.
TEST_F(Question, BlankLineOfAQuestionIsShown) {
    pc_start_script(Script{});
    OpenMainWindow(q);
    UnitQuiz quiz;
    quiz.questions = {{{"First", "", "Third"}, {"x"}, 1}};
    WriteBytes("QUIZ.LXD", QuizBytes(quiz));
    Name(q, "QUIZ.LXD");
    ASSERT_EQ(load_database(q), 1);

    ASSERT_EQ(ask(q, 0), ASK_SHOWN);
    Snapshot s = pc_snapshot();
    EXPECT_EQ(s.At(5, 2, 6), "First ");
    // The blank line keeps its row, so the third line stands on row 7 and does not move up.
    EXPECT_EQ(s.At(6, 2, 6), "      ");
    EXPECT_EQ(s.At(7, 2, 6), "Third ");
    EXPECT_EQ(Answers(q), (std::vector<std::string>{"x"}));
}

// Whichever allocation of ask fails (the list, an answer's copy or its
// node), the question is shown without answers; the sweep ends with the
// first run in which no allocation failed.
TEST_F(Question, NoMemoryForTheAnswersFailsTheQuestion) {
    // n is the allocation that fails, counted from the call to WnMallocFailAt. Every pass starts
    // from a new window and a newly loaded database, so the passes do not depend on each other.
    for (long n = 1;; n++) {
        SCOPED_TRACE(n);
        if (q.mainwindow) WnClose(q.mainwindow);
        // The box is gone by the time ask returns, so the script notes it while it is up.
        bool boxed = false;
        // A failing pass waits for a key twice, and the answer box is on the screen at the second
        // wait. The pass without a failure leaves these keys unused.
        pc_start_script(Script{}
                            .Key(K_ENTER)
                            .Check([&] { boxed = OnScreen("Insufficient memory for answer"); })
                            .Key(K_ENTER));
        OpenMainWindow(q);
        WriteBytes("QUIZ.LXD", QuizBytes(TwoQuestions()));
        Name(q, "QUIZ.LXD");
        ASSERT_EQ(load_database(q), 1);
        long before = WnMallocCount();
        WnMallocFailAt(n);
        int16_t asked = ask(q, 1);
        // Switches the failure off again, so that a number not yet reached cannot hit a later
        // allocation, such as those of the next pass.
        WnMallocFailAt(0);
        EXPECT_TRUE(OnScreen("Two plus two?"));
        // A failed try is counted as well, so fewer than n tries mean that the nth never came and
        // nothing failed. The list, two copies and two nodes make 5 allocations, which ask passes
        // unharmed from n = 6 on, or later if it makes more.
        if (WnMallocCount() - before < n) {
            EXPECT_EQ(asked, 1);
            EXPECT_NE(q.AnswerList, nullptr);
            EXPECT_GT(n, 3);   // the list and two answers with their nodes
            break;
        }
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(boxed);
        // A list filled halfway must be released as a whole, so that no answer is judged against a
        // part of the accepted lines.
        EXPECT_EQ(q.AnswerList, nullptr);
    }
}

}  // namespace

// The index and both sets come from the allocator: without memory for any of
// them the load fails with its box and keeps nothing. The format's largest
// index loads.
TEST_F(Loader, NoMemoryForIndexOrSetsKeepsNoDatabase) {
    // Works like the sweep over ask: each pass fails one allocation later, until a load needs
    // fewer than n.
    UnitQuiz quiz = TwoQuestions();
    for (long n = 1;; n++) {
        SCOPED_TRACE(n);
        pc_start_script(Script{}.Check([] { EXPECT_TRUE(OnScreen("Insufficient memory")); }).Key(K_ENTER));
        WriteBytes("QUIZ.LXD", QuizBytes(quiz));
        Name(q, "QUIZ.LXD");
        long before = WnMallocCount();
        WnMallocFailAt(n);
        int16_t loaded = load_database(q);
        // The failure is switched off before the results are read, and stays off for the large
        // database after the loop.
        WnMallocFailAt(0);
        if (WnMallocCount() - before < n) {
            EXPECT_EQ(loaded, 1);
            EXPECT_GT(n, 3);   // the index and the two sets
            break;
        }
        EXPECT_EQ(loaded, 0);
        // The reason's wording may differ with the allocation that failed, so just its presence is
        // checked.
        EXPECT_NE(LoadRefusal(q), nullptr);
        EXPECT_EQ(q.lxfp, nullptr);
        EXPECT_EQ(q.Index, nullptr);
        EXPECT_EQ(q.Answered, nullptr);
        EXPECT_EQ(q.Correct, nullptr);
    }
    UnitQuiz full;
    // Exactly MAX_QUESTIONS, the highest count the range check lets through; one more is among the
    // refused databases.
    full.questions.assign(MAX_QUESTIONS, UnitQuestion{{"Q"}, {"A"}, 1});
    pc_start_script(Script{});
    OpenMainWindow(q);
    WriteBytes("QUIZ.LXD", QuizBytes(full));
    ASSERT_EQ(load_database(q), 1);
    // The last entry is read back to show that the whole index arrived and not just its beginning.
    EXPECT_EQ(q.Index[MAX_QUESTIONS - 1].Weight, 1);
}
