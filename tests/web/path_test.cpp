// What a request's path reaches: the list, a quiz, a page file, or nothing.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/scratch.h"
#include "web/webpath.h"

namespace {

// Checks how a request target becomes a page file. A table drives RouteOf over accepted and
// refused targets, the fixture tries OpenPageFile on real files, links and folders, and the last
// test pins the content types. RouteOf and OpenPageFile are tested apart because each does its own
// name check. The folder test mixes scratch.Write with relative paths, so it relies on the scratch
// folder being the current directory.
TEST(WebPath, OnlyPlainNamesReachAnything) {
    const struct {
        const char* target;
        Route route;
        const char* name;
    } cases[] = {
        {"/", Route::LIST, ""},
        {"/?x=1", Route::LIST, ""},
        {"/quiz/QUIZ", Route::QUIZ, "QUIZ"},
        {"/quiz/my-quiz_2?fresh", Route::QUIZ, "my-quiz_2"},
        {"/web/lexweb.js", Route::PAGE_FILE, "lexweb.js"},
        {"/web/DejaVuSansMono.ttf", Route::PAGE_FILE, "DejaVuSansMono.ttf"},
        {"/web/", Route::NONE, ""},
        {"/web", Route::NONE, ""},
        {"/web/../../etc/passwd", Route::NONE, ""},
        {"/web/%2e%2e/x.js", Route::NONE, ""},
        {"/web/%2E%2E%2Fx.js", Route::NONE, ""},
        {"/web/..%2fx.js", Route::NONE, ""},
        {"/web/.hidden.js", Route::NONE, ""},
        {"/web/a..b.js", Route::NONE, ""},
        {"/web/sub/x.js", Route::NONE, ""},
        {"/web//x.js", Route::NONE, ""},
        {"/web/x.js/", Route::NONE, ""},
        {"/web/README", Route::NONE, ""},
        {"/web/page.sh", Route::NONE, ""},
        {"/quiz/", Route::NONE, ""},
        {"/quiz/../web/x.js", Route::NONE, ""},
        {"/quiz/a b", Route::NONE, ""},
        {"/quiz/QUIZ/extra", Route::NONE, ""},
        {"//", Route::NONE, ""},
        {"/index.html", Route::NONE, ""},
        {"http://host/", Route::NONE, ""},
        {"", Route::NONE, ""},
    };
    for (const auto& c : cases) {
        // A fresh string for each case, so the second check also shows that a refused target
        // leaves the name empty: RouteOf writes it just before it returns QUIZ or PAGE_FILE.
        std::string name;
        EXPECT_EQ(RouteOf(c.target, &name), c.route) << c.target;
        EXPECT_EQ(name, c.name) << c.target;
    }
}

class PageFolder : public ScratchTest {};

// Only regular files of the folder itself open; a link, even to a file
// inside, a folder and a name that is not plain do not.
TEST_F(PageFolder, OpensRegularFilesNeverThroughALink) {
    scratch.Write("page/lexweb.js", "script");
    scratch.Write("secret.js", "outside");
    // A link's target is resolved from the link's own folder, so this one leads out of page while
    // the next stays inside it. Both must fail, since O_NOFOLLOW refuses a link wherever it
    // points.
    ASSERT_EQ(symlink("../secret.js", "page/out.js"), 0);
    ASSERT_EQ(symlink("lexweb.js", "page/alias.js"), 0);
    // A folder with a served extension passes the name check and can be opened for reading, so it
    // is the S_ISREG test that turns it away.
    ASSERT_EQ(mkdir("page/dir.js", 0755), 0);
    int dir = open("page", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    int fd = OpenPageFile(dir, "lexweb.js");
    EXPECT_GE(fd, 0);
    if (fd >= 0) close(fd);
    // The last two names fail in PlainName before any openat; missing.js gets as far as openat.
    for (const char* name : {"out.js", "alias.js", "dir.js", "missing.js", "../secret.js", ""})
        EXPECT_EQ(OpenPageFile(dir, name), -1) << name;
    close(dir);
}

TEST(WebPath, PageFilesHaveTheirTypes) {
    EXPECT_STREQ(PageFileType("lexweb.js"), "text/javascript; charset=utf-8");
    EXPECT_STREQ(PageFileType("xterm.css"), "text/css; charset=utf-8");
    EXPECT_STREQ(PageFileType("DejaVuSansMono.ttf"), "font/ttf");
    EXPECT_STREQ(PageFileType("notes.txt"), "");
}

}  // namespace
