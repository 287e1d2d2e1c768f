// The opening screen and the program title.
#include <ostream>
#include <string>

#include "quiz/lexor.h"
#include "unit_fixture.h"

namespace {

// The first result is copied into a string before the second call, so the last check compares text
// and would show a title that grows or changes when it is built again.
TEST(ProgramTitle, CarriesTheVersionOnEveryCall) {
    EXPECT_EQ(GetVersionNumber(), 31);
    std::string first = GetProgName();
    EXPECT_EQ(first, "Lexora  V3.1  Penbrook");
    EXPECT_EQ(std::string(GetProgName()), first);
}

struct KeyCase {
    int key;
    int16_t result;
};

class OpeningKey : public ::testing::TestWithParam<KeyCase> {};
// GoogleTest finds this by the type of its argument, so it must stay in the namespace of KeyCase;
// a failing case is then listed by its key code instead of raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << "key " << c.key;
}

TEST_P(OpeningKey, EscQuitsAnyOtherKeyGoesOn) {
    // The keys must be queued before OpeningScreen runs, since it takes its input from the script.
    // Afterwards all 25 rows must be blank, whichever key ended it.
    pc_start_script(Script{}.Key(GetParam().key));
    EXPECT_EQ(OpeningScreen(), GetParam().result);
    Snapshot s = pc_snapshot();
    for (int r = 0; r < 25; r++) EXPECT_EQ(s.At(r, 0, 80), std::string(80, ' ')) << "row " << r;
}

INSTANTIATE_TEST_SUITE_P(OpeningKeys, OpeningKey,
                         ::testing::Values(KeyCase{K_ESC, 0}, KeyCase{K_ENTER, 1}, KeyCase{'a', 1},
                                           KeyCase{K_F2, 1}));

// Rows 5 to 12, columns 14 to 65 of the opening screen.
const char* const kLetters[] = {
    "   ####              ############   ####       #### ",
    "   ####              ############    ####     ####  ",
    "   ####              ####             ####   ####   ",
    "   ####              #########          #######     ",
    "   ####              #########          #######     ",
    "   ####              ####             ####   ####   ",
    "   ############      ############    ####     ####  ",
    "   ############      ############   ####       #### ",
};

// In code page 437 these are the light, medium and dark shades and the full block. A letter's cell
// may hold one of the four, so the test does not depend on which.
bool Shade(uint8_t c) {
    return c == 0xB0 || c == 0xB1 || c == 0xB2 || c == 0xDB;
}

TEST(OpeningScreen, FrameTitleAndShadedLettersWhileItWaits) {
    pc_start_script(Script{}
                        .Key(K_F1)
                        .Wait(3000)
                        .Check([] {
                            Snapshot s = pc_snapshot();
                            EXPECT_EQ(s.chars[3][13], 0xDC);
                            EXPECT_EQ(s.chars[3][66], 0xDC);
                            EXPECT_EQ(s.chars[4][13], 0xDB);
                            EXPECT_EQ(s.chars[4][14], ' ');
                            EXPECT_EQ(s.chars[13][66], 0xDB);
                            EXPECT_EQ(s.chars[14][13], 0xDF);
                            EXPECT_EQ(s.chars[14][66], 0xDF);
                            for (int r : {3, 4, 14}) {
                                EXPECT_EQ(s.chars[r][12], ' ') << "row " << r;
                                EXPECT_EQ(s.chars[r][67], ' ') << "row " << r;
                            }
                            EXPECT_TRUE(OnScreen("Lexora  V3.1  Penbrook"));
                            EXPECT_EQ(s.At(16, 29, 22), "Lexora  V3.1  Penbrook");
                            EXPECT_EQ(s.At(22, 26, 27), " Press Any Key To Continue ");
                            EXPECT_EQ(s.attrs[22][26], 0x70);
                            EXPECT_FALSE(OnScreen("help"));
                            for (int r : {0, 3, 16})
                                EXPECT_EQ(s.attrs[r][r == 0 ? 0 : 29], 7) << "row " << r;
                            // Every line of L, E and X is drawn by now, each
                            // letter cell in one of the shades.
                            for (int r = 5; r <= 12; r++)
                                for (int c = 14; c < 66; c++) {
                                    bool letter = kLetters[r - 5][c - 14] == '#';
                                    uint8_t cell = s.chars[r][c];
                                    EXPECT_TRUE(letter ? Shade(cell) : cell == ' ') << r << ", " << c;
                                }
                        })
                        .Key(K_ENTER));
    EXPECT_EQ(OpeningScreen(), 1);
}

// The letters appear one glyph line a tick, in a scattered order, each line
// in the next of the shades as it comes: what is drawn at any moment is a
// start of that order, each line in its shade.
TEST(OpeningScreen, LettersAppearLineByLineInTheirOrderAndShades) {
    struct Line {
        int row, col;
        std::string text;
    };
    // Glyph line k of L (0-7), E (9-16) and X (18-25), where it is drawn.
    auto line_at = [](int k) {
        const int cols[] = {17, 35, 50}, widths[] = {12, 12, 15};
        const int glyph = k / 9, row = 5 + k % 9;
        return Line{row, cols[glyph], std::string(kLetters[row - 5]).substr(size_t(cols[glyph] - 14), size_t(widths[glyph]))};
    };
    const int order[] = {18, 0, 20, 14, 7, 13, 9, 6, 1, 10, 22, 4, 15, 5, 23, 2, 11, 25, 16, 24, 12, 19, 21, 3};
    const uint8_t shades[] = {0xB2, 0xB0, 0xDB, 0xB0, 0xB1};
    size_t seen = 0;
    Script s;
    for (int i = 0; i < 18; i++)   // about a second: no line is drawn twice yet
        s.Wait(55).Check([&] {
            Snapshot shot = pc_snapshot();
            size_t drawn = 0;
            for (size_t n = 0; n < std::size(order); n++) {
                Line l = line_at(order[n]);
                bool any = false;
                for (size_t c = 0; c < l.text.size(); c++) {
                    uint8_t cell = shot.chars[l.row][size_t(l.col) + c];
                    if (l.text[c] == ' ' || cell == ' ') continue;
                    any = true;
                    EXPECT_EQ(cell, shades[n % 5]) << "line " << order[n] << " shaded as it came";
                }
                if (any && drawn == n) drawn++;
                EXPECT_TRUE(!any || drawn > n) << "line " << order[n] << " before its turn";
            }
            EXPECT_GE(drawn, seen);
            seen = drawn;
        });
    pc_start_script(s.Key(K_ENTER));
    EXPECT_EQ(OpeningScreen(), 1);
    EXPECT_GE(seen, 15u);
}

}  // namespace
