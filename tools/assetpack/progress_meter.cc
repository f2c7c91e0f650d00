/*
 * Shows packing progress on a terminal. Update stores the latest counts and redraws at most once
 * per interval; Finish draws those stored counts regardless of the interval and ends the line.
 * When the stream is no terminal, nothing is printed.
 */
#include "tools/assetpack/progress_meter.h"

#include <unistd.h>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr auto kInterval = std::chrono::milliseconds(100);

}  // namespace

ProgressMeter::ProgressMeter(FILE* out,
                             uint64_t total_files,
                             uint64_t total_bytes)
    : out_(out),
      enabled_(isatty(fileno(out)) == 1),
      total_files_(total_files),
      total_bytes_(total_bytes),
      start_(std::chrono::steady_clock::now()),
      last_print_(start_) {}

void ProgressMeter::Update(uint64_t files, uint64_t bytes) {
  files_ = files;
  bytes_ = bytes;
  if (!enabled_) {
    return;
  }
  auto now = std::chrono::steady_clock::now();
  if (now - last_print_ >= kInterval) {
    last_print_ = now;
    Print(files, bytes);
  }
}

void ProgressMeter::Finish() {
  if (!enabled_) {
    return;
  }
  Print(files_, bytes_);
  fputc('\n', out_);
  fflush(out_);
}

void ProgressMeter::Print(uint64_t files, uint64_t bytes) {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_)
          .count();
  // The average since the start: 50 MiB after 2 s shows 25.0.
  const double rate = seconds > 0 ? bytes / kMiB / seconds : 0.0;
  // The return character rewrites the line, and the trailing spaces cover leftovers of a slightly
  // longer one.
  fprintf(out_, "\r%llu/%llu files, %.1f/%.1f MiB, %.1f MiB/s   ",
          static_cast<unsigned long long>(files),
          static_cast<unsigned long long>(total_files_), bytes / kMiB,
          total_bytes_ / kMiB, rate);
  fflush(out_);
}
