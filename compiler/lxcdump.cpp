// lexcomp --dump: reads a database with the formats' reader and writes the
// definition that compiles back to it. Every line is checked against the
// rules pass one reads it by, so a database that no definition gives exactly
// is refused with the question and the reason rather than dumped wrong.
#include "compiler/lxcdump.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "compiler/lxcdrive.h"
#include "compiler/lxcsource.h"
#include "formats/dbread.h"
#include "platform/cp437.h"

namespace {

const char kDumpUsage[] = "Usage: lexcomp --dump [--cp437] <database filename>\n";

const char* const kKeywords[] = {"Q=", "A=", "M=", "W=", "N=", "T=", "S=", "R=", "C=", "D=", "F="};

// The comment before the first keyword, which pass one skips.
const char kHeading[] =
    "Written back from a compiled database by lexcomp --dump. Macros of the\n"
    "original definition are expanded: their text stands in their place.\n";
const char kMacroHeading[] =
    "An answer with blanks that the compiler would join stands in a macro of\n"
    "its own, ANSWER and a number, as only a macro's lines are kept as they are.\n";

constexpr uint8_t NO_BREAK_SPACE = 0xFF;   // U+00A0, which pass one reads as a blank

// The keyword a line reads as, or null.
const char* KeywordOf(const std::string& line) {
    for (const char* k : kKeywords)
        if (IsKeyword(line.c_str(), k)) return k;
    return nullptr;
}

// Why the bytes cannot stand as one line of a definition file and be read
// back as they are, or null.
const char* LineFault(const std::string& s) {
    for (char c : s) {
        if (c == 0) return "holds a NUL byte";
        if (c == '\n') return "holds a line feed";
        if (c == '\t') return "holds a tab, which the compiler widens to blanks";
        if (c == 0x1A) return "holds a Ctrl-Z, which ends a definition file";
    }
    if (!s.empty() && IsWhite(s.back())) return "ends with white space, which the compiler drops";
    return nullptr;
}

// A line of question text or an answer: also within the stored width and no
// keyword.
std::string TextFault(const std::string& s) {
    if (const char* why = LineFault(s)) return why;
    if (s.size() > size_t(OUTLINE_CHARS))
        return "is longer than " + std::to_string(OUTLINE_CHARS) + " characters";
    if (const char* k = KeywordOf(s)) return std::string("reads as the keyword ") + k;
    return "";
}

// An argument line of N= or F=: no white space at its start either.
const char* ArgumentFault(const std::string& s) {
    if (s.empty()) return "is empty";
    if (IsWhite(s.front())) return "begins with white space, which the compiler drops";
    return LineFault(s);
}

// The values a string field was given one after the other, the last one
// last. A field set twice keeps the end of the longer earlier value past the
// NUL of the later one, and the database holds those bytes too; each NUL up
// to the last of them ended one value. Characters that a later value
// overwrote are unknown: they are taken from the field where it has them,
// else a blank (a '_' where it would end a value). Empty when the field was
// never set; none when no values can give the field.
std::optional<std::vector<std::string>> FieldValues(const uint8_t* field, size_t size) {
    size_t end = 0;
    while (end < size && field[end]) end++;
    if (end == size) return std::nullopt;
    size_t last = size;
    for (size_t i = size; i-- > end;)
        if (field[i]) {
            last = i;
            break;
        }
    std::vector<size_t> ends{end};
    if (last != size) {
        // No value is empty, and none fills the field's last byte.
        if (end == 0 || last + 1 >= size) return std::nullopt;
        for (size_t i = end + 1; i <= last + 1; i++)
            if (!field[i]) ends.push_back(i);
    }
    std::vector<std::string> values;
    for (size_t j = ends.size(); j-- > 0;) {
        std::string value;
        for (size_t i = 0; i < ends[j]; i++)
            value += field[i] ? char(field[i]) : i + 1 == ends[j] ? '_' : ' ';
        if (!value.empty()) values.push_back(value);
    }
    return values;
}

// Seconds as the T= argument: s, m:ss or h:mm:ss.
std::string TimeText(int16_t t) {
    char text[sizeof "9:06:07"];   // the longest, INT16_MAX seconds
    if (t < 60)
        std::snprintf(text, sizeof text, "%d", int(t));
    else if (t < 3600)
        std::snprintf(text, sizeof text, "%d:%02d", t / 60, t % 60);
    else
        std::snprintf(text, sizeof text, "%d:%02d:%02d", t / 3600, t / 60 % 60, t % 60);
    return text;
}

// Writing back, with the first reason it cannot be done.
struct WRITER {
    bool cp437;
    std::string text;   // code page 437
    std::string why;

