// The host's data-setup services for tests: component "DX_DataSetupServices" listing the files a
// test gives, or failing on demand. DataSetupScope registers it and makes the entity-mapping file
// lookup read the list again, at its start and at its end.
//
//   qentest::DataSetupScope setup({dir / "KorvaneNeutralID.xml", dir / "STEP.xml"});
#pragma once

#include <string>
#include <vector>

#include "QENComponentRegistry.h"
#include "QENFakeFramework.h"
#include "QENIExchangeDataSetupServices.h"

namespace qentest
{

class FakeDataSetupServices : public QENIExchangeDataSetupServices
{
public:
  static QENVar<FakeDataSetupServices> Make(const std::vector<std::string>& files,
                                            bool fail = false);
  static const QENIID& InterfaceId() noexcept;

  HRESULT GetDataSetupFiles(QENListValQENUnicodeString& paths) override;
  int QueryCount() const noexcept { return _queries; }

private:
  std::vector<std::string> _files;
  bool _fail = false;
  int _queries = 0;
};

// Registers a FakeDataSetupServices (or, with no files and none wanted, nothing) for the scope;
// the entity-mapping lookup forgets what it read before and after.
class DataSetupScope
{
public:
  explicit DataSetupScope(const std::vector<std::string>& files, bool fail = false);
  DataSetupScope(const DataSetupScope&) = delete;
  DataSetupScope& operator=(const DataSetupScope&) = delete;
  ~DataSetupScope();
  FakeDataSetupServices& Services() { return *_services; }

private:
  QENVar<FakeDataSetupServices> _services;
  ComponentScope _scope;
};

// No data-setup component for the scope (the lookup goes straight to QENStartupPath).
class NoDataSetupScope
{
public:
  NoDataSetupScope();
  NoDataSetupScope(const NoDataSetupScope&) = delete;
  NoDataSetupScope& operator=(const NoDataSetupScope&) = delete;
  ~NoDataSetupScope();
};

} // namespace qentest
