// lexweb's command line: defaults, each option's values, and what stops it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "web/weboptions.h"

namespace {

// Runs lexweb's option parser on argument lists written in the tests and checks the result, the
// filled options and the error text. Parse puts the program name in front and hands over pointers
// into its own copy of the arguments, which lives until ParseOptions returns. The tables below
// pair an input with its expected outcome.
OptionsResult Parse(std::vector<std::string> args, WebOptions* opts, std::string* error) {
    args.insert(args.begin(), "lexweb");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return ParseOptions(int(argv.size()), argv.data(), *opts, error);
}

TEST(WebOptions, DefaultsListenOnTheMachineOnly) {
    WebOptions o;
    std::string error;
    ASSERT_EQ(Parse({"quizzes"}, &o, &error), OptionsResult::RUN) << error;
    EXPECT_EQ(o.Host, "127.0.0.1");
    EXPECT_EQ(o.Port, 8437);
    EXPECT_EQ(o.MaxSessions, 300);
    EXPECT_EQ(o.Grace, 120);
    // Lengths are kept in seconds, so the default is twelve hours.
    EXPECT_EQ(o.MaxLength, 12 * 3600);
    EXPECT_EQ(o.Folder, "quizzes");
    EXPECT_TRUE(o.Origin.empty());
}

// Values may follow as the next argument or after an equals sign. The brackets around an IPv6
// address and the slash ending an origin are dropped, and 45m is stored as 2700 seconds. The user
// header and the proxy are given together because either one alone is refused.
TEST(WebOptions, EveryOptionTakesItsValue) {
    WebOptions o;
    std::string error;
    ASSERT_EQ(Parse({"--listen", "[::1]:9000", "--origin=https://quiz.example.org/", "--max-sessions", "5",
                     "--grace", "0", "--max-length", "45m", "--user-header", "X-Student",
                     "--trusted-proxy", "10.0.0.1", "dir"},
                    &o, &error),
              OptionsResult::RUN)
        << error;
    EXPECT_EQ(o.Host, "::1");
    EXPECT_EQ(o.Port, 9000);
    EXPECT_EQ(o.Origin, "https://quiz.example.org");
    EXPECT_EQ(o.MaxSessions, 5);
    EXPECT_EQ(o.Grace, 0);
    EXPECT_EQ(o.MaxLength, 45 * 60);
    EXPECT_EQ(o.UserHeader, "X-Student");
    EXPECT_EQ(o.TrustedProxy, "10.0.0.1");
}

// Help needs no FOLDER. An unknown option before -h still makes the line bad, so help does not
// excuse what came earlier.
TEST(WebOptions, HelpAndVersionWinOverTheRest) {
    WebOptions o;
    std::string error;
    EXPECT_EQ(Parse({"--help"}, &o, &error), OptionsResult::HELP);
    EXPECT_EQ(Parse({"--bogus", "-h"}, &o, &error), OptionsResult::BAD);
    EXPECT_EQ(Parse({"dir", "--version"}, &o, &error), OptionsResult::VERSION);
}

TEST(WebOptions, BadCommandLinesSayWhatIsWrong) {
    // Several cases sit just past a limit: 65536 is one above the largest port, and ::1:80 lacks
    // the brackets that would set the port apart. Grace refuses a unit that --max-length accepts.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{}, "no FOLDER"},
        {{"a", "b"}, "only one FOLDER"},
        {{"--frobnicate", "x", "dir"}, "unknown option --frobnicate"},
        {{"-x", "dir"}, "unknown option -x"},
        {{"dir", "--grace"}, "--grace needs a value"},
        {{"--listen", "8437", "dir"}, "--listen"},
        {{"--listen", "1.2.3.4:65536", "dir"}, "--listen"},
        {{"--listen", "::1:80", "dir"}, "--listen"},
        {{"--origin", "quiz.example.org", "dir"}, "--origin"},
        {{"--origin", "https://quiz.example.org/path", "dir"}, "--origin"},
        {{"--origin", "ftp://quiz.example.org", "dir"}, "--origin"},
        {{"--max-sessions", "0", "dir"}, "--max-sessions"},
        {{"--max-sessions", "-3", "dir"}, "--max-sessions"},
        {{"--grace", "2m", "dir"}, "--grace"},
        {{"--max-length", "0", "dir"}, "--max-length"},
        {{"--max-length", "12d", "dir"}, "--max-length"},
        {{"--user-header", "X Student", "--trusted-proxy", "127.0.0.1", "dir"}, "--user-header"},
        {{"--user-header", "X-Student", "dir"}, "go together"},
        {{"--trusted-proxy", "127.0.0.1", "dir"}, "go together"},
    };
    for (const auto& c : cases) {
        WebOptions o;
        std::string error;
        EXPECT_EQ(Parse(c.args, &o, &error), OptionsResult::BAD) << c.says;
        // Only a part of the message is compared, enough to show that it names the right option or
        // problem.
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

// A bare number means seconds; s, m and h multiply it by 1, 60 and 3600. Fractions, signs and a
// unit without a number are refused, and so is 999999999h, about 3.6 million million seconds,
// which a 32-bit int cannot hold.
TEST(WebOptions, DurationsTakeAUnit) {
    const struct {
        const char* text;
        bool ok;
        int seconds;
    } cases[] = {
        {"90", true, 90},    {"90s", true, 90}, {"30m", true, 1800}, {"12h", true, 43200},
        {"", false, 0},      {"h", false, 0},   {"1.5h", false, 0},  {"-1", false, 0},
        {"999999999h", false, 0},
    };
    for (const auto& c : cases) {
        int s = -1;
        EXPECT_EQ(ParseDuration(c.text, &s), c.ok) << c.text;
        // After a refusal the test says nothing about what is left in s.
        if (c.ok) {
            EXPECT_EQ(s, c.seconds) << c.text;
        }
    }
}

}  // namespace
