// Neutral IDs in the sample translator: the entity types of the model resolved through the
// entity-mapping component, one report line each.
#pragma once

#include <string>
#include <vector>

class QENReport;

namespace sample
{

// Serves the host's data-setup files (the index and mapping files beside the model) as component
// "DX_DataSetupServices", resolves each type of the mapping "SAMPLE" (or one of its discipline
// variants) through "ExchangeEntityMappingServices", and writes "Neutral ID of <type>: <ID>"
// lines to the report.
void ReportNeutralIDs(QENReport& report, const std::string& modelPath,
                      const std::vector<std::string>& types);

// The same for the type names held in a member of each item.
template <class Items, class Member>
void ReportNeutralIDs(QENReport& report, const std::string& modelPath, const Items& items,
                      Member member)
{
  std::vector<std::string> types;
  for (const auto& item : items) types.push_back(item.*member);
  ReportNeutralIDs(report, modelPath, types);
}

} // namespace sample
