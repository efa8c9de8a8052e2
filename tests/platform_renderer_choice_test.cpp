// When the window is drawn without GL: the software GL driver's threads as
// the driver counts them, and the room that they and the program need.
#include "platform/os/renderer_choice.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace platform {
namespace {

struct ThreadsCase {
  const char* lp_num_threads;
  long processors;
  int threads;
};

class GlDriverThreadsTest : public ::testing::TestWithParam<ThreadsCase> {};

TEST_P(GlDriverThreadsTest, AsTheDriverCountsThem) {
  EXPECT_EQ(GlDriverThreads(GetParam().lp_num_threads, GetParam().processors),
            GetParam().threads);
}

// With no setting, one processor gives 0 threads, and the count is otherwise the processor count
// up to 32. A numeric setting wins, is capped at 32, and "-1" also gives 32, while the non-numeric
// "many" falls back to the processors.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlDriverThreadsTest,
    ::testing::Values(ThreadsCase{nullptr, 1, 0}, ThreadsCase{nullptr, 2, 2},
                      ThreadsCase{nullptr, 64, 32}, ThreadsCase{"0", 8, 0}, ThreadsCase{"4", 2, 4},
                      ThreadsCase{"40", 2, 32}, ThreadsCase{"many", 2, 2},
                      ThreadsCase{"-1", 2, 32}));

constexpr std::uint64_t MIB = 1024 * 1024;

struct RoomCase {
  int threads_to_spare;
  // With std::nullopt there is no limit, so only the thread counts decide.
  std::optional<std::uint64_t> address_space_limit;
  int driver_threads;
  bool fits;
};

class GlFitsTest : public ::testing::TestWithParam<RoomCase> {};

TEST_P(GlFitsTest, NeedsTheDriversThreadsTheProgramsAndTheAddressSpace) {
  const RoomCase& c = GetParam();
  EXPECT_EQ(GlFits({c.threads_to_spare, c.address_space_limit}, c.driver_threads), c.fits);
}

// Threads to spare must exceed the driver's count by at least one. With 2 driver threads, 700 MiB
// of address space is too little and 832 MiB is enough. 32 driver threads do not fit in 3 GiB,
// while 0 driver threads fit in 512 MiB.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlFitsTest,
    ::testing::Values(
        RoomCase{3, std::nullopt, 2, true},
        RoomCase{2, std::nullopt, 2, false},  // and the program's own thread
        RoomCase{1, std::nullopt, 0, true}, RoomCase{0, std::nullopt, 0, false},
        RoomCase{3, 400 * MIB, 2, false}, RoomCase{3, 700 * MIB, 2, false},
        RoomCase{3, 832 * MIB, 2, true}, RoomCase{3, 1024 * MIB, 2, true},
        RoomCase{33, 3 * 1024 * MIB, 32, false}, RoomCase{1, 512 * MIB, 0, true}));

// In these cases the argument comes back unchanged as threads_to_spare, including 0.
TEST(LookAtRoom, CountsTheThreadsThatCouldStart) {
  EXPECT_EQ(LookAtRoom(4).threads_to_spare, 4);
  EXPECT_EQ(LookAtRoom(0).threads_to_spare, 0);
}

}  // namespace
}  // namespace platform
