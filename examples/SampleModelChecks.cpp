#include "SampleModelChecks.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "QENDXCompositesVPEntity.h"
#include "QENDXRangeServices.h"
#include "QENErrTool.h"
#include "QENReport.h"
#include "QENExchangeBoundingBoxServices.h"

namespace
{
constexpr unsigned char kOwner = 1; // this translator's owner code for the range services

// The corners of the sample bracket, in millimetres.
constexpr std::array<std::array<double, 3>, 8> kBracketCorners = {{{0, 0, 0},
                                                                   {120, 0, 0},
                                                                   {120, 40, 0},
                                                                   {0, 40, 0},
                                                                   {0, 0, 25},
                                                                   {120, 0, 25},
                                                                   {120, 40, 25},
                                                                   {0, 40, 25}}};
} // namespace

void RunSampleModelChecks()
{
  QENDXRangeServices* ranges = QENDXRangeServices::GetInstance(kOwner);
  QENDXRangeServices::PrintTrace(QENDXRangeServices::GetSessionRange());

  QENExchangeBoundingBoxServices box;
  for (const auto& p : kBracketCorners) box.AddNew3DPoint(p[0], p[1], p[2]);
  double x = 0, y = 0, z = 0;
  if (box.GetBoundingBoxCenterPoint(x, y, z) == S_OK) {
    const double largest = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
    if (!QENDXRangeServices::IsBBMaxCenterInSessionRange(largest))
      ranges->SetImportOutOfModelSize();
  }

  // The bracket's laminate: 12 plies computed, 12 read back from the written model.
  QENVar<QENDXCompositesVPEntity> computed, read;
  computed.Attach(new QENDXCompositesVPEntity(CompositesVPSequence));
  read.Attach(new QENDXCompositesVPEntity(CompositesVPSequence));
  for (QENDXCompositesVPEntity* e : {computed.Get(), read.Get()}) {
    e->SetValue(CompositesNbPly, 12);
    e->SetComplete(CompositesNbPly, true);
  }
  // The composites verdict goes into the report's status block.
  const HRESULT composites = computed->CompareValidationPropertiesForReport(*read);
  if (QENReport* report = StaticReport())
    report->UpdatePropertiesStatus("COMP", composites == S_OK);

  QENDXRangeServices::DeleteInstance(kOwner); // shows the out-of-model-size warning if pending
}
