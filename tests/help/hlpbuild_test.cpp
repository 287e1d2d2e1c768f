// The help file builder, and the quiz program's help file that it builds.
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

#include "formats/helpformat.h"
#include "platform/scripted.h"
#include "tests/help/helptest.h"
#include "winlib/winlib.h"

namespace {

// One index entry in decoded form, its fields in the order the file stores them. The offset counts
// from the first byte of the image, not from the start of the text.
struct Entry {
    uint32_t offset;
    int16_t lines;
    int16_t width;
    std::string name;
};

// Reads a little-endian value; at and at + 1 must both lie inside s. The casts to uint8_t are
// needed where char is signed: for the bytes 82 01, a sign-extended low byte would give FF82
// instead of 0182.
uint16_t get16(const std::string& s, size_t at) {
    return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}

// Bytes 0 and 1 hold the length of the index, bytes 2 and 3 the number of entries, and the entries
// start at byte 4. An entry does not store its own size, so the next one is found by measuring the
// name: "Beta" takes 8 + 4 + 1 = 13 bytes.
std::vector<Entry> entries(const std::string& image) {
    std::vector<Entry> out;
    size_t n = get16(image, 0);
    int16_t k = int16_t(get16(image, 2));
    size_t at = 4;
    for (int16_t i = 0; i < k; i++) {
        Entry e;
        // The high word is widened before the shift; as a uint16_t it would be promoted to int,
        // and its top bit would land in the sign.
        e.offset = get16(image, at) | uint32_t(get16(image, at + 2)) << 16;
        e.lines = int16_t(get16(image, at + 4));
        e.width = int16_t(get16(image, at + 6));
        e.name = image.c_str() + at + 8;
        at += 8 + e.name.size() + 1;
        out.push_back(e);
    }
    // Count and length must describe the same index, so the walk has to end exactly where the text
    // begins. EXPECT is used because ASSERT cannot leave a function that returns a value.
    EXPECT_EQ(at, 4 + n);
    return out;
}

// The text lines of an entry, without CR LF.
std::vector<std::string> textof(const std::string& image, const Entry& e) {
    std::vector<std::string> lines;
    size_t at = e.offset;
    // The line count alone ends a topic. Nothing in the text separates two topics, so a count one
    // too high would read on into the next.
    for (int i = 0; i < e.lines; i++) {
        size_t end = image.find("\r\n", at);
        EXPECT_NE(end, std::string::npos);
        lines.push_back(image.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// Binary mode keeps CR LF and bytes above 7F unchanged. A file that cannot be opened gives an
// empty string rather than an error, so the caller has to check the size.
std::string readfile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string Repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += s;
    return out;
}

// Topics whose names are as long as a name may be, each entry taking
// kLongEntry bytes of the index.
constexpr int kLongEntry = HELPTOPIC_FIXED + HELP_NAME_MAX + 1;
// The limit tests below need this: with 8 fixed bytes, a name of 76 and its NUL, an entry takes 85
// bytes, and 771 of them make 65535. With a remainder, the largest index allowed would stop short
// of the limit.
static_assert(HELP_INDEX_MAX % kLongEntry == 0, "the most such topics fill the index exactly");
std::string Topics(int n) {
    std::string out;
    for (int i = 0; i < n; i++) {
        char name[80];
        // The number keeps the names distinct, since a repeated name is a fault of its own. "Topic
        // 0000" has 10 characters, so 66 times n fills it up to 76.
        std::snprintf(name, sizeof name, "Topic %04d", i);
        out += "@topic " + std::string(name) + std::string(HELP_NAME_MAX - std::strlen(name), 'n') + "\nx\n";
    }
    return out;
}

// Topics named by their numbers, of a line each.
std::string Numbered(int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += "@topic " + std::to_string(i) + "\nx\n";
    return out;
}

class Builder : public HelpScratch {
protected:
    // Runs hlpbuild on the source; its exit status and what it wrote to
    // standard error.
    int build(const std::string& source, std::string* errors = nullptr) {
        scratch.Write("in.txt", source);
        return run(scratch.path + "/in.txt " + scratch.path + "/out.hlp", errors);
    }
    // limits: shell commands run before hlpbuild, such as a ulimit.
    int run(const std::string& args, std::string* errors, const std::string& limits = "") {
        std::string cmd = limits + std::string(LEXORA_BINARY_DIR) + "/hlpbuild " + args + " 2>" +
                          scratch.path + "/err.txt";
        int status = std::system(cmd.c_str());
        if (errors) *errors = scratch.Read("err.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string output() { return scratch.Read("out.hlp"); }
};

TEST_F(Builder, WritesSortedTopicsWithHonestWidths) {
    const char* source =
        "@# a comment before the first topic\r\n"
        "\r\n"
        "@topic alpha\r\n"
        "last by byte value\r\n"
        "@topic  Alpha  \n"
        "~TA title\n"
        "@@at sign\n"
        "~B 12345678901234567890\n"
        "\n"
        "@# comments do not count\n"
        "\n"
        "@topic Beta\n"
        "\n"
        "first line empty\n"
        "@topic Blank\n"
        "~C\n";
    ASSERT_EQ(build(source), 0);
    std::string image = output();
    std::vector<Entry> e = entries(image);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].name, "Alpha");
    EXPECT_EQ(e[1].name, "Beta");
    EXPECT_EQ(e[2].name, "Blank");
    EXPECT_EQ(e[3].name, "alpha");
    EXPECT_EQ(textof(image, e[0]), (std::vector<std::string>{"~TA title", "@at sign",
                                                              "~B 12345678901234567890"}));
    EXPECT_EQ(e[0].width, 21);
    EXPECT_EQ(textof(image, e[1]), (std::vector<std::string>{"", "first line empty"}));
    EXPECT_EQ(e[2].width, 0);   // a control line alone shows nothing
    EXPECT_EQ(e[3].lines, 1);
    EXPECT_EQ(e[3].width, 18);
    EXPECT_EQ(e[0].offset, 4 + get16(image, 0));
    EXPECT_EQ(image.size(), e[3].offset + std::strlen("last by byte value\r\n"));
}

TEST_F(Builder, UTF8SourceBecomesCodePage437AndOtherBytesStay) {
    // The same topic as UTF-8 (with a byte order mark) and as code page 437
    // bytes: one help file, widths counted in characters.
    const std::string utf8 = "\xEF\xBB\xBF@topic Caf\xC3\xA9\n\xC3\xA9t\xC3\xA9 \xC3\x9C" "ber\n";
    // The literal is split before "ber" because a hex escape takes in all hex digits that follow,
    // and b and e are such digits. A lone 82 is not valid UTF-8, so these bytes have to pass
    // through as they are.
    const std::string cp437 = "@topic Caf\x82\n\x82t\x82 \x9A" "ber\n";
    ASSERT_EQ(build(utf8), 0);
    std::string fromutf8 = output();
    ASSERT_EQ(build(cp437), 0);
    EXPECT_EQ(output(), fromutf8);
    std::vector<Entry> e = entries(fromutf8);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].name, "Caf\x82");
    EXPECT_EQ(textof(fromutf8, e[0]), std::vector<std::string>{"\x82t\x82 \x9A" "ber"});
    // Three letters, a space and four letters make 8, although the UTF-8 line takes 11 bytes.
    EXPECT_EQ(e[0].width, 8);
}

TEST_F(Builder, RefusesFaultsNamingTheLine) {
    const struct {
        const char* what;
        std::string source;
        const char* message;
    } faults[] = {
        {"the same name twice", "@topic A\nx\n@topic B\ny\n@topic A\nz\n",
         "in.txt:5: topic \"A\" already begins on line 1"},
        {"a shown line too long", "@topic A\n" + std::string(77, 'x') + "\n",
         "in.txt:2: text longer than 76 characters"},
        {"a control line too long", "@topic A\n~B" + std::string(77, 'x') + "\n",
         "in.txt:2: text longer than 76"},
        {"a tab", "@topic A\na\tb\n", "in.txt:2: tab"},
        {"an unknown control letter", "@topic A\n~b lower case\n", "in.txt:2: unknown control line"},
        {"a lone tilde", "@topic A\n~\n", "in.txt:2: unknown control line"},
        {"text before the first topic", "stray\n@topic A\nx\n", "in.txt:1: text before the first"},
        {"a topic without text", "@topic A\n\n\n@topic B\nx\n", "in.txt:1: topic \"A\" has no text"},
        {"the last topic without text", "@topic A\nx\n@topic B\n", "in.txt:3: topic \"B\" has no text"},
        {"a name with a tilde", "@topic ~A\nx\n", "in.txt:1: topic names are written without tildes"},
        {"no name", "@topic   \nx\n", "in.txt:1: topic without a name"},
        {"an unknown directive", "@topic A\n@tpoic B\n", "in.txt:2: unknown directive"},
        {"a character outside code page 437", "@topic A\ncaf\xC3\xA9\n5 \xE2\x82\xAC\n",
         "in.txt:3: character U+20AC has no form in code page 437"},
        {"a delete character", "@topic A\na\x7f\n", "in.txt:2: tab or control character"},
        {"a name too long", "@topic " + std::string(77, 'n') + "\nx\n",
         "in.txt:1: topic name longer than 76 characters"},
        {"a control character in a name", "@topic A\x01Z\nx\n",
         "in.txt:1: control character in the topic name"},
        {"a delete character in a name", "@topic A\x7f\nx\n",
         "in.txt:1: control character in the topic name"},
        {"a directive that only starts like @topic", "@topicA\nx\n", "in.txt:1: unknown directive"},
        {"@topic alone", "@topic\nx\n", "in.txt:1: topic without a name"},
        {"too many lines", "@topic A\n" + Repeated("x\n", HELP_LINES_MAX + 1),
         "in.txt:1: topic \"A\" has too many lines"},
        {"an index too large", Topics(HELP_INDEX_MAX / kLongEntry + 1),
         "in.txt:0: the topic index exceeds 65535 bytes"},
        // The count is met before the index, which that many topics pass too.
        {"too many topics", Numbered(HELP_TOPICS_MAX + 1), "too many topics"},
        {"the most topics", Numbered(HELP_TOPICS_MAX), "the topic index exceeds"},
    };
    for (const auto& f : faults) {
        std::string errors;
        EXPECT_EQ(build(f.source, &errors), 1) << f.what;
        EXPECT_NE(errors.find(f.message), std::string::npos) << f.what << ": " << errors;
    }
    // What the limits still allow.
    for (const std::string& source :
         {"@topic A\n" + std::string(76, 'x') + "\n", "@topic " + std::string(76, 'n') + "\nx\n",
          "@topic A\n" + Repeated("x\n", HELP_LINES_MAX), Topics(HELP_INDEX_MAX / kLongEntry)}) {
        std::string errors;
        EXPECT_EQ(build(source, &errors), 0) << errors;
    }
}

TEST_F(Builder, WrongArgumentsOrAMissingSourceFail) {
    std::string errors;
    EXPECT_EQ(run("", &errors), 1);
    EXPECT_NE(errors.find("usage: hlpbuild SOURCE OUTPUT"), std::string::npos) << errors;
    EXPECT_EQ(run(scratch.path + "/in.txt", &errors), 1);
    EXPECT_EQ(run(scratch.path + "/missing.txt " + scratch.path + "/out.hlp", &errors), 1);
    EXPECT_NE(errors.find("hlpbuild: cannot open"), std::string::npos) << errors;
}

TEST_F(Builder, OutputThatCannotBeWrittenFailsAndIsNotLeftBehind) {
    scratch.Write("in.txt", "@topic A\nx\n");
    std::string errors;
    const std::string missing = scratch.path + "/missing/out.hlp";
    EXPECT_EQ(run(scratch.path + "/in.txt " + missing, &errors), 1);
    EXPECT_NE(errors.find("hlpbuild: cannot write " + missing), std::string::npos) << errors;
    // A file size limit lets the output be created but not filled. A file
    // larger than one block fails as it is written, and the message, shorter
    // than that, is still told; a small one only fails when it is closed
    // (with no room left for the message either).
    const std::string cut = scratch.path + "/cut.hlp";
    EXPECT_EQ(run(scratch.path + "/in.txt " + cut, &errors, "trap '' XFSZ; ulimit -f 0; "), 1);
    EXPECT_FALSE(std::filesystem::exists(cut));
    scratch.Write("in.txt", "@topic A\n" + Repeated(std::string(70, 'x') + "\n", 100));
    EXPECT_EQ(run(scratch.path + "/in.txt " + cut, &errors, "trap '' XFSZ; ulimit -f 1; "), 1);
    EXPECT_NE(errors.find("hlpbuild: cannot write " + cut), std::string::npos) << errors;
    EXPECT_FALSE(std::filesystem::exists(cut));
}

// --- The quiz program's help ------------------------------------------------

const char* const QuizTopics[] = {
    "New User", "Answering", "Quiz Completed", "Using the Menu System", "Entering Your Name",
    "Selecting a File", "Entering a Directory Path", "File Operations", "Select Database",
    "Set Directory", "Exit to DOS", "Mode Selection", "Sequential", "Random", "Clear",
    "The Name Command", "Screen Updating", "Screen Fast", "Screen Medium", "Screen Slow",
};

// Reads the file from the build directory, so LEXOR.HLP must have been built before these tests
// run.
std::string lexorhelp() {
    return readfile(std::string(LEXORA_BINARY_DIR) + "/LEXOR.HLP");
}

TEST(QuizHelp, HoldsEveryTopicTheProgramAsksFor) {
    std::string image = lexorhelp();
    // Stops on a missing or empty file, because entries() reads the four header bytes without
    // checking.
    ASSERT_GT(image.size(), 4u);
    std::vector<Entry> e = entries(image);
    std::set<std::string> names;
    for (size_t i = 0; i < e.size(); i++) {
        names.insert(e[i].name);
        if (i > 0) {
            // Strictly less also rules out two topics of the same name.
            EXPECT_LT(std::strcmp(e[i - 1].name.c_str(), e[i].name.c_str()), 0);
        }
    }
    for (const char* t : QuizTopics) EXPECT_TRUE(names.count(t)) << t;
    EXPECT_GT(e.size(), std::size(QuizTopics));

    bool paged = false;
    for (const Entry& t : e) {
        EXPECT_GE(t.lines, 1) << t.name;
        EXPECT_LE(t.width, 76) << t.name;
        size_t widest = 0;
        for (const std::string& l : textof(image, t)) {
            // The limit is 76 shown characters plus two for a control prefix, so 78 is the longest
            // line stored.
            EXPECT_LT(l.size(), 79u) << t.name;
            // Searching backwards from position 0 can match only there, so this asks whether the
            // line starts with a tilde.
            widest = std::max(widest, l.rfind('~', 0) == 0 ? l.size() - 2 : l.size());
        }
        EXPECT_EQ(size_t(t.width), widest) << t.name;
        paged = paged || t.lines > 14;
    }
    EXPECT_TRUE(paged);
}

TEST(QuizHelp, EveryTopicShowsFromTheBuiltFile) {
    setenv("PATH", (std::string("/nonexistent:") + LEXORA_BINARY_DIR).c_str(), 1);
    // Moves away from any folder that might hold the file, so that it has to be found through
    // PATH, after a directory that does not exist.
    std::filesystem::current_path("/");
    Script s;
    for (const char* t : QuizTopics) {
        // The name is captured by value because the check runs later, when this loop is over.
        s.Check([t] {
            Snapshot v = pc_snapshot();
            EXPECT_NE(v.Dump().find(" Help "), std::string::npos) << t;
            EXPECT_EQ(v.Dump().find("Sorry"), std::string::npos) << t;
        });
        // The script must stay in step with the WnHelp calls below: one check and two keys for
        // each topic, in the same order.
        s.Key(K_END).Key(K_ESC);
    }
    pc_start_script(s);
    pc_run_scripted([] {
        // A failed ASSERT leaves only this lambda, which is enough to skip the topics when no file
        // is loaded.
        ASSERT_EQ(WnHelpInit("LEXOR", 17), 1);
        // The caller puts two tildes before the name, while the file stores it without them.
        for (const char* t : QuizTopics) EXPECT_EQ(WnHelp((std::string("~~") + t).c_str()), 1) << t;
    });
}

}  // namespace
