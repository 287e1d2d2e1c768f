#include "unit_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "compiler/dbformat.h"
#include "quiz/lexor.h"

std::string QuizBytes(const UnitQuiz& quiz) {
    const int n = int(quiz.questions.size());
    const uint32_t text_start = 152 + 14 * uint32_t(n);
    std::string text;
    DBHEADER h{};
    std::snprintf(h.Title, sizeof h.Title, "%s", quiz.title.c_str());
    std::snprintf(h.ScoreFile, sizeof h.ScoreFile, "%s", quiz.score_file.c_str());
    h.QuestionCount = int16_t(n);
    h.TimeLimit = quiz.time_limit;
    h.ModeLock = quiz.mode_lock;
    h.NoAnswerDisplay = quiz.no_answer_display;
    std::string bytes(152 + 14 * size_t(n), '\0');
    auto* p = reinterpret_cast<uint8_t*>(bytes.data());
    for (int i = 0; i < n; i++) {
        const UnitQuestion& q = quiz.questions[i];
        INDEXENTRY e{};
        e.Weight = q.weight;
        h.TotalWeight += q.weight;
        e.QuestionLines = int16_t(q.lines.size());
        e.QuestionOffset = int32_t(text_start + text.size());
        for (const std::string& line : q.lines) text += line + "\n";
        e.AnswerLines = int16_t(q.answers.size());
        e.AnswerOffset = int32_t(text_start + text.size());
        for (const std::string& line : q.answers) text += line + "\n";
        dbformat::EncodeEntry(e, p + 152 + 14 * i);
    }
    dbformat::put16(p, uint16_t(150 + 14 * n));
    dbformat::EncodeHeader(h, p + 2);
    return bytes + Scrambled(text);
}

std::string Scrambled(const std::string& plain) {
    std::string s = plain;
    for (char& c : s) c = char(uint8_t(c) ^ SCRAMBLE_MASK);
    return s;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool OnScreen(const std::string& text) {
    Snapshot s = pc_snapshot();
    for (const std::string& row : s.text)
        if (row.find(text) != std::string::npos) return true;
    return false;
}

void OpenMainWindow() {
    mainwindow = WnOpen(0, 3, 0, 78, 16, 7, 7);
    ASSERT_NE(mainwindow, nullptr);
}

void UnitTest::SetUp() {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd = cwd;
    char tmpl[] = "/tmp/lexor-unit-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_EQ(chdir(dir.c_str()), 0);
}

void UnitTest::TearDown() {
    if (!old_cwd.empty()) (void)chdir(old_cwd.c_str());
    if (!dir.empty()) std::filesystem::remove_all(dir);
}
