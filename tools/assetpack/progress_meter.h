#ifndef TOOLS_ASSETPACK_PROGRESS_METER_H_
#define TOOLS_ASSETPACK_PROGRESS_METER_H_

#include <chrono>
#include <cstdint>
#include <cstdio>

// One self-rewriting status line (files, bytes, rate) on a terminal; silent
// when |out| is not a terminal.
class ProgressMeter {
 public:
  ProgressMeter(FILE* out, uint64_t total_files, uint64_t total_bytes);

  void Update(uint64_t files, uint64_t bytes);
  void Finish();

 private:
  void Print(uint64_t files, uint64_t bytes);

  FILE* out_;
  bool enabled_;
  uint64_t total_files_;
  uint64_t total_bytes_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_print_;
  uint64_t files_ = 0;
  uint64_t bytes_ = 0;
};

#endif  // TOOLS_ASSETPACK_PROGRESS_METER_H_
