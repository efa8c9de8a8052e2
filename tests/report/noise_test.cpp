// The warnings about a noisy machine, decided from readings, and the
// readings taken from files laid out as the system's are.
#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "report/system.hpp"

namespace report {
namespace {

// These readings call for no warning: 4 cores, the performance governor and a load of 1.0, a
// quarter of the cores. Each case copies them and changes one reading.
SystemReadings Quiet() {
  SystemReadings quiet;
  quiet.cores = 4;
  quiet.governor = "performance";
  quiet.load = LoadAverage{1.0, 1.0, 1.0};
  return quiet;
}

TEST(NoiseWarnings, OneLineForEachThingThatMakesTimesNoisy) {
  EXPECT_TRUE(NoiseWarnings(Quiet()).empty());

  SystemReadings unknown = Quiet();
  unknown.governor.reset();  // the system does not say
  unknown.load.reset();
  // Missing readings give no warning rather than a guess.
  EXPECT_TRUE(NoiseWarnings(unknown).empty());

  SystemReadings at_half = Quiet();
  at_half.load = LoadAverage{2.0, 9.0, 9.0};  // only the last minute counts
  EXPECT_TRUE(NoiseWarnings(at_half).empty()) << "half the cores is not above half";

  SystemReadings loaded = Quiet();
  // A load of 2.01 on 4 cores is just above half, and only the last minute is set.
  loaded.load = LoadAverage{2.01, 0, 0};
  ASSERT_EQ(NoiseWarnings(loaded).size(), 1u);
  EXPECT_EQ(NoiseWarnings(loaded)[0],
            "warning: the load average is 2.01 on 4 cores: other work shares the processors, so "
            "the times may be noisy");

  SystemReadings scaled = Quiet();
  // A list of governors warns when any of them is not performance, and the message repeats the
  // whole list.
  scaled.governor = "performance,powersave";
  ASSERT_EQ(NoiseWarnings(scaled).size(), 1u);
  EXPECT_NE(NoiseWarnings(scaled)[0].find("governor is performance,powersave, not performance"),
            std::string::npos);

  SystemReadings everything = Quiet();
  everything.governor = "ondemand";
  everything.load = LoadAverage{3.5, 0, 0};
  everything.tracer_pid = 4242;
  const std::vector<std::string> all = NoiseWarnings(everything);
  // With all three problems at once, the warnings come governor first, then load, then tracing,
  // each as its own line.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_NE(all[0].find("governor is ondemand"), std::string::npos);
  EXPECT_NE(all[1].find("load average is 3.50 on 4 cores"), std::string::npos);
  EXPECT_EQ(all[2], "warning: the program is being traced (by process 4242): the times include "
                    "the tracer's work");
}

// Builds a small tree of files laid out like the system's and points a SystemFiles at them, so
// ReadSystem runs without reading the real machine.
class SystemFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name holds the random seed and the test's name, so separate tests and repeated
    // runs do not share files. Anything an earlier run left there is removed first.
    root_ = std::filesystem::temp_directory_path() /
            ("sortbench-system-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    // Two processors share one model name, and the readings report that name once.
    files_.cpuinfo = Write("cpuinfo", "processor\t: 0\nvendor_id\t: X\nmodel name\t: Test CPU 9000\n"
                                      "processor\t: 1\nmodel name\t: Test CPU 9000\n");
    files_.loadavg = Write("loadavg", "1.50 0.75 0.25 2/300 12345\n");
    files_.status = Write("status", "Name:\tsortbench\nTracerPid:\t0\nUid:\t0\n");
    files_.kernel_type = Write("ostype", "Linux\n");
    files_.kernel_release = Write("osrelease", "6.1.0-test\n");
    // cpu_folder points at a folder that SetUp does not create. A test either writes governors
    // under it or leaves it missing.
    files_.cpu_folder = (root_ / "cpu").string();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Creates any folders on the way, so nested paths such as cpu/cpu0/cpufreq work, and returns the
  // path for SystemFiles.
  std::string Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = root_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path.string();
  }

