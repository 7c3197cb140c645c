// Geometric check of the sample translator: each body of the model may carry the validation
// properties computed on the source and those read back from the result.
//
//   "geometry": {
//     "tolerances": [1.0, 1.0],            relative (%) and centroid (mm) tolerances, optional
//     "independentSurfaces": false,        shells validated apart from the solids, optional
//     "bodies": [ { "id": 1, "name": "...", "source": {..}, "result": {..} } ]
//   }
//
// A property object holds any of "volume", "area", "shellArea", "length" (numbers), "centroid",
// "shellCentroid", "wireCentroid" (three numbers) and "box" (six numbers, minima first).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "QENDXGvp.h"

class QENReport;

struct SampleBody
{
  bool hasId = false;
  int id = 0;
  std::string name;
  QENDXGvp source;
  QENDXGvp result;
};

struct SampleGeometry
{
  double tolerance1 = 1.0;
  double tolerance2 = 1.0;
  bool independentSurfaces = false;
  std::vector<SampleBody> bodies;
};

// When object has key: n numbers (at most six) handed to take, or what is wrong ("<where>: ..."
// must be n numbers). Empty when good or absent. Shared by the sample's readers.
std::string ReadSampleNumbers(const nlohmann::json& object, const char* key, std::size_t n,
                              const std::string& where,
                              const std::function<void(const double*)>& take);

// Reads the "geometry" member of the model when there is one; gives what is wrong (empty when it
// is good or absent). A value of the wrong kind throws a json exception.
std::string ReadSampleGeometry(const nlohmann::json& model, SampleGeometry& geometry);

// Composes the source properties of every body into the run's last properties, compares each
// result with its source against the model's diagonal, records the verdicts and the largest
// errors, writes each body's computed, read and check lines into report (when not null) and
// prints the verdicts on standard output. Does nothing without bodies.
void CheckSampleGeometry(const SampleGeometry& geometry, QENReport* report);
