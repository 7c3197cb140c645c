#include "SampleMapping.h"

#include <string>

#include "QENDXAssemblyDataMapping.h"
#include "QENDXProductExcludeServices.h"
#include "QENDXPropertyList.h"
#include "QENErrTool.h"
#include "QENExchangeErr.h"
#include "QENIExchangeUserProperties.h"

namespace
{

// What the output side makes for an instance: here only a name.
class SampleOutput : public QENBaseUnknown
{
public:
  explicit SampleOutput(std::string name) : _name(std::move(name)) {}
  const std::string& Name() const noexcept { return _name; }

private:
  std::string _name;
};

void Log(const std::string& text)
{
  if (QENExchangeErr* err = GetExchangeErr()) err->PutUnicodeMessage(text.c_str(), 0, 2);
}

} // namespace

void RunSampleMapping()
{
  QENDXAssemblyDataMapping* mapping = QENDXAssemblyDataMapping::CreateInstance();
  const char* const instances[] = {"Bracket.1", "Bolt.1", "Bolt.2"};
  for (const char* in : instances) {
    // The table takes over the one reference of each new output object.
    auto* made = new SampleOutput(std::string("out:") + in);
    if (mapping->StoreInAndOutInstance(in, made->Name().c_str(), static_cast<INSTANCE_TYPE>(1),
                                       static_cast<QENBaseUnknown*>(made)) < 0)
      made->Release();
  }
  for (const char* in : instances) {
    QENUnicodeString out;
    void* object = nullptr;
    INSTANCE_TYPE type{};
    if (mapping->OutInstance(in, out, object, type) == S_OK)
      Log(std::string("Mapping: ") + in + " -> " + out.ConvertToChar());
  }

  // The bolt product is excluded; later steps ask whether a product is.
  QENBaseUnknown_var bolt;
  bolt.Attach(new SampleOutput("Bolt"));
  QENDXProductExcludeServices::GetInstance()->AddProduct(bolt.Get());
  if (QENDXProductExcludeServices::GetInstance()->Locate(bolt)) Log("Mapping: Bolt is excluded");

  // The bracket's user properties, as the framework reads them.
  using QENDXProperties::ZUZIImplementation::PropertyList;
  QENBaseUnknown_var list;
  list.Attach(new PropertyList({QENDXProperty("Material", "AlMg3", "", "STRING", "user"),
                                QENDXProperty("Mass", "0.42", "kg", "REAL", "user")}));
  const QENIExchangeUserProperties_var properties(list);
  QENListValQENUnicodeString names, values, units, kinds, sources;
  if (properties && properties->GetUserProperties(names, values, units, kinds, sources) == S_OK)
    for (int i = 1; i <= names.Size(); ++i)
      Log(std::string("Mapping: Bracket property ") + names[i].ConvertToChar() + " = " +
          values[i].ConvertToChar() + (units[i].IsEmpty() ? "" : " ") + units[i].ConvertToChar());

  QENDXProductExcludeServices::GetInstance()->clear();
  QENDXAssemblyDataMapping::DeleteInstance(); // releases the output objects
}
