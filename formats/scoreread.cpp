// The score report read back, line by line, for lexscore: a report is used
// only when every line of it reads.
#include "formats/scoreformat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Bytes come in pieces of varying size: Feed cuts them into lines, and Line takes each through a
// small state machine in which step_ indexes the steps table and 0 means no report is open. Field
// and MatrixRow parse a line into r_ or close the report through Fail, so on false their callers
// just return. The sink gets r_ when the closing asterisks have been read, and the next report
// overwrites it. Finish must follow the last Feed: it names a report left open and resets the
// reader for another file.
constexpr char kCtrlZ = 0x1A;

// The lines of a report, in order. A labelled line names its field; the
// others are the matrix rows or a fixed text that must read exactly as
// written.
enum : int { kText = SCORE_FIELDS, kRows };
struct Step {
    int field;                 // a ScoreField, kText or kRows
    const char* text = "";     // the fixed text
    const char* missing = "";  // the warning when it is not there
    size_t len = std::char_traits<char>::length(text);
};
constexpr const char* kOutOfPlace = "line out of place, report skipped";
constexpr Step steps[] = {
    {kText},   // outside a report
    {SF_STUDENT},
    {SF_DATABASE},
    {SF_SCORE},
    {SF_TERMINATION},
    {kText, "", kOutOfPlace},
    {SF_STARTED},
    {SF_COMPLETED},
    {SF_ELAPSED},
    {kText, "", kOutOfPlace},
    {SF_DBFILE},
    {SF_QUESTIONS},
    {SF_POSSIBLE},
    {SF_AWARDED},
    {kText, "", kOutOfPlace},
    {kText, MATRIX_TITLE, "no Point Matrix line, report skipped"},
    {kText, MATRIX_HEADING, "no matrix heading, report skipped"},
    {kRows},
    {kText, "", kOutOfPlace},
    {kText, REPORT_RULE, "no closing line of asterisks, report skipped"},
};
constexpr int kLastStep = int(std::size(steps)) - 1;

// A cursor over the bytes of one value.
struct Text {
    const char* p;
    const char* end;
    bool done() const { return p == end; }
    // On a mismatch p stays where it was, so another word can be tried at the same place.
    bool take(const char* word) {
        size_t n = std::strlen(word);
        if (size_t(end - p) < n || std::memcmp(p, word, n) != 0) return false;
        p += n;
        return true;
    }
    // 1 to max_digits decimal digits; false when there are none or more.
    bool number(uint32_t* out, int max_digits) {
        // 64 bits, because the ten digits Field allows can reach 9999999999, which must be seen as
        // too large below and not wrap.
        uint64_t v = 0;
        int digits = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            if (++digits > max_digits) return false;
            v = v * 10 + uint64_t(*p++ - '0');
        }
        if (digits == 0 || v > UINT32_MAX) return false;
        *out = uint32_t(v);
        return true;
    }
    // Refuses "5" where "05" is needed. The && makes number run first, so p has moved when the
    // distance is taken.
    bool two_digits(uint32_t* out) {
        const char* at = p;
        return number(out, 2) && p - at == 2;
    }
};

// "25.00" gives 25 * 100 + 0 = 2500. The fraction needs exactly two digits, and five whole digits
// at most keep the result far inside 32 bits. The caller checks what follows and the range.
bool parse_hundredths(Text& t, uint32_t* out) {
    uint32_t whole, part;
    if (!t.number(&whole, 5) || !t.take(".") || !t.two_digits(&part)) return false;
    *out = whole * 100 + part;
    return true;
}

// The first of the words that t begins with, followed by after: its index,
// t moved past both. N when t begins with none of them.
template <size_t N>
size_t take_word(Text& t, const char* const (&words)[N], const char* after) {
    for (size_t i = 0; i < N; i++) {
        Text at = t;
        if (at.take(words[i]) && at.take(after)) {
            t = at;
            return i;
        }
    }
    return N;
}

bool parse_date(Text t, SCOREDATE* d) {
    const size_t wday = take_word(t, SCORE_DAY_STEMS, "ay, ");
    const size_t month = take_word(t, SCORE_MONTHS, " ");
    uint32_t day, year, hour, minute, second;
    if (wday == std::size(SCORE_DAY_STEMS) || month == std::size(SCORE_MONTHS) || !t.number(&day, 2) || !t.take(", ") || !t.number(&year, 4) || !t.take(", ") ||
        !t.number(&hour, 2) || !t.take(":") || !t.two_digits(&minute) || !t.take(":") || !t.two_digits(&second) ||
        !t.take(" "))
        return false;
    bool pm = t.take("pm");
    if (!pm && !t.take("am")) return false;
    if (!t.done() || day < 1 || day > 31 || hour < 1 || hour > 12 || minute > 59 || second > 59)
        return false;
    d->weekday = uint8_t(wday);
    d->month = uint8_t(month + 1);
    d->day = uint8_t(day);
    d->year = uint16_t(year);
    d->hour = uint8_t(hour % 12 + (pm ? 12 : 0));
    d->minute = uint8_t(minute);
    d->second = uint8_t(second);
    return true;
}

