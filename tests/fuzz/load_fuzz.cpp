// links: lxquiz
// The database loader with any bytes for a database: every question of a
// database it accepts is asked and judged, one answer right and the next
// wrong, so the index, the text reads, the answer list and the
// correct-answer box all meet the input.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/dbformat.h"
#include "platform/pcdefs.h"
#include "platform/scripted.h"
#include "quiz/lexor.h"

namespace {

const char* const kFile = "FUZZ.LXD";

char scratch[] = "/tmp/lexora-load-fuzz-XXXXXX";

void leave_scratch() {
    std::remove(kFile);
    rmdir(scratch);
}

// The fuzzer writes its database into a folder of its own, gone at the end.
bool enter_scratch() {
    static bool entered = false;
    if (entered) return true;
    if (!mkdtemp(scratch) || chdir(scratch) != 0) return false;
    std::atexit(leave_scratch);
    entered = true;
    return true;
}

void ask_all(int16_t count) {
    for (int16_t q = 0; q < count && q < Header.QuestionCount; q++) {
        if (ask(q) != ASK_SHOWN) continue;
        if (q % 2 == 0 && AnswerList && AnswerList->head)
            std::snprintf(Response, sizeof Response, "%s", static_cast<const char*>(AnswerList->head->item));
        else
            std::strcpy(Response, "  no  such   answer ");
        fmtresp(Response);
        SeqNo = q;
        judge();
        put_status();
    }
    KillAnswer();
}

void run(int16_t count) {
    mainwindow = WnOpen(0, 3, 0, SCREEN_COLS - 2, 16, 7, 7);
    scorewindow = WnOpen(0, 21, 0, SCREEN_COLS - 2, 2, 7, 7);
    std::strcpy(lxfp_name, kFile);
    if (load_database()) ask_all(count);
    WnClose(scorewindow);
    WnClose(mainwindow);
    scorewindow = mainwindow = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!enter_scratch()) return 0;
    FILE* f = std::fopen(kFile, "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    // Keys for the name prompt, every error box and every correct-answer box.
    int16_t count = 0;
    if (size >= 2 + DBHEADER_BYTES) count = int16_t(le_get16(data + 2 + 71));
    if (count < 0 || count > MAX_QUESTIONS) count = 0;
    Script script;
    script.Text("A").Key(K_ENTER);
    for (int i = 0; i < count + 4; i++) script.Key(K_ENTER);
    pc_start_script(script);
    try {
        pc_run_scripted([&] { run(count); });
    } catch (const ScriptExhausted&) {
        // A box more than the keys cover: the run ends there.
    }
    reset_quiz();
    KillAnswer();
    return 0;
}
