// lexscore with the class's database: found beside the score file or given
// with --db, it names the questions in the table, the item CSV and the HTML
// page; one that does not match is named in a warning and left out. Texts
// from reports and databases never act as formulas or markup.
#include <algorithm>
#include <cstring>
#include <functional>

#include "tests/scores/score_fixture.h"

namespace {

std::string Fixture(const std::string& name) {
    return ScoresFile("class/" + name);
}

// The fixture's database with bytes of its header changed.
std::string Patched(size_t at, const std::string& bytes) {
    // As many bytes are replaced as are put in, so the file keeps its length and whatever follows
    // the patch stays at its offset.
    std::string db = Fixture("CLASS.LXD");
    db.replace(at, bytes.size(), bytes);
    return db;
}
// The title field starts right after the two-byte size word and takes 81 bytes, which puts the
// total weight at offset 83.
constexpr size_t kTitleAt = 2, kTotalWeightAt = 2 + 81;   // after the header-size word

class ClassDatabase : public ScratchTest {
protected:
    // Only the score file is written here. Each test adds the database itself, or leaves it out,
    // because a database lying beside the score file is picked up without any option.
    void SetUp() override {
        ScratchTest::SetUp();
        scratch.Write("class/SCORES.TXT", Fixture("SCORES.TXT"));
    }
};

// The two lines that show a database was used: the figures of Q3, which need only the reports (6
// of 11 right is 54.55%), and below them the text and answer, which only the database can supply.
const char* const kNamed = "      Q3        11      6    54.55%   33.33           -0.73  negative: check the question\n"
                           "          Which city is the capital of France?  Answer: Paris\n";

}  // namespace

