// Media channels: the web-process client against the browser's end (real
// handlers answering on the IO thread) and against a hand-driven peer for
// the stream states a cancel can leave.

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "include/cef_scheme.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_closure_task.h"
#include "src/browser/media_channel_host.h"
#include "src/common/logging_impl.h"
#include "src/common/media_channel_wire.h"
#include "src/renderer/media_channel.h"
#include "tests/compat/io_thread_wait.h"
#include "tests/compat/piece_handler.h"

namespace {

using cefcompat::MediaChannel;
using cefcompat::MediaChannelAnswer;
using cefcompat::MediaChannelRequest;
using cefcompat::MediaRange;
using Result = MediaChannel::Result;
using io_thread_wait::WaitForIoThread;

using piece_handler::ByteAt;
using piece_handler::kSize;
using piece_handler::PieceFactory;

// Compares without printing megabytes: sizes and the first difference.
testing::AssertionResult SameBytes(const std::string& want,
                                   const std::vector<char>& got) {
  if (want.size() == got.size() &&
      std::equal(want.begin(), want.end(), got.begin())) {
    return testing::AssertionSuccess();
  }
  size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) {
    ++i;
  }
  return testing::AssertionFailure()
         << "want " << want.size() << " bytes, got " << got.size()
         << ", first difference at " << i;
}

std::string Bytes(int64_t first, int64_t count) {
  std::string bytes;
  for (int64_t i = first; i < first + count; ++i) {
    bytes += ByteAt(i);
  }
  return bytes;
}

// Cancelled by the handler when it is asked for a "cancel" URL, so that the
// waiting client gives up before the answer comes.
// Set by the test thread, read on the IO thread (the request that orders
// the two goes through a socket, which ThreadSanitizer does not see).
std::atomic<GCancellable*> g_cancel_on_request{nullptr};

void CancelOnRequest(const std::string& url) {
  GCancellable* cancellable = g_cancel_on_request;
  if (url.find("cancel") != std::string::npos && cancellable) {
    g_cancellable_cancel(cancellable);
  }
}

class MediaChannelTest : public testing::Test {
 protected:
  void SetUp() override {
    cefcompat::SetTaskPostingEnabled(true);
    ASSERT_TRUE(CefRegisterSchemeHandlerFactory(
        "channel-test", "host",
        new PieceFactory(true, 65536, CancelOnRequest)));
  }
  void TearDown() override {
    CefClearSchemeHandlerFactories();
    cefcompat::SetTaskPostingEnabled(false);
  }

  // Runs |client| on a thread of its own, as a media source's streaming
  // thread, while this (the UI) thread's loop turns.
  static void RunClient(std::function<void()> client) {
    std::atomic<bool> done{false};
    std::thread thread([&] {
      client();
      done = true;
      g_main_context_wakeup(nullptr);
    });
    while (!done) {
      g_main_context_iteration(nullptr, TRUE);
    }
    thread.join();
  }
};

TEST_F(MediaChannelTest, AnswersComeFromTheSchemesHandlers) {
  int fd = cefcompat::OpenMediaChannel();
  ASSERT_GE(fd, 0);
  struct Case {
    const char* url;
    int64_t offset;
    int64_t length;
    int status;
    int64_t total;
    std::string data;
  } cases[] = {
      {"channel-test://host/ok", 0, 1, 206, kSize, Bytes(0, 1)},
      {"channel-test://host/ok", 1000, 300000, 206, kSize, Bytes(1000, 300000)},
      // More than the socket holds at once, and past the end.
      {"channel-test://host/ok", kSize - (2 << 20), 3 << 20, 206, kSize,
       Bytes(kSize - (2 << 20), 2 << 20)},
      {"channel-test://host/missing", 0, 100, 404, 0, ""},
      {"other://host/ok", 0, 100, -1, -1, ""},
      {"channel-test://host/ok", -5, 100, -1, -1, ""},
  };
  std::vector<MediaRange> got(std::size(cases));
  std::vector<Result> results(std::size(cases));
  RunClient([&] {
    MediaChannel channel(fd);
    for (size_t i = 0; i < std::size(cases); ++i) {
      results[i] = channel.Fetch(cases[i].url, cases[i].offset, cases[i].length,
                                 nullptr, &got[i]);
    }
  });
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].url + std::string(" ") +
                 std::to_string(cases[i].offset));
    EXPECT_EQ(Result::kOk, results[i]);
    EXPECT_EQ(cases[i].status, got[i].status);
    EXPECT_EQ(cases[i].total, got[i].total);
    EXPECT_TRUE(SameBytes(cases[i].data, got[i].data));
  }
}

