#pragma once
// Runs a call on every way out of a scope: a flag cleared, a binding undone.

#include <utility>

namespace orvel {

template <class Call> class ScopeExit {
  public:
    explicit ScopeExit(Call call) : call_(std::move(call)) {}
    ~ScopeExit() { call_(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

  private:
    Call call_;
};

} // namespace orvel
