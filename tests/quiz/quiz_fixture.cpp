#include "tests/quiz/quiz_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "compiler/dbformat.h"
#include "quiz/lexor.h"
#include "winlib/wnmenu.h"

QuizDef Numbered(int n, const std::string& answer) {
    QuizDef quiz;
    for (int k = 1; k <= n; k++) quiz.questions.push_back({{"Question " + std::to_string(k)}, {answer}});
    return quiz;
}

void WriteQuiz(const std::string& path, const QuizDef& quiz) {
    const int n = int(quiz.questions.size());
    const uint32_t text_start = 152 + 14 * uint32_t(n);
    std::string text;
    std::vector<INDEXENTRY> index;
    DBHEADER h{};
    std::snprintf(h.Title, sizeof h.Title, "%s", quiz.title.c_str());
    std::snprintf(h.ScoreFile, sizeof h.ScoreFile, "%s", quiz.score_file.c_str());
    h.QuestionCount = int16_t(n);
    h.TimeLimit = quiz.time_limit;
    h.ModeLock = quiz.mode_lock;
    h.NoClear = quiz.no_clear;
    h.NoAnswerDisplay = quiz.no_answer_display;
    for (const QuizQuestion& q : quiz.questions) {
        INDEXENTRY e{};
        e.Weight = q.weight;
        h.TotalWeight += q.weight;
        e.QuestionLines = int16_t(q.lines.size());
        e.QuestionOffset = int32_t(text_start + text.size());
        for (const std::string& line : q.lines) text += line + "\n";
        e.AnswerLines = int16_t(q.answers.size());
        e.AnswerOffset = int32_t(text_start + text.size());
        for (const std::string& line : q.answers) text += line + "\n";
        index.push_back(e);
    }
    std::string bytes(152 + 14 * size_t(n), '\0');
    uint8_t* p = reinterpret_cast<uint8_t*>(bytes.data());
    dbformat::put16(p, uint16_t(150 + 14 * n));
    dbformat::EncodeHeader(h, p + 2);
    for (int i = 0; i < n; i++) dbformat::EncodeEntry(index[i], p + 152 + 14 * i);
    for (char& c : text) c = char(uint8_t(c) ^ SCRAMBLE_MASK);
    std::ofstream out(path, std::ios::binary);
    out << bytes << text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

Script& Menu(Script& s, char bar, char item) {
    s.Key(MenuAltKey(bar));
    if (item) s.Key(item);
    return s;
}

Script& Exit(Script& s) {
    return Menu(s, 'F', 'X').Key(13);
}

Script& Answer(Script& s, const std::string& text) {
    return s.Text(text).Key(13);
}

std::string Row(const Snapshot& shot, int r) {
    std::string text = shot.text[r];
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string Shown() {
    Snapshot shot = pc_snapshot();
    std::string text = shot.At(5, 2, 70);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void QuizTest::SetUp() {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd = cwd;
    char tmpl[] = "/tmp/lexor-quiz-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    setenv("PATH", LEXORA_BINARY_DIR, 1);
    setenv("TZ", "UTC", 1);
    tzset();
}

void QuizTest::TearDown() {
    if (!old_cwd.empty()) (void)chdir(old_cwd.c_str());
    if (!dir.empty()) std::filesystem::remove_all(dir);
}

int QuizTest::Run(const std::vector<std::string>& args, Script script, ScriptClock clock) {
    Script full;
    if (pass_opening) full.Key(13);
    for (Script::Step& step : script.steps) full.steps.push_back(step);
    pc_start_script(full, clock);
    if (before) before();
    std::vector<std::string> words{"LEXOR"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    try {
        return pc_run_scripted([&] { LexorMain(int(words.size()), argv.data()); });
    } catch (const ScriptExhausted& e) {
        ADD_FAILURE() << "the key script ran out; the screen:\n" << e.screen;
        return -2;
    }
}