TEST_F(MediaChannelTest, AnswersComeWhileTheUiThreadIsBusy) {
  int fd = cefcompat::OpenMediaChannel();
  ASSERT_GE(fd, 0);
  MediaRange got;
  auto client = std::async(std::launch::async, [&] {
    MediaChannel channel(fd);
    return channel.Fetch("channel-test://host/ok", 4096, 600000, nullptr, &got);
  });
  // This thread's loop does not turn: a game busy drawing, say.
  bool answered =
      client.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  EXPECT_TRUE(answered);
  while (!answered) {  // lets a broken host finish, to end the test
    g_main_context_iteration(nullptr, FALSE);
    answered = client.wait_for(std::chrono::milliseconds(1)) ==
               std::future_status::ready;
  }
  EXPECT_EQ(Result::kOk, client.get());
  EXPECT_EQ(206, got.status);
  EXPECT_TRUE(SameBytes(Bytes(4096, 600000), got.data));
}

TEST_F(MediaChannelTest, FetchAfterACancelGetsItsOwnAnswer) {
  int fd = cefcompat::OpenMediaChannel();
  ASSERT_GE(fd, 0);
  GCancellable* cancellable = g_cancellable_new();
  g_cancel_on_request = cancellable;
  Result first = Result::kOk;
  Result second = Result::kBroken;
  MediaRange unused;
  MediaRange range;
  RunClient([&] {
    MediaChannel channel(fd);
    // The browser still answers this one, 2 MiB, after the client gave up.
    first = channel.Fetch("channel-test://host/cancel", 0, 2 << 20, cancellable,
                          &unused);
    g_cancellable_reset(cancellable);
    second =
        channel.Fetch("channel-test://host/ok", 777, 5000, cancellable, &range);
  });
  g_cancel_on_request = nullptr;
  g_object_unref(cancellable);
  EXPECT_EQ(Result::kCancelled, first);
  EXPECT_EQ(Result::kOk, second);
  EXPECT_TRUE(SameBytes(Bytes(777, 5000), range.data));
}

TEST_F(MediaChannelTest, OverlongUrlEndsTheChannel) {
  int fd = cefcompat::OpenMediaChannel();
  ASSERT_GE(fd, 0);
  MediaChannelRequest request{1, cefcompat::kMaxMediaChannelUrl + 1, 0, 1};
  ASSERT_EQ(static_cast<ssize_t>(sizeof(request)),
            write(fd, &request, sizeof(request)));
  // The browser end closes its socket rather than wait for a megabyte.
  char byte;
  ssize_t n = -1;
  RunClient([&] { n = read(fd, &byte, 1); });
  EXPECT_EQ(0, n);
  close(fd);
}

// Web ends that ask for too much, too often, or never read: the browser end
// holds a piece at a time per channel, keeps the IO thread's loop turning
// between pieces, and keeps a bounded number of channels.
class MediaChannelHostileTest : public MediaChannelTest {
 protected:
  static void SendRequest(int fd, int64_t offset, int64_t length) {
    const std::string url = "channel-test://host/ok";
    MediaChannelRequest request{7, static_cast<uint32_t>(url.size()), offset,
                                length};
    ASSERT_EQ(static_cast<ssize_t>(sizeof(request)),
              write(fd, &request, sizeof(request)));
    ASSERT_EQ(static_cast<ssize_t>(url.size()),
              write(fd, url.data(), url.size()));
  }

