// One chat client run against the loopback chat server, with the
// file-backed sound device and the hotword engine double.
#pragma once

#include <gtest/gtest.h>
#include <opus/opus.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FilePcmTestEnv.h"
#include "WsTestServer.h"
#include "aichat_api.h"
#include "hotword_double.h"

namespace chat_e2e {

constexpr int kRate = 16000;
constexpr int kFrame = 640;  // samples per 40 ms block
// The conversation test spells these three values out again in its handshake and hello checks, so
// a change here has to be made there too.
constexpr const char* kToken = "tok-7f3a9c1e";
constexpr const char* kDeviceId = "dev-42";
constexpr const char* kApiKey = "key-b81d04e6";

// Compared byte for byte with what the client sends, so the spaces after the colons and the comma
// count.
inline std::string StateMsg(const char* state) {
    return std::string("{\"type\": \"state\", \"state\": \"") + state + "\"}";
}

inline void AppendSilence(std::vector<int16_t>& pcm, double seconds) {
    pcm.insert(pcm.end(), static_cast<size_t>(seconds * kRate), 0);
}
inline void AppendMarker(std::vector<int16_t>& pcm, double seconds) {
    pcm.insert(pcm.end(), static_cast<size_t>(seconds * kRate), hotword_double::kMarkerSample);
}
// The phase starts at zero on each call. The amplitude is the peak and has to stay within 32767 to
// fit a sample.
inline void AppendTone(std::vector<int16_t>& pcm, double hz, double seconds, double amplitude) {
    const size_t n = static_cast<size_t>(seconds * kRate);
    for (size_t i = 0; i < n; ++i)
        pcm.push_back(static_cast<int16_t>(amplitude * std::sin(2 * M_PI * hz * i / kRate)));
}

// Zero crossings and RMS of one window.
struct Shape {
    int crossings;
    double rms;
};
inline Shape ShapeOf(const int16_t* s, size_t n) {
    Shape shape{0, 0};
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += double(s[i]) * s[i];
        // Zero counts as positive, so digital silence has no crossings and 5, 0, -5 has one.
        if (i > 0 && ((s[i - 1] < 0) != (s[i] < 0))) ++shape.crossings;
    }
    shape.rms = n ? std::sqrt(sum / n) : 0;
    return shape;
}
// Number of 40 ms windows that carry a tone of hz.
inline int ToneWindows(const std::vector<int16_t>& pcm, double hz) {
    // A sine crosses zero twice a period: 500 Hz gives 2 * 500 * 640 / 16000 = 40 crossings a
    // window, 1200 Hz gives 96.
    const int expected = static_cast<int>(2 * hz * kFrame / kRate);
    int windows = 0;
    // A tail shorter than one window is left out.
    for (size_t at = 0; at + kFrame <= pcm.size(); at += kFrame) {
        const Shape s = ShapeOf(&pcm[at], kFrame);
        // The level keeps near-silence out: a sine of amplitude 8000 has an RMS of about 5657. The
        // crossings may be off by an eighth plus 2, so 33 to 47 pass for 500 Hz and 82 to 110 for
        // 1200 Hz.
        if (s.rms > 1500 && std::abs(s.crossings - expected) <= expected / 8 + 2) ++windows;
    }
    return windows;
}

// A file that cannot be opened gives no samples, and an odd last byte is dropped.
inline std::vector<int16_t> ReadSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> pcm(bytes.size() / 2);
    if (!pcm.empty()) memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    return pcm;
}

// Puts an 8-byte big-endian header before the payload: version, type, length. The length is passed
// separately so that a test can announce one that does not match the payload.
inline std::string Frame(uint16_t version, uint16_t type, const std::string& payload,
                         uint32_t announced) {
    std::string f(8, '\0');
    f[0] = char(version >> 8), f[1] = char(version);
    f[2] = char(type >> 8), f[3] = char(type);
    for (int i = 0; i < 4; ++i) f[4 + i] = char(announced >> (24 - 8 * i));
    return f + payload;
}

// Opus packets (one per 40 ms) of a tone, each in a binary frame.
inline std::vector<std::string> ReplyFrames(double hz, int frames) {
    int err = 0;
    OpusEncoder* enc = opus_encoder_create(kRate, 1, OPUS_APPLICATION_VOIP, &err);
    std::vector<int16_t> pcm;
    // 25 frames make 1 s, 16000 samples, which the loop below cuts into exactly 25 blocks of 640.
    AppendTone(pcm, hz, frames * 0.04, 10000);
    std::vector<std::string> out;
    unsigned char packet[1536];
    for (int i = 0; i < frames; ++i) {
        const int n = opus_encode(enc, &pcm[i * kFrame], kFrame, packet, sizeof packet);
        // A negative n is an Opus error; that block is left out and the reply gets one frame
        // shorter.
        if (n > 0) out.push_back(Frame(1, 0, std::string(reinterpret_cast<char*>(packet), n), n));
    }
    opus_encoder_destroy(enc);
    return out;
}

// A test calls WriteCapture, then Start, waits on States or the server's events, and calls Finish
// before it reads the log. Start adds two threads: one sits in run_aichat_app, the other polls the
// client until the first is done.
class ChatRun : public testing::Test {
protected:
    void SetUp() override {
        if (filepcm::HasSoundCard()) GTEST_SKIP() << "a real sound card is present";
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/chat-e2e-XXXXXX";
        // mkdtemp writes the final name over the X's in place, hence the mutable string.
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        dir_ = pattern;
        capture_ = dir_ + "/capture.raw";
        playback_ = dir_ + "/playback.raw";
        ASSERT_TRUE(filepcm::WriteAsoundrc(dir_, capture_, playback_));
        filepcm::UseHome(dir_);
    }

