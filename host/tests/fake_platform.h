/*
 * Lets start-up and the services run in tests without a display. Start-up steps append to a log
 * that the test owns, and a test picks a failure by filling the matching error string before the
 * step runs. Handlers that the program passes in are kept in public fields, so a test can call
 * them as the page would. The fakes for launcher, decoder and credentials work the same way,
 * through public fields or fixed answers, and the platform offers its own set of them as shell
 * ports.
 */
#pragma once

#include "services/credentials/credential_store.h"
#include "services/image/image_service.h"
#include "services/opener/url_launcher.h"
#include "src/platform.h"

#include "tests/fake_window_system.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pirm::testing {

using Log = std::vector<std::string>;

// Both calls succeed without starting a program; the arguments stay in call order, repeats
// included.
class RecordingLauncher : public UrlLauncher {
public:
    std::vector<std::string> opened;
    std::vector<std::string> revealed;
    Result<> open_url(const std::string& url) override
    {
        opened.push_back(url);
        return {};
    }
    Result<> reveal(const std::string& path) override
    {
        revealed.push_back(path);
        return {};
    }
};

class RefusingDecoder : public ImageDecoder {
public:
    Result<Image> decode(std::span<const std::uint8_t>) override { return fail("unsupported image format"); }
};

// Decodes a "file" whose bytes are width, height, then the pixels.
class RawDecoder : public ImageDecoder {
public:
    Result<Image> decode(std::span<const std::uint8_t> bytes) override
    {
        // The length test comes first so that both size bytes can be read. A 2 by 1 image needs 2
        // + 2 * 1 * 4 = 10 bytes; one byte more or less is refused.
        if (bytes.size() < 2 || bytes.size() != 2u + bytes[0] * bytes[1] * 4u)
            return fail("unsupported image format");
        Image image;
        image.width = bytes[0];
        image.height = bytes[1];
        image.rgba.assign(bytes.begin() + 2, bytes.end());
        return image;
    }
};

// A credential store in memory; `unavailable` makes every call fail as a store that is not running.
class MemoryCredentialStore : public CredentialStore {
public:
    std::map<std::string, std::string> records;
    std::string unavailable;
    bool cancelled = false;

    Result<std::optional<std::string>> read(const std::string& name) override
    {
        if (!unavailable.empty())
            return fail(unavailable);
        auto found = records.find(name);
        // A name without a record is a successful answer holding nothing, which keeps it apart
        // from a store that fails.
        return found == records.end() ? std::optional<std::string>() : std::optional(found->second);
    }
    Result<> write(const std::string& name, const std::string& secret) override
    {
        if (!unavailable.empty())
            return fail(unavailable);
        records[name] = secret;
        return {};
    }
    Result<> remove(const std::string& name) override
    {
        if (!unavailable.empty())
            return fail(unavailable);
        records.erase(name);
        return {};
    }
    void cancel() override { cancelled = true; }
};

struct PageCall {
    std::string window;
    std::uint64_t callback;
    Json message;
};

// A desktop without a display: it logs what start-up asks of it and keeps what the page gets.
class FakePlatform final : public Platform {
public:
    explicit FakePlatform(Log& log)
        : log(log)
    {
    }

    Result<> create_event_loop(const AppContext&) override
    {
        // The entry is made before the result is chosen, so a failed attempt is logged too.
        log.push_back("loop");
        return loop_error.empty() ? Result<>{} : fail(loop_error);
    }
    Folders folders() override { return user_folders; }
    // Runs the function on the caller's thread before returning; nothing is queued.
    void dispatch(std::function<void()> fn) override { fn(); }
    Result<> create_window(const AppContext&, const WindowConfig& window, CallHandler calls) override
    {
        log.push_back("window " + window.label);
        // Kept even when window_error makes the call fail; a second window's handler replaces the
        // first.
        this->calls = std::move(calls);
        return window_error.empty() ? Result<>{} : fail(window_error);
    }
    void call_page(std::string_view window, std::uint64_t handler, const Json& message) override
    {
        page_calls.push_back({std::string(window), handler, message});
    }
    void add_page_script(std::string script) override { page_scripts.push_back(std::move(script)); }
    void limit_network(std::vector<std::string> origins) override { network_origins = std::move(origins); }
    void watch_pages(std::function<void(std::string_view window)> on_new_page) override
    {
        new_page = std::move(on_new_page);
    }
    ShellPorts shell_ports() override { return {windows, launcher, decoder, credentials}; }
    Result<> run_event_loop(std::function<void()> on_ready) override
    {
        log.push_back("run");
        // Runs before run_error is looked at. If it leads to quit_event_loop, quit is already true
        // when it is read below, and "window closed" is not logged.
        on_ready();
        if (!run_error.empty())
            return fail(run_error);
        if (!quit)
            log.push_back("window closed");
        return {};
    }
    void quit_event_loop() override { quit = true; }
    void clean_up() override { log.push_back("clean up"); }

    // Refers to the caller's log, which must outlive this object.
    Log& log;
    Folders user_folders{"/home/u", "/home/u/.local/share", "", "", ""};
    std::string loop_error;
    std::string window_error;
    std::string run_error; // the loop ends with it once the windows exist: their pages cannot be shown
    bool quit = false;
    CallHandler calls;
    std::vector<PageCall> page_calls;
    std::vector<std::string> page_scripts;
    std::vector<std::string> network_origins;
    std::function<void(std::string_view window)> new_page;
    FakeWindowSystem windows;
    RecordingLauncher launcher;
    RefusingDecoder decoder;
    MemoryCredentialStore credentials;
};

} // namespace pirm::testing