  static bool ReadFully(int fd, void* into, size_t size) {
    char* at = static_cast<char*>(into);
    while (size > 0) {
      ssize_t n = read(fd, at, size);
      if (n <= 0) {
        return false;
      }
      at += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  // Runs this thread's loop and waits for the IO thread until neither has
  // had anything to do, nor has a handler given a byte, for a while.
  static void RunUntilIdle() {
    for (int quiet = 0; quiet < 20;) {
      int64_t served = piece_handler::g_bytes_served;
      bool busy = g_main_context_iteration(nullptr, FALSE);
      WaitForIoThread();
      if (busy || served != piece_handler::g_bytes_served) {
        quiet = 0;
      } else {
        ++quiet;
        g_usleep(2000);
      }
    }
  }

  // Counts, on every turn of the IO thread's loop, the most bytes the
  // handlers gave between two turns, until stopped.
  class IoTurns {
   public:
    IoTurns() { Post(this); }
    ~IoTurns() {
      stop_ = true;
      while (!stopped_) {
        g_usleep(1000);
      }
    }
    int64_t most() const { return most_; }

   private:
    static void Post(IoTurns* turns) {
      CefPostTask(TID_IO, base::BindOnce(&IoTurns::Turn, turns));
    }
    static void Turn(IoTurns* turns) {
      int64_t now = piece_handler::g_bytes_served;
      turns->most_ = std::max<int64_t>(turns->most_, now - turns->at_last_);
      turns->at_last_ = now;
      if (turns->stop_) {
        turns->stopped_ = true;
      } else {
        Post(turns);
      }
    }
    int64_t at_last_ = piece_handler::g_bytes_served;
    std::atomic<int64_t> most_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> stopped_{false};
  };
};

TEST_F(MediaChannelHostileTest, HugeLengthsAreAnsweredInPiecesUpToTheBound) {
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  struct Case {
    int64_t offset;
    int64_t length;
  } cases[] = {{0, int64_t{1} << 40}, {1, kMax - 1}, {12345, kMax - 12345}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.length));
    int fd = cefcompat::OpenMediaChannel();
    ASSERT_GE(fd, 0);
    SendRequest(fd, c.offset, c.length);
    // What the handler gives between two turns of the IO thread's loop: one
    // piece, not the whole range at once (other channels and requests are
    // served there too).
    auto turns = std::make_unique<IoTurns>();
    std::string body;
    size_t pieces = 0;
    size_t largest = 0;
    bool ended = false;
    RunClient([&] {
      MediaChannelAnswer answer{};
      while (ReadFully(fd, &answer, sizeof(answer))) {
        std::string piece(answer.size, '\0');
        if (!ReadFully(fd, piece.data(), piece.size())) {
          break;
        }
        body += piece;
        ++pieces;
        largest = std::max<size_t>(largest, answer.size);
        if (answer.last) {
          ended = true;
          break;
        }
      }
    });
    int64_t most = turns->most();
    turns.reset();
    close(fd);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(SameBytes(Bytes(c.offset, cefcompat::kMaxMediaChannelRange),
                          std::vector<char>(body.begin(), body.end())));
    EXPECT_LE(largest, cefcompat::kMediaChannelPiece);
    EXPECT_GT(pieces, 1u);
    EXPECT_LE(most, 2 * int64_t{cefcompat::kMediaChannelPiece});
  }
}

TEST_F(MediaChannelHostileTest, PeersThatNeverReadPinOnlyWhatTheSocketHolds) {
  // Each asks for the whole resource, several times over, and reads nothing.
  std::vector<int> fds;
  for (int i = 0; i < 8; ++i) {
    int fd = cefcompat::OpenMediaChannel();
    ASSERT_GE(fd, 0);
    fds.push_back(fd);
    for (int request = 0; request < 3; ++request) {
      SendRequest(fd, 0, kSize);
    }
  }
  int64_t before = piece_handler::g_bytes_served;
  RunUntilIdle();
  int64_t served = piece_handler::g_bytes_served - before;
  for (int fd : fds) {
    close(fd);
  }
  RunUntilIdle();
  // A socket's buffer and one piece each, far from 8 x 3 x 6 MiB.
  EXPECT_GT(served, 0);
  EXPECT_LE(served, 8 * (1 << 20));
}

TEST_F(MediaChannelHostileTest, ChannelsAreCappedUntilOnesPeerGoes) {
  std::vector<int> fds;
  for (int i = 0; i < cefcompat::kMaxMediaChannels; ++i) {
    int fd = cefcompat::OpenMediaChannel();
    ASSERT_GE(fd, 0) << i;
    fds.push_back(fd);
  }
  EXPECT_EQ(-1, cefcompat::OpenMediaChannel());
  close(fds.back());
  fds.pop_back();
  RunUntilIdle();  // the browser end sees its peer gone
  int fd = cefcompat::OpenMediaChannel();
  EXPECT_GE(fd, 0);
  fds.push_back(fd);
  for (int each : fds) {
    close(each);
  }
  RunUntilIdle();
  fd = cefcompat::OpenMediaChannel();
  EXPECT_GE(fd, 0);
  close(fd);
  RunUntilIdle();
}

TEST_F(MediaChannelTest, RangesLongerThanOneAnswerAreAskedForInParts) {
  int fd = cefcompat::OpenMediaChannel();
  ASSERT_GE(fd, 0);
  MediaRange whole;
  MediaRange tail;
  Result first = Result::kBroken;
  Result second = Result::kBroken;
  RunClient([&] {
    MediaChannel channel(fd);
    first = channel.Fetch("channel-test://host/ok", 100, kSize - 200, nullptr,
                          &whole);
    // Past the end: the parts stop where the body does.
    second = channel.Fetch("channel-test://host/ok", kSize - (5 << 20), 6 << 20,
                           nullptr, &tail);
  });
  EXPECT_EQ(Result::kOk, first);
  EXPECT_EQ(206, whole.status);
  EXPECT_TRUE(SameBytes(Bytes(100, kSize - 200), whole.data));
  EXPECT_EQ(Result::kOk, second);
  EXPECT_TRUE(SameBytes(Bytes(kSize - (5 << 20), 5 << 20), tail.data));
}

