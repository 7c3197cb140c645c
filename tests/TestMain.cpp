// GoogleTest entry point shared by every suite: points the catalog search path at the source tree's
// catalogs when the caller has not chosen one, searches no installed catalog directory and asks for
// the default (English) catalogs whatever the locale, so that suites run the same from CTest and by
// hand, on a machine with or without an installed library, in any language.
#include <gtest/gtest.h>

#include <cstdlib>

#include "QENMsgCatalog.h"

int main(int argc, char** argv)
{
  if (!std::getenv("QENMsgCatalogPath"))
    ::setenv("QENMsgCatalogPath", KORVANE_CATALOG_SOURCE_DIR, 1);
  ::setenv("QENMsgLanguage", "C", 1); // tests of the language choice set their own
  QENMsgCatalog::SetInstalledDirectoriesForTest("");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
