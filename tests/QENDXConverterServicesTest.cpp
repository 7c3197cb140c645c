#include "QENDXConverterServices.h"

#include <gtest/gtest.h>

// The context keeps its values for the process; this one test reads the initial values first and
// puts them back at the end.
TEST(QENDXConverterServicesTest, InitialValuesThenWhatWasSet)
{
  unsigned complexity = 0, features = 9;
  unsigned char info = 9;
  void *document = &info, *collector = &info, *manager = &info;
  QENMathTransformation transformation({2, 0, 0, 1, 0, 2, 0, 0, 0, 0, 2, 0});
  QENUnicodeString path("stale");
  QENDXConverterServices::GetComplexity(complexity);
  QENDXConverterServices::GetNbVolumicFeatureCreated(features);
  QENDXConverterServices::GetMaterialInfo(info);
  QENDXConverterServices::GetDocument(document);
  QENDXConverterServices::GetIncidentCollector(collector);
  QENDXConverterServices::GetUidMappingManager(manager);
  QENDXConverterServices::GetTransformation(transformation);
  QENDXConverterServices::GetPath(path);
  EXPECT_EQ(complexity, 2u);
  EXPECT_EQ(features, 0u);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(document, nullptr);
  EXPECT_EQ(collector, nullptr);
  EXPECT_EQ(manager, nullptr);
  EXPECT_TRUE(transformation.IsIdentity());
  EXPECT_TRUE(path.IsEmpty());

  int a = 0, b = 0, c = 0;
  const QENMathTransformation moved({1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30});
  QENDXConverterServices::SetComplexity(5);
  QENDXConverterServices::SetNbVolumicFeatureCreated(12);
  QENDXConverterServices::SetMaterialInfo(1);
  QENDXConverterServices::SetDocument(&a);
  QENDXConverterServices::SetIncidentCollector(&b);
  QENDXConverterServices::SetUidMappingManager(&c);
  QENDXConverterServices::SetTransformation(moved);
  QENDXConverterServices::SetPath(QENUnicodeString("/data/model.stp"));
  QENDXConverterServices::GetComplexity(complexity);
  QENDXConverterServices::GetNbVolumicFeatureCreated(features);
  QENDXConverterServices::GetMaterialInfo(info);
  QENDXConverterServices::GetDocument(document);
  QENDXConverterServices::GetIncidentCollector(collector);
  QENDXConverterServices::GetUidMappingManager(manager);
  QENDXConverterServices::GetTransformation(transformation);
  QENDXConverterServices::GetPath(path);
  EXPECT_EQ(complexity, 5u);
  EXPECT_EQ(features, 12u);
  EXPECT_EQ(info, 1);
  EXPECT_EQ(document, &a);
  EXPECT_EQ(collector, &b);
  EXPECT_EQ(manager, &c);
  EXPECT_EQ(transformation, moved);
  EXPECT_EQ(path, QENUnicodeString("/data/model.stp"));

  QENDXConverterServices::SetComplexity(2);
  QENDXConverterServices::SetNbVolumicFeatureCreated(0);
  QENDXConverterServices::SetMaterialInfo(0);
  QENDXConverterServices::SetDocument(nullptr);
  QENDXConverterServices::SetIncidentCollector(nullptr);
  QENDXConverterServices::SetUidMappingManager(nullptr);
  QENDXConverterServices::SetTransformation(QENMathTransformation());
  QENDXConverterServices::SetPath(QENUnicodeString());
}
