// Sample translator: the annotation check. The model's optional "annotations" object describes one
// annotation set (its records with computed and read values, the geometry they lie on and the
// global counts); the check fills an annotation registry through the in-memory framework of
// tests/fakes, compares it into the report and prints the verdicts.
//
//   "annotations": {
//     "exact_plus_tess": false,                      optional
//     "tolerances": { "centroid": 0.001, "area": 0.01, "affected": 5 },   optional
//     "graphical_counts": { "computed": [2, 1], "read": [2, 1] },         optional
//     "semantic_counts": { "total": 1, "GeometricalTolerance": 1 },       read, optional
//     "mapping": { "11": [1011] },                   input geometry -> output geometry
//     "geometry": [ { "id": 1011, "area": 120, "length": 44, "type": 1 } ],   measured output
//     "records": [ { "id": 1, "name": "Front view", "kind": "capture", "type": "Capture",
//                    "computed": { ... }, "read": { ... } } ]
//   }
//
// Record kinds and their values: "tessellated" (facets, segments, centroid, area, length,
// face_centroid; read also affected_area, affected_length, geometry), "polyline" (centroid,
// length; read also affected_area, affected_length, geometry), "capture" (count; read also
// geometry, visible_area, visible_length, lists_visible), "semantic" (computed: geometry, the
// output identifiers, and text; read: affected_area, affected_length, text). Semantic computed
// counts are the report's transferred counts of the semantic types.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

class QENReport;

// Checks model["annotations"] (when present) and keeps it for CheckSampleAnnotations; gives what
// is wrong, empty when it is good. Called before reporting opens, so that a bad model leaves no
// files.
std::string ReadSampleAnnotations(const nlohmann::json& model);

// Fills, compares (lines into report) and prints the verdicts on standard output. Nothing when
// the model has no annotations.
void CheckSampleAnnotations(QENReport* report);
