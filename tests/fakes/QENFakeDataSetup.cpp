/*
 * Feeds the entity-mapping lookup a test's own file list, or no data-setup component at all. Both
 * scopes change the registry first and then make the lookup forget what it read, so its next read
 * sees the new state.
 */
#include "QENFakeDataSetup.h"

#include "QENDXEntityMappingFiles.h"

namespace qentest
{

const QENIID& FakeDataSetupServices::InterfaceId() noexcept
{
  static const QENIID id{"qentest::FakeDataSetupServices", &QENIIDCaster<FakeDataSetupServices>};
  return id;
}

QENVar<FakeDataSetupServices> FakeDataSetupServices::Make(const std::vector<std::string>& files,
                                                          bool fail)
{
  QENVar<FakeDataSetupServices> s;
  s.Attach(new FakeDataSetupServices);
  s->_files = files;
  s->_fail = fail;
  return s;
}

HRESULT FakeDataSetupServices::GetDataSetupFiles(QENListValQENUnicodeString& paths)
{
  ++_queries;
  // Counting and emptying come before the failure check, so a failed query still shows in
  // QueryCount and leaves an empty list.
  paths.RemoveAll();
  if (_fail) return E_FAIL;
  for (const std::string& f : _files) paths.Append(QENUnicodeString(f.c_str()));
  return S_OK;
}

DataSetupScope::DataSetupScope(const std::vector<std::string>& files, bool fail)
    : _services(FakeDataSetupServices::Make(files, fail)),
      _scope("DX_DataSetupServices", QENBaseUnknown_var(_services))
{
  QENDXForgetEntityMappingFilesForTest();
}

// The lookup forgets first; the members go after this body, _scope unregistering the component
// before _services lets go.
DataSetupScope::~DataSetupScope() { QENDXForgetEntityMappingFilesForTest(); }

NoDataSetupScope::NoDataSetupScope()
{
  QENUnregisterComponent("DX_DataSetupServices");
  QENDXForgetEntityMappingFilesForTest();
}

NoDataSetupScope::~NoDataSetupScope() { QENDXForgetEntityMappingFilesForTest(); }

} // namespace qentest