  std::filesystem::path root_;
  SystemFiles files_;
};

TEST(ProcessorShareWarning, WhenOtherWorkHadTheProcessor) {
  // Each sample takes 1.0 of wall time, and its second number is the processor time. Alpha has two
  // samples and Beta one.
  const auto entries = [](double first_share, double second_share) {
    return std::vector<EntryTimes>{
        {1, "Alpha", false, {{1.0, first_share}, {1.0, first_share}}},
        {2, "Beta", false, {{1.0, second_share}}},
    };
  };
  // 0.99 twice plus 0.95 is 2.93 of 3.0, about 97.7 %, which gives no warning.
  EXPECT_FALSE(ProcessorShareWarning(entries(0.99, 0.95)));
  EXPECT_FALSE(ProcessorShareWarning(entries(0, 0))) << "a processor clock that never moved";
  // Alpha's 0.6 twice plus Beta's 0.9 is 2.1 of processor time over 3.0 of wall time, or 70 %,
  // with Alpha named at 60 %.
  EXPECT_EQ(ProcessorShareWarning(entries(0.6, 0.9)),
            "warning: the thread had the processor for 70 % of the wall time of its samples "
            "(Alpha: 60 %): other work had it the rest of the time, so the times are longer "
            "than the sorts' own");
  // One entry alone can be hit, though the whole run looks well.
  EXPECT_EQ(ProcessorShareWarning(entries(1.0, 0.7)).value_or("").substr(0, 64),
            "warning: the thread had the processor for 90 % of the wall time ");
}

TEST(ProcessorsAvailable, CountsTheAffinityMask) {
  cpu_set_t set;
  // The count must match the affinity mask the process runs under now.
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_EQ(ProcessorsAvailable(), CPU_COUNT(&set));
  cpu_set_t one;
  CPU_ZERO(&one);
  // Narrows the mask to the first processor it allows, which need not be processor 0.
  for (std::size_t cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &set)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(ProcessorsAvailable(), 1) << "as under taskset -c 0";
  // Restores the full mask so later tests in this process do not run on a single processor. This
  // line is reached even when the check above fails.
  ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
}

TEST_F(SystemFilesTest, ReadsWhatTheSystemSays) {
  // The governors are written powersave first, then performance, and they come back as
  // performance,powersave.
  Write("cpu/cpu0/cpufreq/scaling_governor", "powersave\n");
  Write("cpu/cpu1/cpufreq/scaling_governor", "performance\n");
  const SystemReadings readings = ReadSystem(files_, 2);
  EXPECT_EQ(readings.cpu_model, "Test CPU 9000");
  EXPECT_EQ(readings.cores, 2);
  EXPECT_EQ(readings.governor, "performance,powersave");
  ASSERT_TRUE(readings.load.has_value());
  EXPECT_DOUBLE_EQ((*readings.load)[0], 1.5);
  EXPECT_DOUBLE_EQ((*readings.load)[2], 0.25);
  EXPECT_EQ(readings.tracer_pid, 0);
  // The kernel is the type and the release joined by a space, each without its newline.
  EXPECT_EQ(readings.kernel, "Linux 6.1.0-test");
  // Load 1.5 on 2 cores is above half of them, and one governor scales.
  EXPECT_EQ(NoiseWarnings(readings).size(), 2u);
}

TEST_F(SystemFilesTest, WhatTheSystemDoesNotSayIsLeftOut) {
  // Points loadavg at a file that does not exist and writes no cpufreq folder, so load and
  // governor stay empty. The status now names a tracer.
  files_.loadavg = (root_ / "none").string();
  Write("status", "Name:\tsortbench\nTracerPid:\t777\n");
  const SystemReadings readings = ReadSystem(files_, 2);
  EXPECT_FALSE(readings.governor.has_value()) << "no cpufreq folder: nothing to say";
  EXPECT_FALSE(readings.load.has_value());
  EXPECT_EQ(readings.tracer_pid, 777);
  ASSERT_EQ(NoiseWarnings(readings).size(), 1u);
  EXPECT_NE(NoiseWarnings(readings)[0].find("traced (by process 777)"), std::string::npos);
}

}  // namespace
}  // namespace report
