// The scripted front: keys from a script, a virtual clock, and snapshots of
// video memory, so that tests drive the programs as a person would.
#include "platform/scripted.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>

#include "platform/cp437.h"
#include "platform/hostclock.h"

namespace {

// Tests queue keys, waits and checks in a script; installing it resets the PC and puts a front
// over it that replays the steps as the program polls for keys. Virtual time moves only when a
// wait step is consumed, an empty script is polled with a timeout, or the program sleeps. Leaving
// the program and running out of script both surface as exceptions, so control returns to the
// test. Snapshots read video memory directly, which is why showing the screen does nothing here.
constexpr uint32_t kDayMs = 86'400'000;
// Polls that let no time pass, or find the script empty, before the program
// is taken to loop for ever.
constexpr long kMaxEmptyPolls = 200'000;

class ScriptedFront : public PcFront {
public:
    ScriptedFront(Script script, ScriptClock clock)
        : steps_(script.steps.begin(), script.steps.end()),
          calendar_(clock.calendar), day_ms_(clock.day_ms % kDayMs) {}

    void Show() override {}

    int ReadKey(int wait_ms) override {
        for (;;) {
            RunChecks();
            if (steps_.empty()) return EmptyPoll(wait_ms);
            Script::Step& step = steps_.front();
            if (step.kind == Script::Step::KEY) {
                int key = step.value;
                steps_.pop_front();
                empty_polls_ = 0;
                return key;
            }
            // A wait: a blocking read lets all of it pass, a timed read as
            // much as it is prepared to wait.
            int pass = wait_ms < 0 ? step.value : std::min(step.value, wait_ms);
            Advance(pass);
            if (pass > 0) empty_polls_ = 0;
            step.value -= pass;
            if (step.value > 0) return pass > 0 ? KEY_NONE : EmptyPoll(0);
            steps_.pop_front();
            if (wait_ms >= 0) {
                wait_ms -= pass;
                if (wait_ms == 0 && !NextIsKey()) return KEY_NONE;
            }
        }
    }

    uint32_t DayMillis() override { return day_ms_; }
    int32_t MillisToNextSecond() override { return int32_t(1000 - elapsed_ms_ % 1000); }
    int32_t CalendarTime() override {
        return static_cast<int32_t>(calendar_ + elapsed_ms_ / 1000);
    }
    void Sleep(int ms) override { Advance(std::max(ms, 0)); }
    // A wait for something outside the program (another process's lock)
    // takes real time, and the virtual clock goes along.
    void Nap(int ms) override {
        host_sleep_ms(ms);
        Sleep(ms);
    }
    [[noreturn]] void Exit(int status) override { throw PcExit{status}; }

private:
    void Advance(int ms) {
        elapsed_ms_ += ms;
        // Wraps at midnight, 86,399,990 + 20 giving 10, while elapsed_ms_ runs on so the calendar
        // never steps back.
        day_ms_ = static_cast<uint32_t>((day_ms_ + static_cast<uint64_t>(ms)) % kDayMs);
    }

    bool NextIsKey() {
        RunChecks();
        return !steps_.empty() && steps_.front().kind == Script::Step::KEY;
    }

    void RunChecks() {
        while (!steps_.empty() && steps_.front().kind == Script::Step::CHECK) {
            // Taken out and popped before the call, so a check that reads keys itself or throws is
            // not run again.
            std::function<void()> fn = std::move(steps_.front().fn);
            steps_.pop_front();
            if (fn) fn();
        }
    }

    // A poll that gets no key and, with an empty script, lets wait_ms pass.
    int EmptyPoll(int wait_ms) {
        // A blocking read can never be satisfied here, so it fails at once.
        if (wait_ms < 0 || ++empty_polls_ > kMaxEmptyPolls) {
            ScriptExhausted e{pc_snapshot().Dump()};
            std::fprintf(stderr, "The key script ran out; the screen:\n%s\n", e.screen.c_str());
            throw e;
        }
        Advance(wait_ms);
        return KEY_NONE;
    }

    std::deque<Script::Step> steps_;
    int64_t calendar_;
    uint32_t day_ms_;
    int64_t elapsed_ms_ = 0;
    long empty_polls_ = 0;
};

std::unique_ptr<ScriptedFront> scripted;

}  // namespace

// --- Script ----------------------------------------------------------------

Script& Script::Key(int code) {
    if (code != 0) steps.push_back({Step::KEY, code, nullptr});
    return *this;
}

Script& Script::Keys(std::initializer_list<int> codes) {
    for (int code : codes) Key(code);
    return *this;
}

Script& Script::Text(const std::string& bytes) {
    // The cast keeps bytes from 0x80 up positive where char is signed.
    for (char c : bytes) Key(static_cast<uint8_t>(c));
    return *this;
}

Script& Script::Wait(int ms) {
    if (ms > 0) steps.push_back({Step::WAIT, ms, nullptr});
    return *this;
}

Script& Script::Check(std::function<void()> fn) {
    steps.push_back({Step::CHECK, 0, std::move(fn)});
    return *this;
}

// --- The scripted PC -------------------------------------------------------

void pc_start_script(Script script, ScriptClock clock, bool mono) {
    // Detached first, because assigning scripted destroys the previous front.
    pc_set_front(nullptr);
    pc_reset();
    scripted = std::make_unique<ScriptedFront>(std::move(script), clock);
    pc_set_front(scripted.get());
    // Must follow pc_reset, which returns to mode 3.
    if (mono) bios_set_mode(7);
}

int pc_run_scripted(const std::function<void()>& body) {
    try {
        body();
    } catch (const PcExit& e) {
        return e.status;
    }
    return -1;
}

uint32_t pc_script_millis() {
    return scripted ? scripted->DayMillis() : 0;
}

// --- Snapshots -------------------------------------------------------------

Snapshot pc_snapshot(int page) {
    Snapshot s{};
    uint16_t seg = pc_video_segment();
    // Eight pages of 4096 bytes fill the segment, so the mask keeps reads inside it. Page 1, row
    // 2, column 3 is 4096 + 163 * 2 = 4422.
    uint32_t base = static_cast<uint32_t>(page & 7) * VIDEO_PAGE_BYTES;
    for (int r = 0; r < SCREEN_ROWS; r++) {
        for (int c = 0; c < SCREEN_COLS; c++) {
            uint32_t off = base + static_cast<uint32_t>(r * SCREEN_COLS + c) * 2;
            s.chars[r][c] = pc_peek(seg, off);
            s.attrs[r][c] = pc_peek(seg, off + 1);
            s.text[r] += cp437_utf8(s.chars[r][c]);
        }
    }
    uint8_t row, col;
    bios_get_cursor(static_cast<uint8_t>(page), &row, &col);
    s.cursor_row = row;
    s.cursor_col = col;
    s.cursor_visible = row < SCREEN_ROWS && col < SCREEN_COLS;
    bios_get_cursor_shape(&s.shape_start, &s.shape_end);
    return s;
}

std::string Snapshot::At(int r, int c, int n) const {
    std::string out;
    if (r < 0 || r >= SCREEN_ROWS) return out;
    for (int i = std::max(c, 0); i < c + n && i < SCREEN_COLS; i++) out += cp437_utf8(chars[r][i]);
    return out;
}

std::string Snapshot::Dump() const {
    std::string out;
    for (int r = 0; r < SCREEN_ROWS; r++) {
        if (r) out += '\n';
        out += text[r];
    }
    return out;
}
