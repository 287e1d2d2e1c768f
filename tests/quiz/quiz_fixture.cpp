/*
 * Builds quiz databases and key scripts, then plays the scripts against LexorMain. The key helpers
 * only append steps to a Script and return it for chaining; keys are taken and checks run once
 * QuizTest::Run starts the script. Row and Shown serve those checks by reading the screen of the
 * moment.
 */
#include "tests/quiz/quiz_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "formats/dbformat.h"
#include "quiz/lexor.h"
#include "winlib/wnmenu.h"

QuizDef Numbered(int n, const std::string& answer) {
    QuizDef quiz;
    for (int k = 1; k <= n; k++) quiz.questions.push_back({{"Question " + std::to_string(k)}, {answer}});
    return quiz;
}

void WriteQuiz(const std::string& path, const QuizDef& quiz) {
    std::ofstream out(path, std::ios::binary);
    out << DatabaseBytes(quiz);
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
    // With item 0 only the bar key is queued, and the caller supplies what follows.
    if (item) s.Key(item);
    return s;
}

Script& Exit(Script& s) {
    return Menu(s, 'F', 'X').Key(K_ENTER);
}

Script& Loaded(Script& s, const std::string& title) {
    if (title == "No Database") {
        s.Check([] {
            std::string all = pc_snapshot().Dump();
            EXPECT_NE(all.find("Unable to load database file"), std::string::npos) << all;
        });
        s.Key(K_ENTER);
    }
    // The title is captured by value because the check runs later, inside Run.
    return s.Check([title] {
        Snapshot shot = pc_snapshot();
        EXPECT_NE(Row(shot, 3).find(title), std::string::npos) << shot.Dump();
    });
}

Script& Answer(Script& s, const std::string& text) {
    return s.Text(text).Key(K_ENTER);
}

std::string Row(const Snapshot& shot, int r) {
    std::string text = shot.text[r];
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string Shown() {
    Snapshot shot = pc_snapshot();
    // Takes 70 cells of row 5 from column 2; a blank line gives "", which tests read as no
    // question shown.
    std::string text = shot.At(5, 2, 70);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void QuizTest::SetUp() {
    scratch.Enter("lexor-quiz");
    dir = scratch.path;
    setenv("PATH", LEXORA_BINARY_DIR, 1);
    // A fixed zone lets tests compare report times as exact text.
    setenv("TZ", "UTC", 1);
    tzset();
}

void QuizTest::TearDown() {
    scratch.Leave();
}

int QuizTest::Run(const std::vector<std::string>& args, Script script, ScriptClock clock) {
    Script full;
    if (pass_opening) full.Key(K_ENTER);
    for (Script::Step& step : script.steps) full.steps.push_back(step);
    pc_start_script(full, clock);
    if (before) before();
    std::vector<std::string> words{"LEXOR"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers aim into the strings of words, so words must not change from here on. For
    // {"quiz"} argc is 2; the closing null is not counted.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    try {
        return pc_run_scripted([&] { LexorMain(int(words.size()), argv.data()); });
    } catch (const ScriptExhausted& e) {
        ADD_FAILURE() << "the key script ran out; the screen:\n" << e.screen;
        // ADD_FAILURE does not throw by default, so a value outside the exit statuses 0 to 255 is
        // returned.
        return -2;
    }
}
