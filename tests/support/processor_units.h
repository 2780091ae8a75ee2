#pragma once
// A test run once for each processor unit of a kernel, narrowest first. A
// unit this processor cannot execute is skipped, and said so; every other one
// runs, whatever the widest.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/processor_unit.h"

namespace orvel::test {

class ProcessorUnitTest : public testing::TestWithParam<ProcessorUnit> {
  protected:
    void SetUp() override {
        if (!Runs(GetParam())) GTEST_SKIP() << "this processor lacks unit " << NameOf(GetParam());
    }
};

inline std::string UnitName(const testing::TestParamInfo<ProcessorUnit>& info) {
    return std::string(NameOf(info.param));
}

// The units of `units` this processor runs, narrowest first.
template <class Units> std::vector<ProcessorUnit> RunnableUnits(const Units& units) {
    std::vector<ProcessorUnit> runnable;
    for (const ProcessorUnit unit : units)
        if (Runs(unit)) runnable.push_back(unit);
    return runnable;
}

} // namespace orvel::test
