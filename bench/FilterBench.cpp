// Filters on a corpus of ELF binaries (from /usr/bin by default, or the files named after the
// benchmark flags): throughput of the native x86 filter and of the same filter interpreted
// by the filter machine (the writer's own program), and the compressed size of the corpus
// with and without the x86 filter (reported as counters of the size benchmarks).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FilterAssembler.h"
#include "FilterPlanner.h"
#include "FilterTransforms.h"
#include "StandardBytecode.h"
#include "StreamCompressor.h"
#include "unpack/FilterMachine.h"

namespace {

using vokpack::Bytes;

std::vector<std::string> corpusFiles;

bool isElf(const Bytes& b) { return b.size() > 64 && b[0] == 0x7F && b[1] == 'E' && b[2] == 'L' && b[3] == 'F'; }

// The corpus: ELF files up to 32 MB in total.
const std::vector<Bytes>& corpus() {
  static std::vector<Bytes> files;
  if (!files.empty()) return files;
  std::vector<std::string> names = corpusFiles;
  if (names.empty()) {
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator("/usr/bin", error))
      if (e.is_regular_file(error)) names.push_back(e.path().string());
  }
  size_t total = 0;
  for (const std::string& name : names) {
    std::ifstream in(name, std::ios::binary);
    Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!isElf(b) || total + b.size() > (32u << 20)) continue;
    total += b.size();
    files.push_back(std::move(b));
  }
  return files;
}

// Blocks of the corpus, forward-transformed at their file positions, as the machine gets them.
struct Block {
  Bytes data;
  uint32_t fileOffset;
};

const std::vector<Block>& x86Blocks() {
  static std::vector<Block> blocks;
  if (!blocks.empty()) return blocks;
  for (const Bytes& f : corpus()) {
    for (size_t at = 0; at < f.size(); at += 0x3B000) {
      Block b{Bytes(f.begin() + at, f.begin() + std::min(f.size(), at + 0x3B000)), uint32_t(at)};
      vokpack::x86Forward(b.data.data(), b.data.size(), b.fileOffset, true);
      blocks.push_back(std::move(b));
    }
  }
  return blocks;
}

// Runs every block through one prepared definition, as the decoder would.
void runBlocks(benchmark::State& state, const Bytes& code) {
  std::unique_ptr<FilterMachine> machine(new FilterMachine);
  machine->ensureMemory();
  FilterProgram definition;
  machine->prepare(code.data(), uint32_t(code.size()), definition);
  const std::vector<Block>& blocks = x86Blocks();
  size_t bytes = 0;
  for (auto _ : state) {
    for (const Block& b : blocks) {
      FilterProgram pending;
      pending.sharedInstructions = definition.instructions;
      pending.instructionCount = definition.instructionCount;
      pending.initRegisters[3] = 0x3C000;
      pending.initRegisters[4] = uint32_t(b.data.size());
      pending.initRegisters[6] = b.fileOffset;
      pending.globalData.resize(0x40);
      storeLe32(pending.globalData.data() + 0x1C, uint32_t(b.data.size()));
      machine->setMemory(0, b.data.data(), uint32_t(b.data.size()));
      machine->execute(pending);
      benchmark::DoNotOptimize(pending.outputData);
      bytes += b.data.size();
    }
  }
  state.SetBytesProcessed(int64_t(bytes));
  state.counters["corpus_MB"] = double(bytes) / double(state.iterations()) / 1e6;
}

void BM_X86FilterNative(benchmark::State& state) {
  runBlocks(state, vokpack::standardBytecode(vokpack::StandardFilter::X86CallsJumps));
}
BENCHMARK(BM_X86FilterNative)->Unit(benchmark::kMillisecond);

void BM_X86FilterInterpreted(benchmark::State& state) { runBlocks(state, vokpack::x86FilterProgram(true)); }
BENCHMARK(BM_X86FilterInterpreted)->Unit(benchmark::kMillisecond);

// Compressed size of the corpus (each file on its own, level 3), without and with the
// x86 filter; the counters carry the sizes and the ratio.
void compressCorpus(benchmark::State& state, const char* filter) {
  vokpack::FilterOptions options;
  vokpack::parseFilterOption(filter, options);
  uint64_t in = 0, out = 0;
  for (auto _ : state) {
    in = out = 0;
    vokpack::StreamCompressor compressor(3, vokpack::PpmUse::kNever, vokpack::PpmOptions());
    compressor.setFilters(options);
    for (const Bytes& f : corpus()) {
      in += f.size();
      out += compressor.encode(f.data(), f.size(), false).size();
    }
  }
  state.SetBytesProcessed(int64_t(in) * int64_t(state.iterations()));
  state.counters["input_MB"] = double(in) / 1e6;
  state.counters["packed_MB"] = double(out) / 1e6;
  state.counters["ratio_pct"] = 100.0 * double(out) / double(in ? in : 1);
}

void BM_CorpusSizeWithoutFilter(benchmark::State& state) { compressCorpus(state, "none"); }
BENCHMARK(BM_CorpusSizeWithoutFilter)->Unit(benchmark::kSecond)->Iterations(1);

void BM_CorpusSizeWithX86Filter(benchmark::State& state) { compressCorpus(state, "x86"); }
BENCHMARK(BM_CorpusSizeWithX86Filter)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; i++) corpusFiles.push_back(argv[i]);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