    bool Fail(const std::string& reason) {
        why = reason;
        return false;
    }
    // A byte the chosen encoding cannot carry back.
    bool Carries(const std::string& s) const {
        return cp437 || s.find(char(NO_BREAK_SPACE)) == std::string::npos;
    }
    void Line(const std::string& s) { text += s + "\n"; }
};

const char kNoBreak[] =
    "holds the no-break space 0xFF, which reads back as a blank from UTF-8: dump it with --cp437";

// The values of a string field, each after its keyword. A title longer
// than the field is cut with a warning, so one that ends in white space is
// written with a character more, which the cut takes off again.
bool Field(WRITER& w, const char* keyword, const char* what, const uint8_t* field, size_t size, bool cut) {
    std::optional<std::vector<std::string>> values = FieldValues(field, size);
    if (!values) return w.Fail(std::string(what) + " holds bytes that no value gives");
    for (const std::string& v : *values) {
        bool longer = cut && v.size() == size - 1 && IsWhite(v.back());
        std::string line = longer ? v + "." : v;
        if (const char* why = ArgumentFault(line)) return w.Fail(std::string(what) + " " + why);
        if (!w.Carries(v)) return w.Fail(std::string(what) + " " + kNoBreak);
        w.Line(keyword);
        w.Line(line);
        if (longer) w.Line("(The title ends in white space: its last character above is cut off.)");
    }
    return true;
}

bool Settings(WRITER& w, const DBFILE& db) {
    const DBHEADER& h = db.Header;
    if (!Field(w, "N=", "the title", db.Image, sizeof h.Title, true)) return false;
    if (h.TimeLimit < 0) return w.Fail("the time limit is below 0");
    if (h.TimeLimit > 0) {
        w.Line("T=");
        w.Line(TimeText(h.TimeLimit));
    }
    if (!Field(w, "F=", "the score file name", db.Image + 85, sizeof h.ScoreFile, false)) return false;
    if (h.ModeLock != MODE_FREE && h.ModeLock != MODE_SEQUENTIAL && h.ModeLock != MODE_RANDOM)
        return w.Fail("the mode lock is neither 0, 1 nor 2");
    if (h.ModeLock != MODE_FREE) w.Line(h.ModeLock == MODE_SEQUENTIAL ? "S=" : "R=");
    if (h.NoClear > 1 || h.NoAnswerDisplay > 1) return w.Fail("a switch of the header is neither 0 nor 1");
    if (h.NoClear) w.Line("C=");
    if (h.NoAnswerDisplay) w.Line("D=");
    return true;
}

// An answer line that pass one would change: white space at its ends, in
// runs or other than blanks. Only a macro's body line stands as it is.
bool NeedsMacro(const std::string& answer) {
    std::string formed = answer;
    FormatAnswer(formed.data());
    return formed.c_str() != answer;
}

// Why the question's lines cannot be written back, or an empty text. An
// answer that needs a macro is checked as the macro's body line.
std::string LinesFault(const WRITER& w, const std::vector<std::string>& lines, bool answers) {
    const char* kind = answers ? "answer" : "line";
    for (size_t i = 0; i < lines.size(); i++) {
        std::string why = TextFault(lines[i]);
        if (why.empty() && !w.Carries(lines[i])) why = kNoBreak;
        if (!why.empty()) return "its " + std::string(kind) + " " + std::to_string(i + 1) + " " + why;
    }
    if (!lines.empty() && lines.back().empty())
        return answers ? "its answers end with an empty line, which the compiler drops"
                       : "its text ends with an empty line, which the compiler drops";
    return "";
}

// Checks each question's text and its place in the file, reading it into
// texts.
bool ReadQuestions(WRITER& w, const DBFILE& db, const std::vector<INDEXENTRY>& index,
                   std::vector<DBTEXT>& texts, bool& damaged) {
    int64_t at = 2 + int64_t(db.HeaderSize);   // where the compiler puts the next text
    int32_t total = 0;
    texts.resize(index.size());
    for (size_t i = 0; i < index.size(); i++) {
        const INDEXENTRY& e = index[i];
        DBTEXT& t = texts[i];
        std::string question = "question " + std::to_string(i + 1) + ": ";
        if (DbFault fault = dbformat::ReadText(db, e, t); fault != DbFault::NONE) {
            damaged = true;
            return w.Fail(question + dbformat::FaultText(fault));
        }
        if (e.Weight < 1) return w.Fail(question + "its weight is " + std::to_string(e.Weight) + ", below 1");
        std::string why = LinesFault(w, t.Lines, false);
        if (why.empty()) why = LinesFault(w, t.Answers, true);
        if (!why.empty()) return w.Fail(question + why);
        // The compiler lays each question's text directly after the last.
        int64_t end = e.QuestionOffset;
        for (const std::string& s : t.Lines) end += int64_t(s.size()) + 1;
        if (e.QuestionOffset != at || e.AnswerOffset != end)
            return w.Fail(question + "its text does not follow the text before it");
        at = e.AnswerOffset;
        for (const std::string& s : t.Answers) at += int64_t(s.size()) + 1;
        total += e.Weight;
    }
    if (at != db.Size) return w.Fail("the file holds bytes after the last answer");
    if (total != db.Header.TotalWeight) return w.Fail("the total weight is not the sum of the weights");
    return true;
}

// Every word of the text, upper case, as macro names are matched.
std::set<std::string> Words(const std::vector<DBTEXT>& texts) {
    std::set<std::string> words;
    auto add = [&](const std::string& line) {
        for (auto p = line.begin(); p != line.end();) {
            auto start = std::find_if_not(p, line.end(), IsWhite);
            p = std::find_if(start, line.end(), IsWhite);
            std::string word(start, p);
            ascii_strupr(word.data());
            if (!word.empty()) words.insert(word);
        }
    };
    for (const DBTEXT& t : texts) {
        for (const std::string& s : t.Lines) add(s);
        for (const std::string& s : t.Answers) add(s);
    }
    return words;
}

// The macros that carry answers pass one would change, each one line under
// a name no line holds as a word, then the questions. True when it wrote a
// macro.
bool WriteQuestions(WRITER& w, const std::vector<INDEXENTRY>& index, const std::vector<DBTEXT>& texts) {
    std::set<std::string> words = Words(texts);
    std::vector<std::vector<std::string>> names(texts.size());
    int next = 1;
    for (size_t i = 0; i < texts.size(); i++)
        for (const std::string& answer : texts[i].Answers) {
            if (!NeedsMacro(answer)) {
                names[i].push_back(answer);
                continue;
            }
            std::string name;
            do name = "ANSWER" + std::to_string(next++);
            while (words.count(name));
            w.Line("");
            w.Line("M=");
            w.Line(name);
            w.Line(answer);
            names[i].push_back(name);
        }

    int16_t weight = 1;
    for (size_t i = 0; i < texts.size(); i++) {
        w.Line("");
        if (index[i].Weight != weight) {
            weight = index[i].Weight;
            w.Line("W=");
            w.Line(std::to_string(weight));
        }
        w.Line("Q=");
        for (const std::string& s : texts[i].Lines) w.Line(s);
        w.Line("A=");
        for (const std::string& s : names[i]) w.Line(s);
    }
    return next > 1;
}

}  // namespace

