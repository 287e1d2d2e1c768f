// The quiz list read from the databases' headers, and the pages' escaping.
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/quizdb.h"
#include "web/webquizzes.h"

namespace {

// Builds small databases in a scratch folder and checks which of them QuizList and QuizFind
// accept, and under what name and title. Further tests check that titles and messages leave the
// page builders as escaped text. The databases come from Quiz and DatabaseBytes, so a test spoils
// a good one by cutting or changing its bytes. The pages are searched for exact fragments, some
// that must be there and some that must not.
class QuizFolder : public ScratchTest {
protected:
    // The questions are the same for every title, so databases differ only where a test makes them
    // differ.
    TestQuiz Quiz(const std::string& title) {
        TestQuiz q;
        q.title = title;
        q.questions.push_back({{"Question 1"}, {"yes"}});
        q.questions.push_back({{"Question 2"}, {"no"}});
        return q;
    }
};

// Titles in UTF-8 (code page 437 inside), sorted; a database cut short, one
// whose header counts other questions than its index holds, a file of
// another kind and a link are left out.
TEST_F(QuizFolder, ListsUsableDatabasesByTitle) {
    // Byte 0x82 is an e with an acute accent in code page 437; the list must give it as the UTF-8
    // pair c3 a9.
    scratch.Write("ZED.LXD", DatabaseBytes(Quiz("Caf\x82 quiz")));
    scratch.Write("alpha.lxd", DatabaseBytes(Quiz("Arithmetic")));
    std::string whole = DatabaseBytes(Quiz("Cut short"));
    scratch.Write("CUT.LXD", whole.substr(0, 100));
    std::string miscounted = DatabaseBytes(Quiz("Miscounted"));
    // Only the first byte changes, so the file keeps its full length and is refused for what its
    // header says, not for being short.
    miscounted[0] = char(miscounted[0] + 14);
    scratch.Write("COUNT.LXD", miscounted);
    scratch.Write("NOTES.TXT", "not a database");
    scratch.Write("bad name.LXD", DatabaseBytes(Quiz("Blank in the name")));
    ASSERT_EQ(symlink("ZED.LXD", "LINK.LXD"), 0);
    std::vector<QuizEntry> list = QuizList(scratch.path);
    ASSERT_EQ(list.size(), 2u);
    // Sorting by name would put ZED first, since capitals come before small letters in byte order;
    // by title, Arithmetic precedes the other.
    EXPECT_EQ(list[0].Name, "alpha");
    EXPECT_EQ(list[0].Title, "Arithmetic");
    EXPECT_EQ(list[1].Name, "ZED");
    EXPECT_EQ(list[1].Title, "Caf\xc3\xa9 quiz");
    QuizEntry found;
    EXPECT_TRUE(QuizFind(scratch.path, "ZED", &found));
    // Case counts in the name, though the list above took the extension both as LXD and as lxd.
    EXPECT_FALSE(QuizFind(scratch.path, "zed", &found));
    EXPECT_FALSE(QuizFind(scratch.path, "CUT", &found));
    EXPECT_FALSE(QuizFind(scratch.path, "LINK", &found));
}

TEST_F(QuizFolder, TitlesReachTheListAsTextNeverAsMarkup) {
    scratch.Write("X.LXD", DatabaseBytes(Quiz("<script>alert('x')</script> & \"co\"")));
    std::string page = ListPage(QuizList(scratch.path));
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;co&quot;"), std::string::npos)
        << page;
    EXPECT_NE(page.find("href=\"/quiz/X\""), std::string::npos);
}

TEST(WebPages, EscapeDropsControlBytes) {
    // Only the control bytes themselves go; the printable rest of the terminal sequence, [1m,
    // stays as text.
    EXPECT_EQ(HtmlEscape("a\x1b[1m<b>\x7f"), "a[1m&lt;b&gt;");
    std::string full = MessagePage("Full", FULL_TEXT);
    EXPECT_NE(full.find("The quiz server is full; try again in a minute"), std::string::npos);
}

TEST(WebPages, QuizPageNamesItsQuizAndScriptOnly) {
    std::string page = QuizPage({"QUIZ", "The \"Solar\" System"});
    EXPECT_NE(page.find("data-quiz=\"QUIZ\""), std::string::npos);
    EXPECT_NE(page.find("<title>The &quot;Solar&quot; System</title>"), std::string::npos);
    EXPECT_NE(page.find("<script src=\"/web/lexweb.js\"></script>"), std::string::npos);
    // The page's script tag carries a src attribute, so a bare one would mean inline code.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("http"), std::string::npos);
}

}  // namespace
