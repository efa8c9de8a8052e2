#pragma once
// Whether the window may draw through GL. Where there is no graphics card
// (a virtual machine, Xvfb), GL is Mesa's software driver, llvmpipe, which
// starts threads of its own and maps hundreds of MiB. Short of threads it
// waits for ever for those it could not start; short of address space it
// crashes while the renderer is made. Without GL, SDL draws the window on the
// processor itself, which needs neither.
#include <cstdint>
#include <optional>

namespace platform {

struct ProcessRoom {
  int threads_to_spare = 0;  // threads that could be started just now, up to those asked for
  std::optional<std::uint64_t> address_space_limit;  // bytes; none when unlimited
};

// The threads that the software driver starts for its rasteriser:
// LP_NUM_THREADS when it is set (lp_num_threads, or nullptr), else one per
// processor when there are several, and at most 32.
int GlDriverThreads(const char* lp_num_threads, long processors);

// The address space that a process with a window drawn through the software
// driver reaches with that many threads of the driver.
std::uint64_t GlAddressSpaceNeeded(int driver_threads);

// Room for the driver's threads and the program's own, which starts after
// the look, and for the address space they need.
bool GlFits(const ProcessRoom& room, int driver_threads);

// Looks how many threads, up to threads_wanted, can be started at once (and
// ends them again), and what address space the process may have. Call it
// before the program starts threads of its own.
ProcessRoom LookAtRoom(int threads_wanted);

}  // namespace platform
