// Reading a database back: header, index and text as the compiler wrote
// them, and the faults the reader names for what the file cannot hold.
#include <string>
#include <vector>

#include "formats/dbread.h"
#include "tests/support/quizdb.h"

namespace {

class DatabaseReader : public ScratchTest {
protected:
    // Writes the bytes and opens them; the test fails unless they open.
    void Open(const std::string& bytes) {
        scratch.Write("QUIZ.LXD", bytes);
        ASSERT_EQ(dbformat::OpenDatabase("QUIZ.LXD", db), DbFault::NONE);
    }
    void TearDown() override {
        dbformat::CloseDatabase(db);
        ScratchTest::TearDown();
    }
    DBFILE db;
};

TestQuiz Sample() {
    TestQuiz quiz;
    quiz.title = "Caf\x82 quiz";
    quiz.time_limit = 90;
    quiz.mode_lock = 2;
    quiz.no_clear = 1;
    quiz.score_file = "SCORES.TXT";
    quiz.questions = {{{"  Indented", "", "after an empty line"}, {"le caf\x82", "", "cafe"}, 3},
                      {{}, {"x"}, 1}};
    return quiz;
}

TEST_F(DatabaseReader, GivesBackHeaderIndexAndEveryLineAsWritten) {
    TestQuiz quiz = Sample();
    Open(DatabaseBytes(quiz));
    EXPECT_EQ(db.HeaderSize, 150 + 28);
    EXPECT_STREQ(db.Header.Title, quiz.title.c_str());
    EXPECT_STREQ(db.Header.ScoreFile, "SCORES.TXT");
    EXPECT_EQ(db.Header.TimeLimit, 90);
    EXPECT_EQ(db.Header.ModeLock, 2);
    EXPECT_EQ(db.Header.NoClear, 1);
    EXPECT_EQ(db.Header.NoAnswerDisplay, 0);
    EXPECT_EQ(db.Header.TotalWeight, 4);

    std::vector<INDEXENTRY> index(2);
    ASSERT_EQ(dbformat::ReadIndex(db, index.data()), DbFault::NONE);
    for (size_t i : {1, 0}) {   // in any order
        SCOPED_TRACE(i);
        DBTEXT text;
        ASSERT_EQ(dbformat::ReadText(db, index[i], text), DbFault::NONE);
        EXPECT_EQ(text.Lines, quiz.questions[i].lines);
        EXPECT_EQ(text.Answers, quiz.questions[i].answers);
        EXPECT_EQ(index[i].Weight, quiz.questions[i].weight);
    }
}

// The quiz refuses a database without questions; the reader does not, so
// that the compiler's own empty database can be read back.
TEST_F(DatabaseReader, OpensADatabaseWithoutQuestions) {
    Open(DatabaseBytes(TestQuiz{}));
    EXPECT_EQ(db.Header.QuestionCount, 0);
    EXPECT_EQ(dbformat::ReadIndex(db, nullptr), DbFault::NONE);
}

TEST_F(DatabaseReader, CutsLongLinesButCountsThemWhole) {
    TestQuiz quiz;
    quiz.questions = {{{std::string(300, 'q'), "next"}, {"a"}, 1}};
    Open(DatabaseBytes(quiz));
    INDEXENTRY e;
    ASSERT_EQ(dbformat::ReadIndex(db, &e), DbFault::NONE);
    DBTEXT text;
    ASSERT_EQ(dbformat::ReadText(db, e, text, 76), DbFault::NONE);
    EXPECT_EQ(text.Lines, (std::vector<std::string>{std::string(76, 'q'), "next"}));
    EXPECT_EQ(text.Longest, 300u);
    // Without a width, 4096 characters.
    quiz.questions[0].lines[0].assign(4097, 'q');
    dbformat::CloseDatabase(db);
    Open(DatabaseBytes(quiz));
    ASSERT_EQ(dbformat::ReadIndex(db, &e), DbFault::NONE);
    ASSERT_EQ(dbformat::ReadText(db, e, text), DbFault::NONE);
    EXPECT_EQ(text.Lines[0], std::string(4096, 'q'));
    // The longest of this question's lines alone.
    quiz.questions[0] = {{"", ""}, {""}, 1};
    dbformat::CloseDatabase(db);
    Open(DatabaseBytes(quiz));
    ASSERT_EQ(dbformat::ReadIndex(db, &e), DbFault::NONE);
    ASSERT_EQ(dbformat::ReadText(db, e, text), DbFault::NONE);
    EXPECT_EQ(text.Longest, 0u);
}

// Each check names its fault, and the entry it found it in.
TEST_F(DatabaseReader, NamesTheEntryAndTheFault) {
    std::string bytes = DatabaseBytes(Sample());
    le_put16(reinterpret_cast<uint8_t*>(&bytes[166 + 6]), 0);
    Open(bytes);
    std::vector<INDEXENTRY> index(2);
    int32_t bad = -1;
    EXPECT_EQ(dbformat::ReadIndex(db, index.data(), &bad), DbFault::ANSWER_LINES);
    EXPECT_EQ(bad, 1);
    EXPECT_STREQ(dbformat::FaultText(DbFault::ANSWER_LINES), "answer line count out of range");
}

// An entry that passes the index checks can still count more lines than
// the text holds before the end of the file.
TEST_F(DatabaseReader, TextThatEndsEarlyIsCutShort) {
    std::string bytes = DatabaseBytes(Sample());
    le_put16(reinterpret_cast<uint8_t*>(&bytes[166]), QUESTION_LINES);
    Open(bytes);
    std::vector<INDEXENTRY> index(2);
    ASSERT_EQ(dbformat::ReadIndex(db, index.data()), DbFault::NONE);
    DBTEXT text;
    EXPECT_EQ(dbformat::ReadText(db, index[1], text), DbFault::TEXT_SHORT);
}

// Each entry check at the ends of its range, on the second entry of
// Sample(): no question lines, its one answer the file's last two bytes.
TEST_F(DatabaseReader, ChecksEachEntryAtTheEndsOfItsRange) {
    const std::string good = DatabaseBytes(Sample());
    const int32_t start = 2 + 150 + 2 * 14, size = int32_t(good.size());
    struct Case {
        size_t field;   // its offset in the entry
        int32_t value;
        DbFault fault;
    };
    const Case cases[] = {
        {0, -1, DbFault::QUESTION_LINES},           {0, 17, DbFault::QUESTION_LINES},   // 16 lines at most
        {0, 16, DbFault::NONE},                     {2, start - 1, DbFault::QUESTION_OUTSIDE},
        {2, start, DbFault::NONE},                  {2, size, DbFault::NONE},
        {2, size + 1, DbFault::QUESTION_OUTSIDE},   {8, start - 1, DbFault::ANSWER_OUTSIDE},
        {8, size + 1, DbFault::ANSWER_OUTSIDE},     {8, size, DbFault::ANSWER_LINES},
        {6, 0, DbFault::ANSWER_LINES},              {6, 2, DbFault::NONE},
        {6, 3, DbFault::ANSWER_LINES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "field " << c.field << " = " << c.value);
        std::string bytes = good;
        auto* entry = reinterpret_cast<uint8_t*>(&bytes[start - 14]);
        if (c.field == 2 || c.field == 8)
            le_put32(entry + c.field, uint32_t(c.value));
        else
            le_put16(entry + c.field, uint16_t(c.value));
        Open(bytes);
        std::vector<INDEXENTRY> index(2);
        int32_t bad = -1;
        EXPECT_EQ(dbformat::ReadIndex(db, index.data(), &bad), c.fault);
        EXPECT_EQ(bad, 1);
        dbformat::CloseDatabase(db);
    }
}

// The header is refused at the ends of what the format holds; the most
// questions it has room for open.
TEST_F(DatabaseReader, RefusesAHeaderOutsideTheFormat) {
    TestQuiz most;
    most.questions.assign(MAX_QUESTIONS, {{}, {"a"}, 1});
    const std::string good = DatabaseBytes(Sample()), full = DatabaseBytes(most);
    const auto with = [](std::string bytes, size_t at, int16_t value) {
        le_put16(reinterpret_cast<uint8_t*>(&bytes[at]), uint16_t(value));
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
        DbFault fault;
    } cases[] = {
        {"the most questions", full, DbFault::NONE},
        {"one question more", with(full, 2 + 71, MAX_QUESTIONS + 1), DbFault::QUESTION_COUNT},
        {"a count below 0", with(good, 2 + 71, -1), DbFault::QUESTION_COUNT},
        {"a header word one too large", with(good, 0, 150 + 2 * 14 + 1), DbFault::HEADER_SIZE},
        {"an index one byte short", good.substr(0, 2 + 150 + 2 * 14 - 1), DbFault::INDEX_SHORT},
        {"a single byte", good.substr(0, 1), DbFault::NO_HEADER_WORD},
    };
    for (const auto& c : cases) {
        scratch.Write("QUIZ.LXD", c.bytes);
        EXPECT_EQ(dbformat::OpenDatabase("QUIZ.LXD", db), c.fault) << c.what;
        dbformat::CloseDatabase(db);
    }
}

// A line ends at its line feed or at the end of the file; at the end, no
// line at all is -1, which an empty line is not.
TEST_F(DatabaseReader, GetsLinesUpToTheEndOfTheFile) {
    scratch.Write("LINES.TXT", Scrambled("abc\n\nd"));
    DOSFILE* fp = dos_fopen("LINES.TXT", "rb");
    ASSERT_NE(fp, nullptr);
    char buf[3];
    bool ended = false;
    EXPECT_EQ(dbformat::GetLine(fp, buf, 2, &ended), 3);
    EXPECT_STREQ(buf, "ab");
    EXPECT_TRUE(ended);
    EXPECT_EQ(dbformat::GetLine(fp, buf, 2, &ended), 0);
    EXPECT_TRUE(ended);
    EXPECT_EQ(dbformat::GetLine(fp, buf, 2, &ended), 1);
    EXPECT_STREQ(buf, "d");
    EXPECT_FALSE(ended);
    EXPECT_EQ(dbformat::GetLine(fp, buf, 2, &ended), -1);
    EXPECT_FALSE(ended);
    dos_fclose(fp);
}

TEST_F(DatabaseReader, RefusalLeavesNothingOpen) {
    scratch.Write("SHORT.LXD", DatabaseBytes(Sample()).substr(0, 100));
    EXPECT_EQ(dbformat::OpenDatabase("SHORT.LXD", db), DbFault::HEADER_SHORT);
    EXPECT_EQ(db.fp, nullptr);
    EXPECT_EQ(dbformat::OpenDatabase("NOSUCH.LXD", db), DbFault::NOT_OPENED);
}

}  // namespace