bool DumpDatabase(const char* name, bool cp437, DUMPED& out) {
    out = DUMPED{};
    DBFILE db;
    DbFault fault = dbformat::OpenDatabase(name, db);
    std::vector<INDEXENTRY> index;
    int32_t bad = 0;
    if (fault == DbFault::NONE) {
        index.resize(size_t(db.Header.QuestionCount));
        fault = dbformat::ReadIndex(db, index.data(), &bad);
        if (fault != DbFault::NONE) {
            out.why = "question " + std::to_string(bad + 1) + ": ";
            dbformat::CloseDatabase(db);
        }
    }
    if (fault != DbFault::NONE) {
        out.damaged = true;
        out.why += dbformat::FaultText(fault);
        return false;
    }

    WRITER w{cp437, "", ""};
    std::vector<DBTEXT> texts;
    bool ok = Settings(w, db) && ReadQuestions(w, db, index, texts, out.damaged);
    dbformat::CloseDatabase(db);
    if (ok) {
        bool macros = WriteQuestions(w, index, texts);
        w.text = std::string(kHeading) + (macros ? kMacroHeading : "") + "\n" + w.text;
    }
    // A code page 437 file that happens to be UTF-8 would be read as UTF-8.
    if (ok && cp437 && utf8_has_multibyte(w.text.data(), w.text.size()))
        ok = w.Fail("its text reads as UTF-8 in code page 437: dump it without --cp437");
    if (!ok) {
        out.why = w.why;
        return false;
    }
    out.text = cp437 ? w.text : cp437_to_utf8(w.text, false);
    return true;
}

std::optional<int> DumpCommand(int argc, char** argv) {
    bool dump = false, cp437 = false, bad = false;
    const char* name = nullptr;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--dump") == 0)
            dump = true;
        else if (std::strcmp(argv[i], "--cp437") == 0)
            cp437 = true;
        else if (argv[i][0] == '-' || name)
            bad = true;
        else
            name = argv[i];
    }
    if (!dump && !cp437) return std::nullopt;
    if (!dump || bad || !name) {
        Message(kDumpUsage);
        return 1;
    }

    // The name as the programs see file names, code page 437 where the
    // shell's UTF-8 allows; without an extension it is the database's .LXD.
    std::string file = name, cp;
    if (utf8_to_cp437(file, &cp, nullptr)) file = cp;
    const char* base = std::strrchr(name, '/');
    if (!std::strchr(base ? base : name, '.')) file += ".LXD";
    DUMPED d;
    if (!DumpDatabase(file.c_str(), cp437, d)) {
        const char* what = d.damaged ? "Cannot read database" : "Cannot write back database";
        Message("%s %s: %s\n", what, Shown(file.c_str()).c_str(), Shown(d.why.c_str()).c_str());
        return 1;
    }
    std::clearerr(stdout);
    std::fwrite(d.text.data(), 1, d.text.size(), stdout);
    std::fflush(stdout);
    if (std::ferror(stdout)) {
        std::clearerr(stdout);
        Message("Cannot write the definition to standard output\n");
        return 1;
    }
    return 0;
}
