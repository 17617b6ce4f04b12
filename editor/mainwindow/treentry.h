#pragma once

// A piece of work that handlers it sets off must not start again, or must
// stand back from: a refill whose hooks would refill, a selection made in
// code that would act as the user's. The mark is set by a scope, so an early
// return or an exception never leaves it set, and scopes nest.
class TReentry {
public:
  class TScope {
  public:
    explicit TScope(TReentry &mark) : FMark(mark) { ++FMark.FDepth; }
    ~TScope() { --FMark.FDepth; }
    TScope(const TScope &) = delete;
    TScope &operator=(const TScope &) = delete;

  private:
    TReentry &FMark;
  };

  // The work is under way (on this call stack).
  bool Active() const { return FDepth > 0; }
  explicit operator bool() const { return Active(); }

private:
  int FDepth = 0;
};
