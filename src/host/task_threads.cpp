/*
 * Spreads numbered tasks over a few threads that draw their indices from one shared counter, with
 * the caller's thread working beside them, and returns when all have finished.
 */
#include "host/task_threads.h"

#if defined(DEDOVEZIR_TASK_THREADS)
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>
#endif

namespace dedovezir::host {

#if defined(DEDOVEZIR_TASK_THREADS)
namespace {

void RunOnThreads(int32_t count, void (*task)(void* context, int32_t index), void* context) {
  const unsigned processors = std::thread::hardware_concurrency();
  unsigned threads = processors < kMaxTaskThreads ? processors : kMaxTaskThreads;
  // With 16 processors and 3 tasks the limit falls to 8 and then to 3: two helpers and the caller.
  if (static_cast<unsigned>(count) < threads) threads = static_cast<unsigned>(count);
  std::atomic<int32_t> next{0};
  const auto work = [&] {
    for (int32_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) task(context, i);
  };
  std::vector<std::thread> helpers;
  try {
    helpers.reserve(threads > 1 ? threads - 1 : 0);
    while (helpers.size() + 1 < threads) helpers.emplace_back(work);
  } catch (const std::exception&) {
    // No more threads (or no memory for them): the caller's takes what is left.
  }
  work();
  // The helpers use this call's locals by reference, and destroying a thread that was not joined
  // would end the program.
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace

RunTasks TaskThreads() { return std::thread::hardware_concurrency() > 1 ? RunOnThreads : nullptr; }
#else
RunTasks TaskThreads() { return nullptr; }
#endif

}  // namespace dedovezir::host
