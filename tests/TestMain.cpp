// GoogleTest entry point shared by every suite: points the catalog search path at the source tree's
// catalogs when the caller has not chosen one, so that suites run the same from CTest and by hand.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
  if (!std::getenv("QENMsgCatalogPath"))
    ::setenv("QENMsgCatalogPath", KORVANE_CATALOG_SOURCE_DIR, 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
