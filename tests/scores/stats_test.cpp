// The class figures: median, mean and histogram of completed reports, the
// item counts of every report, and the discrimination index.
#include <cstdio>
#include <cstdlib>

#include "scores/lsprint.h"
#include "tests/scores/score_fixture.h"

namespace {

SCOREREPORT Completed(uint16_t score, std::vector<int32_t> cells = {}) {
    SCOREREPORT r;
    r.score = score;
    r.cells = std::move(cells);
    r.questions = uint16_t(r.cells.size());
    return r;
}

// A class whose completed reports have these scores, each so many times:
// the figures the summary reads.
DBSTATS Scores(std::initializer_list<std::pair<uint16_t, uint32_t>> counts) {
    DBSTATS db;
    for (auto [score, n] : counts) {
        db.completed += n;
        db.scores[score] += n;
        db.tenths[std::min(score / 1000, TENTHS - 1)] += n;
    }
    return db;
}

std::string Blocks(int n) {
    std::string blocks;
    for (int i = 0; i < n; i++) blocks += "\u2588";
    return blocks;
}

}  // namespace

TEST(ClassFigures, MedianMeanAndExtremesOfCompletedReports) {
    struct Case {
        std::vector<uint16_t> scores;
        uint32_t median, mean;
    };
    for (const Case& c : {Case{{5000}, 5000, 5000}, Case{{2500, 7500}, 5000, 5000},
                          Case{{1000, 1001}, 1001, 1001},      // halves round up
                          Case{{0, 10000, 10000}, 10000, 6667}, Case{{3333, 3333, 3334, 9999}, 3334, 5000}}) {
        DBSTATS db;
        for (uint16_t s : c.scores) StatsAdd(db, Completed(s));
        SCOREREPORT aborted = Completed(10000);
        aborted.end = END_ABORTED;
        StatsAdd(db, aborted);   // counted, but not in the scores
        EXPECT_EQ(db.reports, c.scores.size() + 1);
        EXPECT_EQ(db.completed, c.scores.size());
        EXPECT_EQ(StatsMedian(db), c.median);
        EXPECT_EQ(StatsMean(db), c.mean);
        EXPECT_EQ(StatsLowest(db), *std::min_element(c.scores.begin(), c.scores.end()));
        EXPECT_EQ(StatsHighest(db), *std::max_element(c.scores.begin(), c.scores.end()));
    }
    const DBSTATS none;   // no completed report: figures of 0
    for (uint32_t figure : {StatsMedian(none), StatsMean(none), StatsLowest(none), StatsHighest(none)})
        EXPECT_EQ(figure, 0u);
}

TEST(ClassFigures, HistogramHasTenthsWithTheTopOneClosed) {
    DBSTATS db;
    for (uint16_t s : {0, 999, 1000, 8999, 9000, 9999, 10000}) StatsAdd(db, Completed(s));
    const uint32_t want[10] = {2, 1, 0, 0, 0, 0, 0, 0, 1, 3};
    for (int t = 0; t < TENTHS; t++) EXPECT_EQ(db.tenths[t], want[t]) << t;
}

// The strong students get Q1 and Q4 to Q6 right, the weak ones Q3; all get Q2.
// The index does not depend on the points a question is worth, down to 0.01.
TEST(ClassFigures, DiscriminationFollowsTheRestOfTheScore) {
    for (const int32_t R : {1000, 1}) {
        SCOPED_TRACE(R);
        DBSTATS db;
        const int32_t W = CELL_WRONG, U = CELL_UNANSWERED;
        for (int i = 0; i < 10; i++) {
            if (i < 5)
                StatsAdd(db, Completed(0, {R, R, W, R, R, R}));
            else
                StatsAdd(db, Completed(0, {W, R, R, i % 2 ? W : U, W, W}));
        }
        double r;
        ASSERT_TRUE(StatsDiscrimination(db, 0, &r));
        EXPECT_NEAR(r, 1.0, 1e-9);
        EXPECT_FALSE(StatsDiscrimination(db, 1, &r));   // everybody right: no spread
        ASSERT_TRUE(StatsDiscrimination(db, 2, &r));
        EXPECT_NEAR(r, -1.0, 1e-9);
        EXPECT_EQ(db.items[3].answered, 8u);
        EXPECT_EQ(db.items[3].right, 5u);
        EXPECT_EQ(db.items[3].points, R);
        EXPECT_EQ(StatsMostMissed(db, 5), (std::vector<size_t>{0, 2, 4, 5, 3}));
        EXPECT_EQ(StatsMostMissed(db, 2), (std::vector<size_t>{0, 2}));
    }
}

