#pragma once
// A test run once for each processor unit of a kernel, narrowest first. A
// unit this processor cannot execute is skipped, and said so; every other one
// runs, whatever the widest.

#include <gtest/gtest.h>

namespace orvel::test {

template <class Unit, Unit (*Widest)()>
class ProcessorUnitTest : public testing::TestWithParam<Unit> {
  protected:
    void SetUp() override {
        if (this->GetParam() > Widest())
            GTEST_SKIP() << "this processor lacks unit " << int(this->GetParam());
    }
};

} // namespace orvel::test
