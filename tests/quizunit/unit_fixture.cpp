#include "unit_fixture.h"

#include <fstream>

#include "quiz/lexor.h"
#include "winlib/wnmalloc.h"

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

void StartWithoutMemory() {
    pc_start_script(Script{}.Check([] { EXPECT_TRUE(OnScreen("Insufficient memory")); }).Key(K_ENTER));
    WnMallocFailAt(1);
}

void OpenMainWindow(Quiz& q) {
    q.mainwindow = WnOpen(0, 3, 0, 78, 16, 7, 7);
    ASSERT_NE(q.mainwindow, nullptr);
}

void FreeQuiz(Quiz& q) {
    reset_quiz(q);
    KillAnswer(q);
    if (q.scorewindow) WnClose(q.scorewindow);
    if (q.mainwindow) WnClose(q.mainwindow);
    // Cleared so that a repeated call closes neither window twice.
    q.scorewindow = q.mainwindow = nullptr;
}