// A peer written by hand: what the browser end would send, piece by piece.
class MediaChannelPeerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fds_));
  }
  void TearDown() override {
    if (fds_[1] >= 0) {
      close(fds_[1]);
    }
  }

  MediaChannelRequest ReadRequest(std::string* url) {
    MediaChannelRequest request{};
    EXPECT_EQ(static_cast<ssize_t>(sizeof(request)),
              read(fds_[1], &request, sizeof(request)));
    url->assign(request.url_length, '\0');
    EXPECT_EQ(static_cast<ssize_t>(url->size()),
              read(fds_[1], url->data(), url->size()));
    return request;
  }

  void Write(const void* data, size_t size) {
    ASSERT_EQ(static_cast<ssize_t>(size), write(fds_[1], data, size));
  }

  void WriteAnswer(uint32_t id, const std::string& body) {
    MediaChannelAnswer answer{id, 206, kSize,
                              static_cast<uint32_t>(body.size()), 1};
    Write(&answer, sizeof(answer));
    Write(body.data(), body.size());
  }

  int fds_[2] = {-1, -1};  // [0] goes to the client
};

TEST_F(MediaChannelPeerTest, CancelInTheMiddleOfAnAnswerSkipsItsRest) {
  MediaChannel channel(fds_[0]);
  GCancellable* cancellable = g_cancellable_new();
  Result first = Result::kOk;
  MediaRange unused;
  std::thread client([&] {
    first = channel.Fetch("app://x/v.ogg", 10, 1000, cancellable, &unused);
  });
  std::string url;
  MediaChannelRequest request = ReadRequest(&url);
  EXPECT_EQ("app://x/v.ogg", url);
  EXPECT_EQ(10, request.offset);
  EXPECT_EQ(1000, request.length);
  // Half the header, then half the body: wherever the client is when the
  // cancel reaches it, the next fetch must find its own answer.
  std::string body = Bytes(10, 1000);
  MediaChannelAnswer answer{request.id, 206, kSize,
                            static_cast<uint32_t>(body.size()), 1};
  Write(&answer, sizeof(answer) / 2);
  g_usleep(20000);
  Write(reinterpret_cast<char*>(&answer) + sizeof(answer) / 2,
        sizeof(answer) - sizeof(answer) / 2);
  Write(body.data(), 400);
  g_usleep(20000);
  g_cancellable_cancel(cancellable);
  client.join();
  EXPECT_EQ(Result::kCancelled, first);
  Write(body.data() + 400, body.size() - 400);

  g_cancellable_reset(cancellable);
  Result second = Result::kBroken;
  MediaRange range;
  client = std::thread([&] {
    second = channel.Fetch("app://x/v.ogg", 5000, 3, cancellable, &range);
  });
  MediaChannelRequest next = ReadRequest(&url);
  EXPECT_NE(request.id, next.id);
  WriteAnswer(next.id, Bytes(5000, 3));
  // Nothing more comes: a client that lost its place in the stream reads on
  // to the end and fails, rather than waiting for ever.
  shutdown(fds_[1], SHUT_WR);
  client.join();
  g_object_unref(cancellable);
  EXPECT_EQ(Result::kOk, second);
  EXPECT_TRUE(SameBytes(Bytes(5000, 3), range.data));
}

TEST_F(MediaChannelPeerTest, PeerThatGoesOrOverAnswersBreaksTheChannel) {
  MediaChannel channel(fds_[0]);
  MediaRange range;
  Result result = Result::kOk;
  std::thread client(
      [&] { result = channel.Fetch("app://x/a", 0, 4, nullptr, &range); });
  std::string url;
  MediaChannelRequest request = ReadRequest(&url);
  WriteAnswer(request.id, "12345");  // one byte more than asked
  client.join();
  EXPECT_EQ(Result::kBroken, result);
  // Broken stays broken, without touching the socket.
  EXPECT_EQ(Result::kBroken, channel.Fetch("app://x/a", 0, 4, nullptr, &range));

  MediaChannel other(dup(fds_[0]));
  close(fds_[1]);
  fds_[1] = -1;
  EXPECT_EQ(Result::kBroken, other.Fetch("app://x/a", 0, 4, nullptr, &range));
}

}  // namespace
