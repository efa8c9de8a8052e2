#include "driver/benchmark.hpp"
#include "platform/application.hpp"

int main(int argc, char** argv) {
  return platform::RunApplication(argc, argv, sortbench::BenchmarkMain);
}