// A right answer whose share rounds to 0.00 points is right all the same.
TEST(ClassFigures, ItemCountsTellRightWrongAndUnanswered) {
    DBSTATS db;
    StatsAdd(db, Completed(0, {0, CELL_WRONG, CELL_UNANSWERED}));
    StatsAdd(db, Completed(0, {0, 500, CELL_WRONG}));
    const uint32_t answered[3] = {2, 2, 1}, right[3] = {2, 1, 0};
    for (size_t q = 0; q < 3; q++) {
        EXPECT_EQ(db.items[q].answered, answered[q]) << q;
        EXPECT_EQ(db.items[q].right, right[q]) << q;
    }
    EXPECT_EQ(StatsMostMissed(db, 5), (std::vector<size_t>{1, 2}));
}

// The figures as the table, the CSV and the page write them.
TEST(ClassFigures, FiguresAreWrittenAsTheTablesShowThem) {
    const std::pair<std::string, const char*> cases[] = {
        {Hundredths(0), "0.00"},
        {Hundredths(5), "0.05"},
        {Hundredths(10000), "100.00"},
        {ElapsedText(0), "00:00:00"},
        {ElapsedText(9 * 3600 + 5), "09:00:05"},
        {ElapsedText(10 * 3600 + 59 * 60 + 59), "10:59:59"},
        {ElapsedText(123456u * 3600), "123456:00:00"},
        {Discrimination(-0.004), "0.00"},
        {Discrimination(-0.006), "-0.01"},
        {Discrimination(0.994), "0.99"},
        {Discrimination(1), "1.00"},
        {Discrimination(-1), "-1.00"},
        {TenthRange(0), "0-9.99%"},
        {TenthRange(8), "80-89.99%"},
        {TenthRange(9), "90-100%"},
        {IsoDate({1989, 9, 20, 14, 5, 9, 3}), "1989-09-20 14:05:09"},
    };
    for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

// A right answer worth 0.00 points shows them; a question nobody got right
// shows none.
TEST(ClassFigures, PointsOfARightAnswerAreShownDownToNone) {
    DBSTATS db;
    StatsAdd(db, Completed(0, {0, CELL_WRONG}));
    db.questions = 2;
    OUTPUT out;
    TerminalPrinter(out)->Items(db, {});
    EXPECT_NE(out.text.find("\n      Q1         1      1   100.00%    0.00\n"), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("\n      Q2         1      0     0.00%       -\n"), std::string::npos) << out.text;
    const std::vector<std::string> files;
    OUTPUT page;
    HtmlPrinter(page, files)->Items(db, {});
    EXPECT_NE(page.text.find("100.00%</td><td class=\"num\">0.00</td></tr>"), std::string::npos) << page.text;
    EXPECT_NE(page.text.find("0.00%</td><td class=\"num\">-</td></tr>"), std::string::npos) << page.text;
}

// The page's bars are rounded to the nearest pixel: 1 against 4 is 37.5 of
// 150, drawn as 38.
TEST(ClassFigures, PageHistogramBarsRoundToTheNearestPixel) {
    const DBSTATS db = Scores({{0, 1}, {9000, 4}});
    const std::vector<std::string> files;
    OUTPUT page;
    HtmlPrinter(page, files)->Summary(db);
    EXPECT_NE(page.text.find("<rect class=\"bar\" x=\"14\" y=\"136\" width=\"44\" height=\"38\"/>"),
              std::string::npos)
        << page.text;
}

// A bar too short for an eighth of a block still shows one.
TEST(ClassFigures, HistogramBarsScaleToTheLargestTenth) {
    OUTPUT out;
    TerminalPrinter(out)->Summary(Scores({{0, 1}, {10000, 1000}}));
    const std::string& shown = out.text;
    EXPECT_NE(shown.find("\n    0-9.99%      1 \u258F\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\n  10-19.99%      0\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\n    90-100%   1000 " + Blocks(40) + "\n"), std::string::npos) << shown;
}

// Bars are rounded to the nearest eighth of a block: 5 against 7 is 28 4/7
// blocks, drawn as 28 5/8.
TEST(ClassFigures, HistogramBarsRoundToTheNearestEighth) {
    OUTPUT out;
    TerminalPrinter(out)->Summary(Scores({{0, 7}, {1000, 5}}));
    EXPECT_NE(out.text.find("\n  10-19.99%      5 " + Blocks(28) + "\u258B\n"), std::string::npos) << out.text;
}
