// hlpbuild: turns a plain-text help source into a help file.
//
//   hlpbuild SOURCE OUTPUT
//
// The source is a text file (LF or CR LF line ends) in code page 437, or in
// UTF-8 when it is valid UTF-8 holding a multi-byte character (a byte order
// mark is dropped); UTF-8 text is turned into code page 437, the screen's
// character set, and a character without a form there is refused. Lengths
// count code page 437 characters. The source is made of topics:
//
//   @topic Using the Menu System     starts a topic; the rest of the line is
//                                    its name, written without tildes
//   @# anything                      a comment, anywhere; not part of a topic
//   @@text                           a text line that begins with "@"
//   ~T text  ~C text                 a title (bright) or a plain line, centred
//   ~B text  ~R text                 a bright or reverse line from column 1
//   anything else                    a text line, shown as it stands
//
// Before the first "@topic" only empty lines and comments may stand. Empty
// lines at the end of a topic are dropped, so topics can be kept apart by
// empty lines. A control letter is one of B, C, R and T, upper case.
//
// The help file holds the index size N (16 bits), the topic count K (16 bits),
// K entries (32-bit offset of the first text line, 16-bit line count, 16-bit
// width, the name and a NUL) sorted by the bytes of their names, then the
// text lines of every topic, each ended by CR LF. All little-endian.
//
// Checked, each with a message naming the source line: a name that is empty,
// begins with "~", is longer than 76 characters or is used twice; a topic
// without text; a shown text longer than 76 characters (the widest help
// window); a tab or other control character; an unknown control letter;
// text before the first topic. The width stored is the longest text the
// topic shows, so the help window is as wide as its text needs.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/helpformat.h"
#include "platform/cp437.h"

namespace {

constexpr size_t TEXT_MAX = HELP_WIDTH_MAX;   // widest text a help window shows
constexpr size_t TOPIC_NAME_MAX = HELP_NAME_MAX;
constexpr std::string_view TOPIC_DIRECTIVE = "@topic";
constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

struct Topic {
    std::string name;
    int line;                       // source line of its "@topic"
    std::vector<std::string> text;
    size_t width = 0;
};

const char* SourceName;
int SourceLine;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "%s:%d: %s\n", SourceName, SourceLine, message.c_str());
    std::exit(1);
}

// How many columns a text line occupies in the help window.
size_t shownlength(const std::string& text) {
    if (!text.empty() && text[0] == HELP_CONTROL) return text.size() - 2;
    return text.size();
}

void checktext(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) fail("tab or control character in the text");
    if (!text.empty() && text[0] == HELP_CONTROL) {
        if (text.size() < 2 || !std::strchr(HELP_CONTROL_LETTERS, text[1]))
            fail("unknown control line (use ~B, ~C, ~R or ~T)");
    }
    if (shownlength(text) > TEXT_MAX)
        fail("text longer than " + std::to_string(TEXT_MAX) + " characters");
}

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

void closetopic(std::vector<Topic>& topics) {
    if (topics.empty()) return;
    Topic& t = topics.back();
    while (!t.text.empty() && t.text.back().empty()) t.text.pop_back();
    if (t.text.empty()) {
        SourceLine = t.line;
        fail("topic \"" + t.name + "\" has no text");
    }
    if (t.text.size() > size_t(HELP_LINES_MAX)) {
        SourceLine = t.line;
        fail("topic \"" + t.name + "\" has too many lines");
    }
}

// A source line as code page 437.
std::string fromsource(const std::string& line, bool utf8) {
    if (!utf8) return line;
    std::string out;
    char32_t bad;
    if (!utf8_to_cp437(line, &out, &bad)) {
        // The widest code point UTF-8 holds.
        char message[sizeof "character U+10FFFF has no form in code page 437"];
        std::snprintf(message, sizeof message, "character U+%04X has no form in code page 437",
                      unsigned(bad));
        fail(message);
    }
    return out;
}

