// The definition examples of README.md, taken from the README itself so
// they cannot drift: each compiles cleanly, or gives the message the README
// shows after it.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compile_fixture.h"

namespace {

// The README's indented blocks, without their indentation.
std::vector<std::string> IndentedBlocks(const std::string& path) {
    // Blank lines are held back in blanks and added only when another indented line follows. Thus
    // "    Q=", "", "    q" gives "Q=\n\nq\n", while blank lines after a block are dropped.
    std::ifstream in(path);
    std::vector<std::string> blocks;
    std::string block, blanks, line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("    ", 0) == 0) {
            block += (inside ? blanks : "") + line.substr(4) + "\n";
            blanks.clear();
            inside = true;
        } else if (line.find_first_not_of(' ') == std::string::npos) {
            if (inside) blanks += "\n";
        } else {
            if (inside) blocks.push_back(block);
            block.clear();
            blanks.clear();
            inside = false;
        }
    }
    // A block that runs to the end of the file has no unindented line after it to close it.
    if (inside) blocks.push_back(block);
    return blocks;
}

bool IsDefinition(const std::string& block) {
    std::istringstream lines(block);
    std::string line;
    while (std::getline(lines, line))
        if (line == "Q=" || line == "M=" || line == "N=") return true;
    return false;
}

}  // namespace

TEST_F(Compile, TheReadmesExamplesCompileAsTheReadmeSays) {
    std::vector<std::string> blocks = IndentedBlocks(std::string(LEXORA_SOURCE_DIR) + "/README.md");
    int definitions = 0;
    for (size_t i = 0; i < blocks.size(); i++) {
        if (!IsDefinition(blocks[i])) continue;
        definitions++;
        SCOPED_TRACE(blocks[i]);
        std::string shown;
        // The message must be the very next block. Ordinary text has to stand between the two in
        // the README, or they would be read as one block.
        if (i + 1 < blocks.size() && blocks[i + 1].rfind("File QUIZ.DEF : ", 0) == 0) shown = blocks[i + 1];
        RunResult r = Run(blocks[i]);
        EXPECT_EQ(r.code, shown.empty() ? 0 : 1);
        EXPECT_EQ(r.err, shown);
    }
    // An unreadable README or a changed indentation yields no definitions, and without this check
    // the test would then pass having compiled nothing.
    EXPECT_GE(definitions, 2);
}
