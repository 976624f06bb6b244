/*
 * Starts the JSON-lines executable as a child, sends it one request a line and compares each
 * answer line. A request holds an id, a command and its arguments, and the answer repeats the id
 * beside either "ok" or "error". Databases land in a temporary folder passed as the child's data
 * home, and a database is loaded before statements use it. Closing the input ends the child, whose
 * exit status shows whether it came through the whole conversation.
 */
#include "services/service.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using pirm::Json;

// The JSON-lines executable as a child process with pipes to its standard input and output.
class LinesProcess {
public:
    // Makes both pipes before the fork, so that parent and child hold them, then keeps the writing
    // end of the child's input and the reading end of its output. In each pair [0] is read and [1]
    // is written.
    explicit LinesProcess(const std::string& data_home)
    {
        int to_child[2];
        int from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0) {
            throw std::runtime_error("pipe");
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(to_child[0], STDIN_FILENO);
            dup2(from_child[1], STDOUT_FILENO);
            // Were the child to keep its own copy of the writing end, it would not see the end of
            // its input when the parent closes the other copy, and finish() would wait forever.
            close(to_child[1]);
            close(from_child[0]);
            setenv("XDG_DATA_HOME", data_home.c_str(), 1);
            execl(PIRM_SQL_LINES, PIRM_SQL_LINES, nullptr);
            // execl comes back only when it fails. _exit leaves without running the exit handlers
            // or flushing the buffers copied from the test process.
            _exit(127);
        }
        close(to_child[0]);
        // With the parent's copy closed, reading meets the end of the pipe once the child is gone,
        // instead of waiting.
        close(from_child[1]);
        input_ = fdopen(to_child[1], "w");
        output_ = fdopen(from_child[0], "r");
    }

    ~LinesProcess()
    {
        // finish() clears input_, so the child is waited for once, also when a failed assertion
        // left the test early.
        if (input_ != nullptr) {
            finish();
        }
        std::fclose(output_);
    }

    // Sends one line and reads the one answer line.
    Json ask(const std::string& line)
    {
        std::fputs((line + "\n").c_str(), input_);
        // A stream on a pipe holds text back until its buffer fills. Without the flush the child
        // would wait for the line while the test waits for the answer.
        std::fflush(input_);
        // An answer has to fit here with its line end, at most 65535 characters.
        char buffer[65536];
        if (std::fgets(buffer, sizeof buffer, output_) == nullptr) {
            return "no answer";
        }
        return Json::parse(buffer);
    }

    // Ends the input and answers the exit status.
    int finish()
    {
        // Closing comes before waiting because the end of input is what makes the child leave. A
        // child ended by a signal has no exit status and gives -1.
        std::fclose(input_);
        input_ = nullptr;
        int status = 0;
        waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_;
    std::FILE* input_;
    std::FILE* output_;
};

TEST(SqlLines, AnswersEachRequestLineByItsId)
{
    pirm::testing::TempFolder folder;
    LinesProcess lines(folder.path().string());

    const auto request = [](Json id, const char* command, Json args) {
        return Json{{"id", std::move(id)}, {"cmd", command}, {"args", std::move(args)}}.dump();
    };
    const auto statement = [](const char* query, Json values) {
        return Json{{"db", "sqlite:app.db"}, {"query", query}, {"values", std::move(values)}};
    };
    // The table `accounts` can be filled right after this request because loading applies the
    // migrations.
    EXPECT_EQ(
        lines.ask(request(1, "load", {{"db", "sqlite:app.db"}})).dump(), R"({"id":1,"ok":"sqlite:app.db"})");
    EXPECT_EQ(lines
                  .ask(request(2, "execute",
                      statement("INSERT INTO accounts VALUES (?, ?, ?)", {"a1", "Main", "EUR"})))
                  .dump(),
        R"({"id":2,"ok":[1,1]})");
    EXPECT_EQ(lines
                  .ask(request("s", "select",
                      statement("SELECT name, 0 AS n, id, 1 AS n FROM accounts", Json::array())))
                  .dump(),
        R"({"id":"s","ok":[{"name":"Main","n":1,"id":"a1"}]})");
    // The arguments hold no "values" here; the request still gets as far as SQLite's syntax error.
    EXPECT_EQ(lines.ask(R"({"id":3,"cmd":"select","args":{"db":"sqlite:app.db","query":"SELEC"}})").dump(),
        R"({"id":3,"error":"error returned from database: (code: 1) near \"SELEC\": syntax error"})");
    EXPECT_EQ(lines.ask(R"({"id":4,"cmd":"drop","args":{}})").dump(),
        R"({"id":4,"error":"Command drop not found"})");
    // A batch answers one entry for each statement in order: [1,2] for the insert, then the rows
    // of the select, which already counts the inserted row.
    EXPECT_EQ(lines
                  .ask(request(6, "batch",
                      {{"db", "sqlite:app.db"},
                          {"statements",
                              {statement("INSERT INTO accounts VALUES (?, ?, ?)", {"a2", "Two", "EUR"}),
                                  statement("SELECT count(*) AS n FROM accounts", Json::array())}}}))
                  .dump(),
        R"({"id":6,"ok":[[1,2],[{"n":2}]]})");
    // Nesting that the service refuses reaches it no deeper than the reader walks safely.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(lines.ask(R"({"id":7,"cmd":"select","args":{"db":"sqlite:app.db","query":"SELECT ?","values":[)"
                  + deep + "]}}")["error"],
        "invalid request: arrays and objects nest deeper than 67 levels");
    // The request object, "args" and "values" are three levels around these 64, which makes
    // exactly the 67 allowed. The array is bound as text, so it comes back as a string of
    // brackets.
    const std::string allowed = std::string(64, '[') + std::string(64, ']');
    EXPECT_EQ(
        lines
            .ask(R"({"id":8,"cmd":"select","args":{"db":"sqlite:app.db","query":"SELECT ? AS v","values":[)"
                + allowed + "]}}")
            .dump(),
        R"({"id":8,"ok":[{"v":")" + allowed + R"("}]})");
    EXPECT_EQ(lines.ask("not json").dump(),
        R"({"id":null,"error":"invalid request: expected one JSON object a line"})");
    // A line with a byte that is not UTF-8 is refused like one that is not JSON.
    EXPECT_EQ(lines.ask("{\"id\":5,\"cmd\":\"load\",\"args\":{\"db\":\"sqlite:\xff\"}}")["error"],
        "invalid request: expected one JSON object a line");

    EXPECT_EQ(lines.finish(), 0);
    // The file's place shows that the child took its data home from the environment set before it
    // started.
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "com.user.pirm" / "app.db"));
}