    void WriteCapture(const std::vector<int16_t>& pcm) {
        std::ofstream out(capture_, std::ios::binary);
        out.write(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
    }

    // Creates and runs the client against port on a thread of its own,
    // polling its state and intents as the GUI does, only faster.
    void Start(int port) {
        // Capturing begins before the client exists, so the log also holds what its creation
        // prints.
        testing::internal::CaptureStderr();
        capturing_ = true;
        app_ = create_aichat_app("127.0.0.1", port, kToken, kDeviceId, kApiKey, 1, kRate, 1, 40);
        ASSERT_NE(app_, nullptr);
        runner_ = std::thread([this] {
            run_aichat_app(app_);
            finished_ = true;
        });
        poller_ = std::thread([this] {
            for (;;) {
                // Read before the state, not after: once the run is seen as finished, one more
                // full poll follows, so the final state and a last intent are still recorded.
                const bool last = finished_.load();
                const int state = get_aichat_app_state(app_);
                aichat_intent_t intent;
                const int got = poll_intents_ ? get_aichat_app_intent(app_, &intent) : 0;
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    // Only changes are kept: polls of 1, 1, 3, 3, 6 become 1, 3, 6.
                    if (states_.empty() || states_.back() != state) states_.push_back(state);
                    if (got) intents_.push_back(intent);
                }
                if (last) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }

    std::vector<int> States() {
        std::lock_guard<std::mutex> lock(mutex_);
        return states_;
    }
    std::vector<aichat_intent_t> Intents() {
        std::lock_guard<std::mutex> lock(mutex_);
        return intents_;
    }
    // Waits until state has been entered `times` times.
    bool WaitForState(int state, int times = 1, int seconds = 30) {
        // Counts entries, not polls, so the second idle of a conversation is times = 2.
        return Eventually([&] {
            const std::vector<int> s = States();
            return std::count(s.begin(), s.end(), state) >= times;
        }, seconds);
    }
    template <typename Pred>
    static bool Eventually(Pred pred, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        // The condition is tested before the clock, so it runs at least once; it runs repeatedly
        // and has to bear that.
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Waits for run_aichat_app to return, destroys the client and returns its log.
    std::string Finish(int seconds = 30) {
        const bool ended = Eventually([&] { return finished_.load(); }, seconds);
        EXPECT_TRUE(ended) << "run_aichat_app did not return";
        // A client that did not end is a failure already, but it still has to be stopped, or the
        // joins below would block.
        if (!ended) {
            stop_aichat_app(app_);
            Eventually([&] { return finished_.load(); }, 30);
        }
        // Both threads use app_, so they have to be gone before it is destroyed.
        runner_.join();
        poller_.join();
        destroy_aichat_app(app_);
        app_ = nullptr;
        capturing_ = false;
        // Taken after the destruction, so the log includes the client's last lines.
        log_ = testing::internal::GetCapturedStderr();
        return log_;
    }

    void TearDown() override {
        // Reached when a failed ASSERT left the test before its own Finish; the threads must be
        // joined before the fixture goes.
        if (app_ != nullptr) Finish();
        // Covers a Start whose client was not created: there is nothing to finish, but the capture
        // is still open.
        if (capturing_) testing::internal::GetCapturedStderr();
        if (HasFailure() && !log_.empty()) std::cout << "client log:\n" << log_ << std::endl;
        std::error_code ignored;
        // After a failure the directory stays for inspection. It is empty when SetUp skipped the
        // test, since TearDown runs even then.
        if (!dir_.empty() && !HasFailure()) std::filesystem::remove_all(dir_, ignored);
    }

    std::vector<std::string> TextMessages(const wstest::WsTestServer& server) {
        std::vector<std::string> texts;
        for (const wstest::Event& e : server.Events())
            if (e.kind == wstest::Event::kMessage && e.opcode == 1) texts.push_back(e.payload);
        return texts;
    }
    std::vector<std::string> BinaryMessages(const wstest::WsTestServer& server) {
        std::vector<std::string> frames;
        for (const wstest::Event& e : server.Events())
            if (e.kind == wstest::Event::kMessage && e.opcode == 2) frames.push_back(e.payload);
        return frames;
    }
    int CloseCode(const wstest::WsTestServer& server) {
        for (const wstest::Event& e : server.Events())
            if (e.kind == wstest::Event::kClose) return e.close_code;
        // No close frame arrived.
        return -1;
    }

    std::string dir_, capture_, playback_, log_;
    // Non-null from Start until Finish, which is how TearDown knows that a client is left over.
    void* app_ = nullptr;
    std::thread runner_, poller_;
    std::atomic<bool> finished_{false};
    // The poller takes intents as the chat page does (off: nobody takes them).
    std::atomic<bool> poll_intents_{true};
    bool capturing_ = false;
    // Guards states_ and intents_, which the poller fills while the test reads copies.
    std::mutex mutex_;
    std::vector<int> states_;
    std::vector<aichat_intent_t> intents_;
};

}  // namespace chat_e2e
