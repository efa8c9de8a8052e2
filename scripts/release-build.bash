# Sourced by scripts/run and scripts/record: installs what the build needs and
# builds both programs in Release under build/release, so that either script
# finds both of them built. $setup_command names what scripts/setup installs
# (run by default). Sets $build.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup" "${setup_command:-run}"
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target sortbench sortbench-record >/dev/null
