// Neutral IDs in the sample translator, through the entity-mapping component.
#include "SampleNeutralIDs.h"

#include <filesystem>

#include "QENComponentRegistry.h"
#include "QENIExchangeDataSetupServices.h"
#include "QENIExchangeEntityMappingServices.h"
#include "QENLastError.h"
#include "QENReport.h"

namespace
{

// The host's data-setup services: the files of the sample's data directory.
class SampleDataSetup : public QENIExchangeDataSetupServices
{
public:
  // Takes the directory by value and moves it in, so the service owns its own copy.
  explicit SampleDataSetup(std::string directory) : _directory(std::move(directory)) {}

  HRESULT GetDataSetupFiles(QENListValQENUnicodeString& paths) override
  {
    // Clears the list first, so one reused by the caller ends up with just these three paths.
    paths.RemoveAll();
    // The names are joined to the directory without checking that the files exist, so S_OK does
    // not promise they are there.
    for (const char* name : {"KorvaneNeutralID.xml", "SAMPLE.xml", "SAMPLE_Assembly.xml"})
      paths.Append(QENUnicodeString((std::filesystem::path(_directory) / name).string().c_str()));
    return S_OK;
  }

private:
  std::string _directory;
};

} // namespace

namespace sample
{

void ReportNeutralIDs(QENReport& report, const std::string& modelPath,
                      const std::vector<std::string>& types)
{
  // For "models/bracket.json" this gives "models"; a bare file name gives an empty directory, and
  // the data files are then looked up relative to the current directory.
  const std::string dataDirectory = std::filesystem::path(modelPath).parent_path().string();
  // Registered before the mapping component is created, so the data files can already be found.
  // The capture by copy keeps the factory independent of this function's local string.
  QENRegisterComponent("DX_DataSetupServices", [dataDirectory]() -> QENBaseUnknown* {
    return new SampleDataSetup(dataDirectory);
  });

  QENIExchangeEntityMappingServices_var mapping;
  if (FAILED(QENInstantiateComponent("ExchangeEntityMappingServices", mapping))) return;
  report.PutCharMsg("");
  for (const std::string& type : types) {
    QENUnicodeString neutralID;
    const HRESULT hr = mapping->GetNeutralID("SAMPLE", QENUnicodeString(type.c_str()), neutralID);
    std::string line = "Neutral ID of " + type + ": ";
    if (SUCCEEDED(hr)) {
      line += neutralID.ConvertToChar();
    } else {
      // Read before the next lookup can replace it.
      const QENVar<QENError> error = QENGetLastError();
      line += std::string("none (") + (error ? error->what() : "no mapping") + ")";
    }
    report.PutCharMsg(line.c_str());
  }
  QENClearLastError();
}

} // namespace sample
