/*
 * Answers, for each processor unit, whether this machine can execute it. The answers come from one
 * query of the processor, made on the first call to Runs and kept for the life of the process. Off
 * x86 only the Scalar and Words units ever report true.
 */
#include "base/processor_unit.h"

namespace orvel {
namespace {

constexpr std::size_t kUnitCount = std::size_t(ProcessorUnit::Avx512Vbmi) + 1;

std::array<bool, kUnitCount> AskProcessor() {
    std::array<bool, kUnitCount> runs{};
    runs[std::size_t(ProcessorUnit::Scalar)] = true;
    runs[std::size_t(ProcessorUnit::Words)] = true;
#ifdef ORVEL_X86
    __builtin_cpu_init();
    const bool wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    runs[std::size_t(ProcessorUnit::Sse2)] = __builtin_cpu_supports("sse2");
    runs[std::size_t(ProcessorUnit::Ssse3)] = __builtin_cpu_supports("ssse3");
    runs[std::size_t(ProcessorUnit::Avx2)] = __builtin_cpu_supports("avx2");
    runs[std::size_t(ProcessorUnit::Avx512)] = wide;
    runs[std::size_t(ProcessorUnit::Avx512Vbmi)] =
        wide && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
#endif
    return runs;
}

} // namespace

std::string_view NameOf(ProcessorUnit unit) {
    static constexpr std::string_view kNames[kUnitCount] = {
        "Scalar", "Words", "Sse2", "Ssse3", "Avx2", "Avx512", "Avx512Vbmi"};
    return kNames[std::size_t(unit)];
}

bool Runs(ProcessorUnit unit) {
    // A function-local static, so AskProcessor runs once, on first use, and later calls only index
    // the table.
    static const std::array<bool, kUnitCount> runs = AskProcessor();
    return runs[std::size_t(unit)];
}

} // namespace orvel