TEST_F(ClassDatabase, ItemAnalysisNamesEachQuestionAndItsAnswer) {
    scratch.Write("class/CLASS.LXD", Fixture("CLASS.LXD"));
    Ran ran = RunLexscore({"class/SCORES.TXT"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.err, "");
    // Byte for byte: the texts of the most missed questions and of each row.
    EXPECT_EQ(ran.out, ScoresFile("golden/class-table.out"));
}

// Where the database comes from, and what happens when it does not fit:
// the figures stay as without it, and a warning says why.
TEST_F(ClassDatabase, DatabaseIsUsedOnlyWhenItIsTheReportsOne) {
    std::string plain = RunLexscore({"class/SCORES.TXT"}).out;
    ASSERT_EQ(plain.find("Answer:"), std::string::npos) << plain;
    struct Case {
        const char* what;
        const char* file;           // where the database is put
        std::string bytes;
        std::vector<std::string> options;
        bool named;
        int status;
        std::string err;
    };
    const std::string bad_title = "lexscore: class/CLASS.LXD: not the database of the reports (title \"Sums & "
                                  "<Signz>\" against \"Sums & <Signs>\"); questions not named\n";
    const Case cases[] = {
        {"beside, other case", "class/class.lxd", Fixture("CLASS.LXD"), {}, true, 0, ""},
        {"given", "old/CLASS.LXD", Fixture("CLASS.LXD"), {"--db", "old/CLASS.LXD"}, true, 0, ""},
        {"given, with =", "old/CLASS.LXD", Fixture("CLASS.LXD"), {"--db=old/CLASS.LXD"}, true, 0, ""},
        {"beside, other title", "class/CLASS.LXD", Patched(kTitleAt + 12, "z"), {}, false, 0, bad_title},
        {"given, other points", "old/CLASS.LXD", Patched(kTotalWeightAt, "\x07"), {"--db", "old/CLASS.LXD"}, false, 0,
         "lexscore: old/CLASS.LXD: not the database of the reports (7 points against 6); questions not named\n"},
        {"given, another quiz", "old/OTHER.LXD", Patched(kTitleAt, "X"), {"--db", "old/OTHER.LXD"}, false, 0,
         "lexscore: old/OTHER.LXD: no database of the reports has its title, questions and points; not used\n"},
        {"beside, cut short", "class/CLASS.LXD", Fixture("CLASS.LXD").substr(0, 200), {}, false, 0,
         "lexscore: class/CLASS.LXD: database unreadable (index cut short); questions not named\n"},
        {"beside, its last answer cut short", "class/CLASS.LXD",
         Fixture("CLASS.LXD").substr(0, Fixture("CLASS.LXD").size() - std::strlen("bold\n")), {}, false, 0,
         "lexscore: class/CLASS.LXD: database unreadable (text cut short by the end of the file); questions not "
         "named\n"},
        {"given, missing", "old/CLASS.LXD", "", {"--db", "old/NONE.LXD"}, false, 1,
         "lexscore: old/NONE.LXD: cannot be read\n"},
        {"given, no database", "old/CLASS.LXD", "", {"--db", "class/SCORES.TXT"}, false, 1,
         "lexscore: class/SCORES.TXT: not a database (question count out of range)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(scratch.path + "/old");
        std::filesystem::remove(scratch.path + "/class/CLASS.LXD");
        std::filesystem::remove(scratch.path + "/class/class.lxd");
        if (!c.bytes.empty()) scratch.Write(c.file, c.bytes);
        std::vector<std::string> args = c.options;
        args.push_back("class/SCORES.TXT");
        Ran ran = RunLexscore(args);
        EXPECT_EQ(ran.status, c.status);
        EXPECT_EQ(ran.err, c.err);
        if (c.named)
            EXPECT_NE(ran.out.find(kNamed), std::string::npos) << ran.out;
        else
            EXPECT_EQ(ran.out, plain);
    }
}

// A long question is cut to the class table's width, its answer kept whole
// when short, cut to half the room when long: under its row of figures and
// in the list of the most missed, which gives it two columns more.
TEST(QuestionText, LongTextIsCutToTheTableWidth) {
    const std::string heading = "Student                                     Score  Termination  Started  "
                                "            Elapsed   Points";
    const size_t room = heading.size() - 10 - std::string("  Answer: ").size();   // under the figures
    struct Case {
        std::string text, answer;
        std::function<std::string(size_t width)> line;   // the line in a room of this width
    };
    const Case cases[] = {
        {"ab" + std::string(198, 'x'), "the answer",
         [](size_t width) { return "ab" + std::string(width - 10 - 3, 'x') + "\u2026  Answer: the answer"; }},
        {std::string(200, 'x'), std::string(200, 'y'),
         [](size_t width) {
             return std::string(width - width / 2 - 1, 'x') + "\u2026  Answer: " + std::string(width / 2 - 1, 'y') +
                    "\u2026";
         }},
        {"short", std::string(200, 'y'),
         [](size_t width) { return "short  Answer: " + std::string(width - 5 - 1, 'y') + "\u2026"; }},
        {std::string(room - 3, 'x'), "abc", [room](size_t) { return std::string(room - 3, 'x') + "  Answer: abc"; }},
    };
    for (const Case& c : cases) {
        DBSTATS db;
        db.questions = 1;
        db.items.resize(1);
        db.items[0].answered = 1;   // and missed
        OUTPUT out;
        TerminalPrinter(out)->Items(db, {{c.text, c.answer}});
        EXPECT_NE(out.text.find("\n" + std::string(10, ' ') + c.line(room) + "\n"), std::string::npos) << out.text;
        EXPECT_NE(out.text.find("\n  Q1    " + c.line(room + 2) + "\n"), std::string::npos) << out.text;
    }
}

TEST_F(ClassDatabase, ItemsCsvHasARowPerQuestionWithItsText) {
    scratch.Write("class/CLASS.LXD", Fixture("CLASS.LXD"));
    Ran ran = RunLexscore({"--items", "class/SCORES.TXT"});
    EXPECT_EQ(ran.status, 0);
    // The text "-7 + 4 = ?" and the answer "-3" get a leading apostrophe, while the computed -0.73
    // stays a number. Quotes inside a quoted field are doubled.
    EXPECT_EQ(ran.out,
              "Database Name,Database File,Question,Text,Answer,Answered,Right,Facility,Discrimination\r\n"
              "Sums & <Signs>,CLASS.LXD,1,What is 2 + 3?,5,12,10,83.33,0.26\r\n"
              "Sums & <Signs>,CLASS.LXD,2,'-7 + 4 = ?,'-3,11,6,54.55,0.21\r\n"
              "Sums & <Signs>,CLASS.LXD,3,Which city is the capital of France?,Paris,11,6,54.55,-0.73\r\n"
              "Sums & <Signs>,CLASS.LXD,4,\"<b>Bold</b> & \"\"quoted\"\": which tag?\",b,11,5,45.45,-0.08\r\n");
    // Without the database the rows and their figures remain, and just the Text and Answer fields
    // are empty.
    std::filesystem::remove(scratch.path + "/class/CLASS.LXD");
    ran = RunLexscore({"--items", "class/SCORES.TXT"});
    EXPECT_NE(ran.out.find("\r\nSums & <Signs>,CLASS.LXD,2,,,11,6,54.55,0.21\r\n"), std::string::npos) << ran.out;
}

// Names a spreadsheet would run get a leading '; Lexora's own "---" and
// numbers do not, nor a name with the sign further in.
TEST_F(ClassDatabase, CsvGuardsTextsThatWouldBeFormulas) {
    std::string file = Fixture("SCORES.TXT");
    for (const char* name : {"+1 Ann", "-Ben", "Cid=Dee"}) {
        // Each new report is a copy of the file's first one, taken up to its line of asterisks.
        // The name starts at offset 22, after the label and its padding, and runs to the carriage
        // return; the separator is then put back so that the next report starts cleanly.
        std::string report = file.substr(0, file.find("*****"));
        report.replace(22, report.find('\r') - 22, name);
        file += report + std::string(70, '*') + "\r\n\r\n";
    }
    scratch.Write("class/SCORES.TXT", file);
    Ran ran = RunLexscore({"--csv", "class/SCORES.TXT"});
    EXPECT_EQ(ran.status, 0) << ran.err;
    // The apostrophe goes inside the quotes when a field needs both, as with the HYPERLINK name.
    // The last row shows a "---" cell left as it is although it starts with a minus sign.
    for (const char* row : {"\r\n\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",Sums & <Signs>,50.00,Completed,",
                            "\r\n'@SUM(A1),Sums & <Signs>,66.67,", "\r\n<script>alert(1)</script>,Sums & <Signs>,",
                            "\r\n'+1 Ann,Sums & <Signs>,66.67,", "\r\n'-Ben,", "\r\nCid=Dee,",
                            ",CLASS.LXD,4,6,4,16.67,16.67,---,33.33\r\n"})
        EXPECT_NE(ran.out.find(row), std::string::npos) << row << "\n" << ran.out;
}

TEST_F(ClassDatabase, HtmlPageEscapesEveryTextAndLoadsNothing) {
    scratch.Write("class/CLASS.LXD", Fixture("CLASS.LXD"));
    Ran ran = RunLexscore({"--html", "class/SCORES.TXT"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.err, "");
    const std::string page = ran.out;
    // Its body byte for byte (the head is that of every page).
    EXPECT_EQ(page.substr(std::min(page.find("<section"), page.size())), ScoresFile("golden/class-page.html"));
    EXPECT_EQ(page.find("<!DOCTYPE html>\n"), 0u);
    EXPECT_NE(page.find("</html>\n"), std::string::npos);
    std::string lower = page;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* never : {"<script", "src=", "href=", "url(", "@import", "<link", "<b>", "no reports found"})
        EXPECT_EQ(lower.find(never), std::string::npos) << never;
    for (const char* shown : {"<td>&lt;script&gt;alert(1)&lt;/script&gt;</td>",
                              "<td>=HYPERLINK(&quot;http://x&quot;,&quot;y&quot;)</td>", "<h2>Sums &amp; &lt;Signs&gt;</h2>",
                              "&lt;b&gt;Bold&lt;/b&gt; &amp; &quot;quoted&quot;: which tag?", "@page { size: A4;",
                              "<rect class=\"fill\" width=\"66.66\" height=\"10\"/></svg>83.33%</td>",
                              "<p class=\"identity\">CLASS.LXD, 4 questions, 6 points</p>",
                              "<p class=\"reports\">12 reports: 11 Completed, 1 ABORTED</p>",
                              "<tr class=\"negative\"><td>Q3</td>", "<rect class=\"bar\" x=\"230\" y=\"61\" width=\"44\" height=\"113\"/>"})
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
    std::string counts;
    for (size_t at = 0; (at = page.find("<g class=\"tenth\"", at)) != std::string::npos; at++) {
        size_t c = page.find("data-count=\"", at) + 12;
        counts += page.substr(c, page.find('"', c) - c) + " ";
    }
    EXPECT_EQ(counts, "0 0 0 3 0 3 4 0 0 1 ");
    // Every element that is opened is closed.
    for (const char* tag : {"section", "table", "thead", "tbody", "tr", "td", "th", "svg", "g", "figure", "ul", "p"}) {
        size_t opened = 0, closed = 0;
        for (size_t at = 0; (at = page.find(std::string("<") + tag, at)) != std::string::npos; at++)
            opened += page[at + 1 + std::strlen(tag)] == ' ' || page[at + 1 + std::strlen(tag)] == '>';
        for (size_t at = 0; (at = page.find(std::string("</") + tag + ">", at)) != std::string::npos; at++) closed++;
        EXPECT_EQ(opened, closed) << tag;
    }
    size_t negative = 0;
    for (size_t at = 0; (at = page.find("<tr class=\"negative\">", at)) != std::string::npos; at++) negative++;
    EXPECT_EQ(negative, 2u);

    ran = RunLexscore({"--html", "-o", "class.html", "class/SCORES.TXT"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(scratch.Read("class.html"), page);
}

TEST_F(ClassDatabase, OutputAndFormErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    // Opening none/x.html fails because its directory does not exist. /dev/full can be opened but
    // refuses the data, so the failure shows only when the output is written out. Mistakes in the
    // options add the hint about --help, failures to write do not, and none of the four cases
    // prints a report.
    for (const Case& c :
         {Case{{"-o", "none/x.html", "class/SCORES.TXT"}, "lexscore: none/x.html: cannot be written\n"},
          Case{{"--csv", "--html", "class/SCORES.TXT"},
               "lexscore: only one of --csv, --items, --html: '--html'\nTry 'lexscore --help' for more information.\n"},
          Case{{"-o", "/dev/full", "class/SCORES.TXT"}, "lexscore: /dev/full: cannot be written\n"},
          Case{{"class/SCORES.TXT", "--db"},
               "lexscore: option needs a file: '--db'\nTry 'lexscore --help' for more information.\n"}}) {
        Ran ran = RunLexscore(c.args);
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.err, c.err);
        EXPECT_EQ(ran.out, "");
    }
}
