#pragma once
// The JSON form of a comparison, for the exports that hold one.
#include <nlohmann/json.hpp>

#include "report/change_report.hpp"

namespace report {

nlohmann::json ChangeJson(const ChangeReport& report);

}  // namespace report