std::vector<Topic> readsource(const char* name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "hlpbuild: cannot open %s\n", name);
        std::exit(1);
    }
    std::stringstream whole;
    whole << in.rdbuf();
    std::string source = whole.str();
    bool utf8 = utf8_has_multibyte(source.data(), source.size());
    if (utf8 && source.starts_with(BYTE_ORDER_MARK)) source.erase(0, BYTE_ORDER_MARK.size());
    std::istringstream lines(source);
    std::vector<Topic> topics;
    std::unordered_map<std::string, int> begun;   // each name's "@topic" line
    std::string line;
    SourceLine = 0;
    while (std::getline(lines, line)) {
        SourceLine++;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = fromsource(line, utf8);
        if (line.starts_with("@#")) continue;
        if (line.starts_with(TOPIC_DIRECTIVE) &&
            (line.size() == TOPIC_DIRECTIVE.size() || line[TOPIC_DIRECTIVE.size()] == ' ')) {
            closetopic(topics);
            std::string topicname = trimmed(line.substr(TOPIC_DIRECTIVE.size()));
            if (topicname.empty()) fail("topic without a name");
            if (topicname[0] == HELP_CONTROL) fail("topic names are written without tildes");
            if (topicname.size() > TOPIC_NAME_MAX)
                fail("topic name longer than " + std::to_string(TOPIC_NAME_MAX) + " characters");
            for (unsigned char c : topicname)
                if (c < 0x20 || c == 0x7F) fail("control character in the topic name");
            auto [earlier, first] = begun.try_emplace(topicname, SourceLine);
            if (!first)
                fail("topic \"" + topicname + "\" already begins on line " + std::to_string(earlier->second));
            topics.push_back(Topic{topicname, SourceLine, {}});
            continue;
        }
        if (line.starts_with("@@")) line.erase(line.begin());
        else if (!line.empty() && line[0] == '@') fail("unknown directive (use @topic, @# or @@)");
        if (topics.empty()) {
            if (line.empty()) continue;
            fail("text before the first @topic");
        }
        checktext(line);
        Topic& t = topics.back();
        t.text.push_back(line);
        t.width = std::max(t.width, shownlength(line));
    }
    SourceLine++;
    closetopic(topics);
    if (topics.size() > size_t(HELP_TOPICS_MAX)) fail("too many topics");
    return topics;
}

template <size_t N>
void append(std::string& out, const uint8_t (&bytes)[N]) {
    out.append(reinterpret_cast<const char*>(bytes), N);
}

std::string helpfile(std::vector<Topic>& topics) {
    // Strings compare their bytes unsigned, the order of strcmp.
    std::ranges::sort(topics, {}, &Topic::name);
    size_t indexsize = 0;
    for (const Topic& t : topics) indexsize += HELPTOPIC_FIXED + t.name.size() + 1;
    if (indexsize > size_t(HELP_INDEX_MAX)) {
        SourceLine = 0;
        fail("the topic index exceeds " + std::to_string(HELP_INDEX_MAX) + " bytes");
    }
    std::string index, text;
    uint32_t offset = uint32_t(HELP_HEADER_BYTES + indexsize);
    for (const Topic& t : topics) {
        uint8_t fixed[HELPTOPIC_FIXED];
        helpformat::EncodeTopic({int32_t(offset + text.size()), int16_t(t.text.size()),
                                 int16_t(t.width), nullptr},
                                fixed);
        append(index, fixed);
        index += t.name;
        index += '\0';
        for (const std::string& l : t.text) text += l + "\r\n";
    }
    uint8_t head[HELP_HEADER_BYTES];
    helpformat::EncodeHeader(uint16_t(indexsize), int16_t(topics.size()), head);
    std::string out;
    append(out, head);
    return out + index + text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: hlpbuild SOURCE OUTPUT\n");
        return 1;
    }
    SourceName = argv[1];
    std::vector<Topic> topics = readsource(argv[1]);
    std::string image = helpfile(topics);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(image.data(), std::streamsize(image.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "hlpbuild: cannot write %s\n", argv[2]);
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
