// Sample translator: the tessellated check. The model's optional "tessellation" object gives the
// tessellated validation properties of each mesh on the source and read back from the result;
// the check writes both property lines and the verdict line of each mesh into the report,
// composes the source meshes into the run's last tessellated properties and prints the verdicts.
//
//   "tessellation": {
//     "tolerance": 0.01,                   the tessellation tolerance (mm), optional
//     "optimized": false,                  whether the facets were merged, optional
//     "meshes": [ { "name": "...", "source": {..}, "result": {..} } ]
//   }
//
// A property object holds any of "facets", "segments" (whole numbers), "area", "length"
// (numbers), "centroid", "wireCentroid" (three numbers) and "box" (six numbers, minima first).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

class QENReport;

// Checks model["tessellation"] (when present) and keeps it for CheckSampleTessellation; gives what
// is wrong, empty when it is good. Called before reporting opens.
std::string ReadSampleTessellation(const nlohmann::json& model);

// Writes the lines of every mesh into report (the process-wide report) and prints the verdicts.
// Nothing when the model has no tessellation.
void CheckSampleTessellation(QENReport* report);