// "12 cells" for a message.
std::string cells_text(size_t n) {
    return std::to_string(n) + (n == 1 ? " cell" : " cells");
}

}  // namespace

namespace scoreformat {

void Reader::Feed(const char* data, size_t n) {
    if (ended_) return;
    const char* end = data + n;
    if (const void* z = std::memchr(data, kCtrlZ, n)) {   // the file ends there
        end = static_cast<const char*>(z);
        ended_ = true;
    }
    while (data < end) {
        const char* lf = static_cast<const char*>(std::memchr(data, '\n', size_t(end - data)));
        const size_t take = size_t((lf ? lf : end) - data);
        if (lf && line_.empty()) {
            // The whole line lies in this piece: read it where it is.
            Line(data, take);
        } else {
            size_t room = GATHERED_MAX - std::min(GATHERED_MAX, line_.size());
            if (take > room) long_ = true;
            line_.append(data, std::min(take, room));
            if (!lf) return;   // the line goes on in the next piece
            Line(line_.data(), line_.size());
            line_.clear();
            long_ = false;
        }
        data = lf + 1;
    }
}

void Reader::Finish() {
    // A last line without its line end was cut off: inside a report, that
    // report is incomplete however the line reads.
    if (!line_.empty() && step_ == 0) Line(line_.data(), line_.size());
    line_.clear();
    long_ = false;
    if (step_ != 0) Incomplete();
    step_ = 0;
    stray_ = false;
    ended_ = false;
    lineno_ = 0;
}

void Reader::Line(const char* s, size_t n) {
    lineno_++;
    if (n > 0 && s[n - 1] == '\r') n--;
    if (IsFirstLine(s, n)) {
        if (step_ != 0) Incomplete();   // the next report begins before this one ended
        Start();
    } else if (step_ == 0) {
        if (!stray_ && n > 0) {
            stray_ = true;
            sink_.Skipped(lineno_, "not part of a report, skipped");
        }
        return;
    }
    if (long_ || n > LINE_LIMIT) {
        Fail("line too long, report skipped");
        return;
    }
    const Step& step = steps[step_];
    if (step.field == kRows) {
        if (!MatrixRow(s, n)) return;
        if (uint32_t(row_) * MATRIX_BLOCK < r_.questions) return;
    } else if (step.field < SCORE_FIELDS) {
        if (!Field(s, n)) return;
    } else if (n != step.len || std::memcmp(s, step.text, n) != 0) {
        Fail(step.missing);
        return;
    }
    if (step_ == kLastStep) {
        step_ = 0;
        sink_.Report(r_, start_);
    } else {
        step_++;
    }
}

void Reader::Start() {
    r_.cells.clear();
    start_ = lineno_;
    step_ = 1;
    row_ = 0;
    stray_ = false;
}

// A labelled line: the label padded to its column, then the value.
bool Reader::Field(const char* s, size_t n) {
    // Built once, on the first call, from FieldLabel, so the labels compared are the very ones
    // that function makes.
    static const std::vector<std::string> labels = [] {
        std::vector<std::string> all;
        for (int f = 0; f < SCORE_FIELDS; f++) all.push_back(FieldLabel(f));
        return all;
    }();
    const int field = steps[step_].field;
    const char* name = SCORE_LABELS[field];
    // The blanks up to the value's column are part of the comparison. An empty student name
    // therefore reads only if its padding is there.
    if (n < SCORE_LABEL_WIDTH || std::memcmp(s, labels[size_t(field)].data(), SCORE_LABEL_WIDTH) != 0) {
        Fail(std::string("no ") + name + " line, report skipped");
        return false;
    }
    Text t{s + SCORE_LABEL_WIDTH, s + n};
    const auto range = [&] { return std::string(name) + " out of range, report skipped"; };
    uint32_t v, mm, ss;
    // A break leads to the "unreadable" message at the end; cases with a more exact message call
    // Fail themselves and return, so a line is reported once.
    switch (field) {
        case SF_STUDENT: r_.student.assign(t.p, t.end); return true;
        case SF_DATABASE: r_.title.assign(t.p, t.end); return true;
        case SF_DBFILE: r_.dbfile.assign(t.p, t.end); return true;
        case SF_SCORE:
            if (!parse_hundredths(t, &v) || !t.take("%") || !t.done()) break;
            if (v > SCORE_MAX) {
                Fail(range());
                return false;
            }
            r_.score = uint16_t(v);
            return true;
        case SF_TERMINATION:
            for (int16_t code = 0; code < END_CODES; code++) {
                // A fresh copy for each word, and done() rejects text after it: "ABORTED" gives
                // code 2, "ABORTED!" none.
                Text w = t;
                if (w.take(END_WORDS[code]) && w.done()) {
                    r_.end = code;
                    return true;
                }
            }
            Fail("unknown termination word, report skipped");
            return false;
        case SF_STARTED:
        case SF_COMPLETED:
            if (!parse_date(t, field == SF_STARTED ? &r_.started : &r_.completed)) break;
            return true;
        case SF_ELAPSED:
            // The distance test demands at least two digits of hours, which may grow to six.
            // "01:02:05" gives 3600 + 120 + 5 = 3725, and even 999999 hours in seconds fit in 32
            // bits.
            if (!t.number(&v, 6) || (t.p - s) < SCORE_LABEL_WIDTH + 2 || !t.take(":") || !t.two_digits(&mm) ||
                !t.take(":") || !t.two_digits(&ss) || !t.done())
                break;
            if (mm > 59 || ss > 59) {
                Fail(range());
                return false;
            }
            r_.elapsed = v * 3600 + mm * 60 + ss;
            return true;
        case SF_QUESTIONS:
        case SF_POSSIBLE:
        case SF_AWARDED: {
            if (!t.number(&v, 10) || !t.done()) break;
            // Every question weighs at least 1, so the possible points cannot be fewer than the
            // questions.
            bool in_range = field == SF_QUESTIONS ? v >= 1 && v <= REPORT_QUESTIONS_MAX
                            : field == SF_POSSIBLE ? v >= r_.questions && v <= WEIGHT_MAX * r_.questions
                                                   : v <= r_.possible;
            if (!in_range) {
                Fail(range());
                return false;
            }
            if (field == SF_QUESTIONS) r_.questions = uint16_t(v);
            if (field == SF_POSSIBLE) r_.possible = v;
            if (field == SF_AWARDED) r_.awarded = v;
            return true;
        }
        default: break;
    }
    Fail(std::string(name) + " unreadable, report skipped");
    return false;
}

// One row of the point matrix: its label, then a cell for each question of
// the block.
bool Reader::MatrixRow(const char* s, size_t n) {
    const size_t first = size_t(row_) * MATRIX_BLOCK;
    const std::string label = MatrixLabel(first);
    if (n < MATRIX_LABEL_WIDTH || std::memcmp(s, label.data(), MATRIX_LABEL_WIDTH) != 0) {
        Fail("no matrix row " + label.substr(0, MATRIX_LABEL_WIDTH - 1) + ", report skipped");
        return false;
    }
    const size_t want = std::min<size_t>(MATRIX_BLOCK, r_.questions - first);
    const size_t body = n - MATRIX_LABEL_WIDTH;
    if (body % MATRIX_CELL_WIDTH != 0) {
        Fail("matrix row unreadable, report skipped");
        return false;
    }
    if (body / MATRIX_CELL_WIDTH != want) {
        Fail("matrix row with " + cells_text(body / MATRIX_CELL_WIDTH) + ", " + std::to_string(want) +
             " expected, report skipped");
        return false;
    }
    for (size_t i = 0; i < want; i++) {
        const char* c = s + MATRIX_LABEL_WIDTH + i * MATRIX_CELL_WIDTH;
        if (std::memcmp(c, CELL_UNANSWERED_TEXT, MATRIX_CELL_WIDTH) == 0) {
            r_.cells.push_back(CELL_UNANSWERED);
            continue;
        }
        if (std::memcmp(c, CELL_WRONG_TEXT, MATRIX_CELL_WIDTH) == 0) {
            r_.cells.push_back(CELL_WRONG);
            continue;
        }
        // "%3u.%02u": blanks, then one to three digits.
        Text t{std::find_if_not(c, c + MATRIX_CELL_WIDTH, [](char b) { return b == ' '; }), c + MATRIX_CELL_WIDTH};
        uint32_t v;
        if (!parse_hundredths(t, &v) || !t.done()) {
            Fail("matrix cell unreadable, report skipped");
            return false;
        }
        if (v > SCORE_MAX) {
            Fail("matrix cell out of range, report skipped");
            return false;
        }
        r_.cells.push_back(int32_t(v));
    }
    row_++;
    return true;
}

// Closes the report, so a caller must return at once and not advance step_. Cells already stored
// remain until the next Start.
void Reader::Fail(const std::string& why) {
    sink_.Skipped(lineno_, why);
    step_ = 0;
    stray_ = true;
}

// The caller starts the next report or ends the file.
void Reader::Incomplete() {
    sink_.Skipped(start_, "report incomplete, skipped");
}

}  // namespace scoreformat
