#pragma once
#include <algorithm>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

// Helper threads, joined however their owner ends. A thread the system cannot
// start is simply not there: the work is shared among those that are.
class THelperThreads {
public:
  THelperThreads(int count, const std::function<void()> &work) {
    FThreads.reserve(size_t(std::max(count, 0)));
    try {
      for (int i = 0; i < count; ++i) FThreads.emplace_back(work);
    } catch (const std::system_error &) {
    }
  }
  ~THelperThreads() { Join(); }
  THelperThreads(const THelperThreads &) = delete;
  THelperThreads &operator=(const THelperThreads &) = delete;
  int Count() const { return int(FThreads.size()); }
  void Join() {
    for (std::thread &t : FThreads)
      if (t.joinable()) t.join();
  }

private:
  std::vector<std::thread> FThreads;
};
