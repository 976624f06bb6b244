#include "services/service.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using pirm::Json;

// The JSON-lines executable as a child process with pipes to its standard input and output.
class LinesProcess {
public:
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
            close(to_child[1]);
            close(from_child[0]);
            setenv("XDG_DATA_HOME", data_home.c_str(), 1);
            execl(PIRM_SQL_LINES, PIRM_SQL_LINES, nullptr);
            _exit(127);
        }
        close(to_child[0]);
        close(from_child[1]);
        input_ = fdopen(to_child[1], "w");
        output_ = fdopen(from_child[0], "r");
    }

    ~LinesProcess()
    {
        if (input_ != nullptr) {
            finish();
        }
        std::fclose(output_);
    }

    // Sends one line and reads the one answer line.
    Json ask(const std::string& line)
    {
        std::fputs((line + "\n").c_str(), input_);
        std::fflush(input_);
        char buffer[65536];
        if (std::fgets(buffer, sizeof buffer, output_) == nullptr) {
            return "no answer";
        }
        return Json::parse(buffer);
    }

    // Ends the input and answers the exit status.
    int finish()
    {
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
    EXPECT_EQ(lines.ask(R"({"id":3,"cmd":"select","args":{"db":"sqlite:app.db","query":"SELEC"}})").dump(),
        R"({"id":3,"error":"error returned from database: (code: 1) near \"SELEC\": syntax error"})");
    EXPECT_EQ(lines.ask(R"({"id":4,"cmd":"drop","args":{}})").dump(),
        R"({"id":4,"error":"Command drop not found"})");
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
    const std::string allowed = std::string(64, '[') + std::string(64, ']');
    EXPECT_EQ(
        lines
            .ask(R"({"id":8,"cmd":"select","args":{"db":"sqlite:app.db","query":"SELECT ? AS v","values":[)"
                + allowed + "]}}")
            .dump(),
        R"({"id":8,"ok":[{"v":")" + allowed + R"("}]})");
    EXPECT_EQ(lines.ask("not json").dump(),
        R"({"id":null,"error":"invalid request: expected one JSON object a line"})");
    EXPECT_EQ(lines.ask("{\"id\":5,\"cmd\":\"load\",\"args\":{\"db\":\"sqlite:\xff\"}}")["error"],
        "invalid request: expected one JSON object a line");

    EXPECT_EQ(lines.finish(), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "com.user.pirm" / "app.db"));
}

} // namespace
