#include "QENDXConverterServices.h"

#include <gtest/gtest.h>

namespace
{

// A pointer value no getter hands out, to see that a getter wrote its output.
int g_stale = 0;

// Every value of the context, read or written in one go.
struct Context
{
  unsigned complexity = 99, features = 99;
  unsigned char info = 99;
  void *document = &g_stale, *collector = &g_stale, *manager = &g_stale;
  QENMathTransformation transformation{{2, 0, 0, 1, 0, 2, 0, 0, 0, 0, 2, 0}};
  QENUnicodeString path{"stale"};

  static Context Read()
  {
    Context c;
    QENDXConverterServices::GetComplexity(c.complexity);
    QENDXConverterServices::GetNbVolumicFeatureCreated(c.features);
    QENDXConverterServices::GetMaterialInfo(c.info);
    QENDXConverterServices::GetDocument(c.document);
    QENDXConverterServices::GetIncidentCollector(c.collector);
    QENDXConverterServices::GetUidMappingManager(c.manager);
    QENDXConverterServices::GetTransformation(c.transformation);
    QENDXConverterServices::GetPath(c.path);
    return c;
  }
  void Write() const
  {
    QENDXConverterServices::SetComplexity(complexity);
    QENDXConverterServices::SetNbVolumicFeatureCreated(features);
    QENDXConverterServices::SetMaterialInfo(info);
    QENDXConverterServices::SetDocument(document);
    QENDXConverterServices::SetIncidentCollector(collector);
    QENDXConverterServices::SetUidMappingManager(manager);
    QENDXConverterServices::SetTransformation(transformation);
    QENDXConverterServices::SetPath(path);
  }
};

// The context keeps its values for the process; this one test reads the initial values first and
// puts them back at the end.
TEST(QENDXConverterServicesTest, InitialValuesThenWhatWasSet)
{
  const Context initial = Context::Read();
  EXPECT_EQ(initial.complexity, 2u);
  EXPECT_EQ(initial.features, 0u);
  EXPECT_EQ(initial.info, 0);
  EXPECT_EQ(initial.document, nullptr);
  EXPECT_EQ(initial.collector, nullptr);
  EXPECT_EQ(initial.manager, nullptr);
  EXPECT_TRUE(initial.transformation.IsIdentity());
  EXPECT_TRUE(initial.path.IsEmpty());

  int a = 0, b = 0, c = 0;
  Context set;
  set.complexity = 5;
  set.features = 12;
  set.info = 1;
  set.document = &a;
  set.collector = &b;
  set.manager = &c;
  set.transformation = QENMathTransformation({1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30});
  set.path = QENUnicodeString("/data/model.stp");
  set.Write();
  const Context read = Context::Read();
  EXPECT_EQ(read.complexity, 5u);
  EXPECT_EQ(read.features, 12u);
  EXPECT_EQ(read.info, 1);
  EXPECT_EQ(read.document, &a);
  EXPECT_EQ(read.collector, &b);
  EXPECT_EQ(read.manager, &c);
  EXPECT_EQ(read.transformation, set.transformation);
  EXPECT_EQ(read.path, QENUnicodeString("/data/model.stp"));

  initial.Write();
}

} // namespace
