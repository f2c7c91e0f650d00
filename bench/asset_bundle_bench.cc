// Start-up cost of assets.dat: opening bundles of growing size must cost the
// same per entry, and stay close to decoding the same directory from memory.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "cefwrapper/assets/asset_bundle.h"
#include "cefwrapper/assets/big_endian.h"
#include "cefwrapper/assets/resource_util.h"

namespace {

// Measures the cost of opening an asset bundle against decoding the same directory bytes from
// memory, and also times name lookup and range header parsing. The fixture writes a bundle under
// /tmp and keeps its directory bytes; the benchmarks fetch it through a cache keyed by entry
// count, so opening and decoding work on identical data. The fixture's field order and the byte
// offsets in the in-memory decoder must change together. Names are zero-padded, so below a million
// entries string order equals index order: 1234 gives assets/level001/sprite0001234.png.
std::string EntryName(int i) {
  char name[64];
  snprintf(name, sizeof(name), "assets/level%03d/sprite%07d.png", i / 1000, i);
  return name;
}

// A bundle of |count| entries of 100 bytes each (blob data left sparse).
struct TestBundle {
  explicit TestBundle(int count) {
    std::string directory;
    AppendBigEndian32(&directory, static_cast<uint32_t>(count));
    for (int i = 0; i < count; ++i) {
      const std::string name = EntryName(i);
      // Each record is 37 fixed bytes (4 + 4 + 8 + 8 + 8 + 1 + 4) and then the name; with the
      // 33-character names made here that is 70 bytes.
      AppendBigEndian32(&directory, 0);
      AppendBigEndian32(&directory, 0);
      AppendBigEndian64(&directory, static_cast<uint64_t>(i) * 100);
      AppendBigEndian64(&directory, 100);
      AppendBigEndian64(&directory, 0);
      directory.push_back(0);
      AppendBigEndian32(&directory, static_cast<uint32_t>(name.size()));
      directory += name;
    }
    const uint64_t blob_size = static_cast<uint64_t>(count) * 100;
    std::string head = "n6ab";
    AppendBigEndian32(&head, 0);
    AppendBigEndian32(&head, 16);
    AppendBigEndian32(&head, 0);
    head += "blob";
    AppendBigEndian64(&head, blob_size);

    path = "/tmp/bench-bundle-" + std::to_string(count) + ".dat";
    FILE* file = fopen(path.c_str(), "wb");
    fwrite(head.data(), 1, head.size(), file);
    // The directory written after this seek leaves a hole that reads as zeros, so 100000 entries
    // need no 10 MB of real writes.
    fseeko64(file, static_cast<off64_t>(blob_size), SEEK_CUR);  // sparse
    std::string fdir = "fdir";
    AppendBigEndian64(&fdir, directory.size());
    fwrite(fdir.data(), 1, fdir.size(), file);
    fwrite(directory.data(), 1, directory.size(), file);
    // The position after the last write is the full size: for 1000 entries 28 + 100000 + 12 +
    // 70004 = 170044 bytes.
    size = static_cast<uint64_t>(ftello64(file));
    fclose(file);
    this->directory = directory;
  }
  ~TestBundle() { remove(path.c_str()); }

  std::string path;
  uint64_t size = 0;
  std::string directory;  // the fdir data, for the in-memory baseline
};

// Builds a bundle on the first request for a count and reuses it afterwards, since the library may
// call a benchmark function several times while it settles on an iteration count.
TestBundle& BundleOf(int count) {
  static std::map<int, TestBundle*> bundles;
  auto& slot = bundles[count];
  if (!slot) {
    slot = new TestBundle(count);
  }
  return *slot;
}

// The entry counts both bundle benchmarks run with, for the same scale.
void BundleSizes(benchmark::internal::Benchmark* run) {
  run->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

// Inverting the rate gives seconds per entry: 5 ms per iteration over 10000 entries shows as 500
// ns. A flat value across the sizes means linear cost.
void SetPerEntry(benchmark::State& state, int count) {
  state.counters["per_entry"] =
      benchmark::Counter(static_cast<double>(count),
                         benchmark::Counter::kIsIterationInvariantRate |
                             benchmark::Counter::kInvert);
}

void BM_OpenBundle(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TestBundle& bundle = BundleOf(count);
  for (auto _ : state) {
    // Opening and closing the stream are inside the timed loop, so they count towards the result.
    FILE* file = fopen(bundle.path.c_str(), "rb");
    AssetBundle reader;
    reader.OpenFile(file, bundle.size);
    benchmark::DoNotOptimize(reader.files().size());
    fclose(file);
  }
  SetPerEntry(state, count);
}
BENCHMARK(BM_OpenBundle)->Apply(BundleSizes);

// The floor: the same directory decoded from memory into the same map,
// without a stream or bound checks.
void BM_DecodeDirectoryInMemory(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string& directory = BundleOf(count).directory;
  for (auto _ : state) {
    std::map<std::string, AssetBundle::FileEntry> files;
    const auto* p = reinterpret_cast<const unsigned char*>(directory.data());
    const uint32_t n = ReadBigEndian32(p);
    p += 4;
    for (uint32_t i = 0; i < n; ++i) {
      AssetBundle::FileEntry entry;
      entry.offset = ReadBigEndian64(p + 8);
      entry.size = ReadBigEndian64(p + 16);
      entry.extra = ReadBigEndian64(p + 24);
      entry.compression = p[32];
      const uint32_t length = ReadBigEndian32(p + 33);
      entry.name.assign(reinterpret_cast<const char*>(p + 37), length);
      p += 37 + length;
      std::string key = entry.name;
      // Keys arrive in ascending order, so the end hint makes each insertion amortized constant
      // time instead of a tree search.
      files.try_emplace(files.end(), std::move(key), std::move(entry));
    }
    benchmark::DoNotOptimize(files.size());
  }
  SetPerEntry(state, count);
}
BENCHMARK(BM_DecodeDirectoryInMemory)->Apply(BundleSizes);

void BM_Find(benchmark::State& state) {
  const int count = 100000;
  TestBundle& bundle = BundleOf(count);
  FILE* file = fopen(bundle.path.c_str(), "rb");
  AssetBundle reader;
  reader.OpenFile(file, bundle.size);
  std::string names[64];
  for (int i = 0; i < 64; ++i) {
    // The stride spreads the 64 lookups over the directory (index 13 gives 102947 % 100000 =
    // 2947). Names are formatted before the loop so that only the lookup is timed.
    names[i] = EntryName((i * 7919) % count);
  }
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(reader.Find(names[i++ & 63]));
  }
  fclose(file);
}
BENCHMARK(BM_Find);

void BM_ParseRange(benchmark::State& state) {
  const std::string headers[] = {"bytes=0-99", "bytes=900-", "bytes=-100",
                                 "bytes=123456-7890123"};
  int i = 0;
  for (auto _ : state) {
    // The mask cycles through the four headers: closed, open-ended, suffix and large offsets, all
    // against a 10000000-byte resource.
    benchmark::DoNotOptimize(ParseRange(headers[i++ & 3], 10000000));
  }
}
BENCHMARK(BM_ParseRange);

}  // namespace

BENCHMARK_MAIN();
