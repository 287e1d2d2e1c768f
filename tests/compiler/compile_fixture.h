// Runs the compiler in-process in a scratch directory and reads back what it
// wrote: the database decoded, its text unscrambled, its layout checked.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/dbformat.h"
#include "compiler/lxc.h"

struct RunResult {
    int code;
    std::string out, err;
};

struct Question {
    INDEXENTRY entry;
    std::vector<std::string> text, answers;
};

struct Database {
    uint16_t word = 0;
    DBHEADER header{};
    std::vector<Question> questions;
};

class Compile : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/lexcompXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        std::filesystem::current_path(saved);
        std::filesystem::remove_all(dir);
    }

    static void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string Bytes(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The names in the scratch directory.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename());
        return names;
    }

    static RunResult Lexcomp(const char* arg) {
        char prog[] = "lexcomp";
        std::string a = arg ? arg : "";
        char* argv[] = {prog, a.data(), nullptr};
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        int code = LexcompMain(arg ? 2 : 1, argv);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        return {code, out, err};
    }
    // Compiles text as QUIZ.DEF.
    static RunResult Run(const std::string& text) {
        Write("QUIZ.DEF", text);
        return Lexcomp("quiz");
    }

    // The database decoded; the text area must hold each question's lines
    // and then its answers, one question after another, up to the end.
    static Database Load(const std::string& name) {
        std::string raw = Bytes(name);
        Database db;
        if (raw.size() < 152) {
            ADD_FAILURE() << name << " holds " << raw.size() << " bytes";
            return db;
        }
        auto* p = reinterpret_cast<const uint8_t*>(raw.data());
        db.word = le_get16(p);
        dbformat::DecodeHeader(p + 2, db.header);
        int n = db.header.QuestionCount;
        EXPECT_EQ(db.word, 150 + 14 * n);
        size_t at = 152 + 14 * size_t(n);
        EXPECT_GE(raw.size(), at);
        for (int i = 0; i < n && 152 + 14 * size_t(i + 1) <= raw.size(); i++) {
            Question q;
            dbformat::DecodeEntry(p + 152 + 14 * i, q.entry);
            EXPECT_EQ(q.entry.QuestionOffset, int32_t(at)) << "question " << i;
            at = ReadLines(raw, at, q.entry.QuestionLines, &q.text);
            EXPECT_EQ(q.entry.AnswerOffset, int32_t(at)) << "question " << i;
            at = ReadLines(raw, at, q.entry.AnswerLines, &q.answers);
            db.questions.push_back(q);
        }
        EXPECT_EQ(at, raw.size()) << "text area ends with the last answer";
        return db;
    }

private:
    static size_t ReadLines(const std::string& raw, size_t at, int n, std::vector<std::string>* out) {
        for (int i = 0; i < n; i++) {
            std::string line;
            while (at < raw.size() && uint8_t(raw[at]) != ('\n' ^ SCRAMBLE_MASK))
                line += char(uint8_t(raw[at++]) ^ SCRAMBLE_MASK);
            if (at >= raw.size()) {
                ADD_FAILURE() << "line without its line feed";
                break;
            }
            at++;
            out->push_back(line);
        }
        return at;
    }

protected:
    std::filesystem::path dir, saved;
};
