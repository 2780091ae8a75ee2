#pragma once
// The processor units the pixel kernels are written for, and the one way a
// kernel picks among its paths: each kernel names its units, narrowest first,
// and takes the widest of them this processor runs (or that a caller holds it
// to). Every unit a kernel has is tested against its plain reference on a
// processor that runs it.

#include <array>
#include <cstddef>
#include <string_view>

#if defined(__x86_64__) || defined(__i386__)
#define ORVEL_X86 1 // the kernels' x86 paths are compiled in
#endif

namespace orvel {

// Ordered so that a unit runs whatever the units before it need.
enum class ProcessorUnit {
    Scalar,     // one byte at a time
    Words,      // eight bytes at a time in plain integers, any processor
    Sse2,       // SSE2
    Ssse3,      // SSSE3
    Avx2,       // AVX2
    Avx512,     // AVX-512 F and BW
    Avx512Vbmi, // AVX-512 F, BW, VL and VBMI
};

std::string_view NameOf(ProcessorUnit unit);

// Whether this processor runs the unit's instructions.
bool Runs(ProcessorUnit unit);

// A kernel's units, narrowest first; the first must run everywhere.
template <std::size_t N> struct ProcessorUnits {
    std::array<ProcessorUnit, N> units;

    // `held` narrowed to the widest of the units, no wider than it, that this
    // processor runs.
    ProcessorUnit Narrow(ProcessorUnit held) const {
        ProcessorUnit chosen = units[0];
        for (const ProcessorUnit unit : units)
            if (unit <= held && Runs(unit)) chosen = unit;
        return chosen;
    }
    // The widest of the units this processor runs.
    ProcessorUnit Widest() const { return Narrow(ProcessorUnit::Avx512Vbmi); }

    auto begin() const { return units.begin(); }
    auto end() const { return units.end(); }
};

template <class... Units>
ProcessorUnits(ProcessorUnit, Units...) -> ProcessorUnits<1 + sizeof...(Units)>;

} // namespace orvel
