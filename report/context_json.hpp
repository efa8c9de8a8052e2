#pragma once
// The program, build and machine that a run's figures come from, as every
// JSON export writes them; each export adds what its own run was.
#include <nlohmann/json.hpp>

#include "report/run_report.hpp"

namespace report {

nlohmann::json MachineContextJson(const RunContext& context);

}  // namespace report
