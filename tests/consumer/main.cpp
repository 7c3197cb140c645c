// Smallest translator-side use of the installed library: builds strings, compares them, finds one
// in a 1-based list, reads the library's own string type and its load-time constants, and loads
// an installed message catalog.
// Prints OK and exits 0 when the installed headers and library agree.
#include "QENCollections.h"
#include "QENDXUnicodeString.h"
#include "QENMsgCatalog.h"
#include "QENUnicodeString.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main()
{
  int failures = 0;
  auto check = [&failures](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "consumer: %s failed\n", what);
      ++failures;
    }
  };

  const QENUnicodeString model("Pi\xc3\xa8"
                               "ce_1.stp"); // "Pièce_1.stp", UTF-8
  QENUnicodeString copy;
  copy.Append("Pi\xc3\xa8"
              "ce_");
  copy.Append("1.stp");
  check(model.Compare(copy) == 2, "Compare of identical strings gives 2");
  check(model.GetLengthInChar() == 11, "length counts characters");
  check(QENUnicodeString("ABC").Compare(QENUnicodeString("abc")) == 1,
        "Compare ignoring case gives 1");

  QENListValQENUnicodeString names;
  names.Append(QENUnicodeString("assembly.stp"));
  names.Append(model);
  check(names.Size() == 2, "Append");
  check(names.Locate(copy) == 2, "Locate gives the 1-based position");
  check(names.Locate(QENUnicodeString("absent")) == 0, "Locate gives 0 when absent");

  const QENDXUnicodeString dx("Pi\xc3\xa8"
                              "ce_1.stp");
  check(dx == model && dx.Size() == 11 && dx.NumberOfBytes() == 12,
        "QENDXUnicodeString from UTF-8");
  check(QENDXUnicodeString::PATH_SEPARATOR == "/", "native path separator built at load time");

#ifdef KORVANE_INSTALLED_CATALOG_DIR
  check(std::filesystem::is_directory(KORVANE_INSTALLED_CATALOG_DIR),
        "installed catalog directory");
#endif

  // The installation finds its own catalogs, wherever its prefix is, with no search path set.
  ::unsetenv("QENMsgCatalogPath");
  QENMsgCatalog catalog;
  check(catalog.LoadMsgCatalog("Report") == 1, "the installed Report catalog loads");
  check(!catalog.GetCatalogMsg("QENReport.Msg.Summary").IsEmpty(), "a Report text is found");

  if (failures) return 1;
  std::puts("OK");
  return 0;
}