// Arrays or objects nested `depth` levels: [[[...]]] or {"a":{"a":...1}}.
std::string nested(std::size_t depth, bool objects)
{
    if (!objects) {
        return std::string(depth, '[') + std::string(depth, ']');
    }
    std::string text;
    // A level takes five characters to open and one to close, plus the single 1 in the middle:
    // depth 2 gives {"a":{"a":1}}, 13 characters.
    text.reserve(depth * 6 + 1);
    for (std::size_t i = 0; i < depth; ++i) {
        text += R"({"a":)";
    }
    return text + "1" + std::string(depth, '}');
}

TEST(SqlLines, RefusesDeepNestingWhereverItStandsAndKeepsAnswering)
{
    pirm::testing::TempFolder folder;
    LinesProcess lines(folder.path().string());
    const std::string select = R"({"db":"sqlite:app.db","query":"SELECT 1 AS one"})";
    // The deep member before or after the others, in each member of a request.
    const std::vector<std::function<std::string(const std::string&)>> shapes = {
        [&](const std::string& deep) {
            return R"({"id":)" + deep + R"(,"cmd":"select","args":)" + select + "}";
        },
        [&](const std::string& deep) {
            return R"({"cmd":"select","args":)" + select + R"(,"id":)" + deep + "}";
        },
        [&](const std::string& deep) { return R"({"id":1,"cmd":)" + deep + R"(,"args":)" + select + "}"; },
        [&](const std::string& deep) { return R"({"id":1,"args":)" + deep + R"(,"cmd":"select"})"; },
        [&](const std::string& deep) {
            return R"({"id":1,"cmd":"select","args":{"db":"sqlite:app.db","values":[)" + deep
                + R"(],"query":"SELECT ?"}})";
        },
        [&](const std::string& deep) { return R"({"a":)" + deep + R"(,"b":1})"; },
    };
    ASSERT_EQ(lines.ask(R"({"id":0,"cmd":"load","args":{"db":"sqlite:app.db"}})").dump(),
        R"({"id":0,"ok":"sqlite:app.db"})");
    for (std::size_t depth : {1'000u, 10'000u, 100'000u, 1'000'000u}) {
        for (bool objects : {false, true}) {
            const std::string deep = nested(depth, objects);
            for (std::size_t i = 0; i < shapes.size(); ++i) {
                const auto where = "shape " + std::to_string(i) + ", depth " + std::to_string(depth)
                    + (objects ? " of objects" : " of arrays");
                // The id in the answer is null even for shapes that give a readable id before the
                // deep member: the request is refused as a whole.
                EXPECT_EQ(lines.ask(shapes[i](deep)).dump(),
                    R"({"id":null,"error":"invalid request: arrays and objects nest deeper than 67 levels"})")
                    << where;
                // An ordinary request after each refusal shows that the child is alive and its
                // answers still in step with the lines. If not, all later comparisons would be
                // meaningless, so the test stops here.
                ASSERT_EQ(lines.ask(R"({"id":2,"cmd":"select","args":)" + select + "}").dump(),
                    R"({"id":2,"ok":[{"one":1}]})")
                    << "still answering after " << where;
            }
        }
    }
    EXPECT_EQ(lines.finish(), 0);
}

} // namespace
