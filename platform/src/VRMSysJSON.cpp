// JSON reading on nlohmann/json: a first pass through its SAX interface checks the nesting depth
// without building anything, then the tree is built.
#include "VRMSysJSON.h"

#include <nlohmann/json.hpp>

#include <string>

namespace
{

// Accepts every event and fails once arrays and objects nest deeper than the limit.
class DepthCheck : public nlohmann::json_sax<nlohmann::json>
{
public:
  explicit DepthCheck(int limit) : _limit(limit) {}
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return ++_depth <= _limit; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return --_depth, true; }
  bool start_array(std::size_t) override { return ++_depth <= _limit; }
  bool end_array() override { return --_depth, true; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
  {
    return false;
  }

private:
  int _limit;
  int _depth = 0;
};

} // namespace

struct VRMSysJSON::Impl
{
  nlohmann::json document;
  bool parsed = false;
};

VRMSysJSON::VRMSysJSON() : _impl(std::make_unique<Impl>()) {}
VRMSysJSON::~VRMSysJSON() = default;

HRESULT VRMSysJSON::Parse(const char* text, std::size_t size)
{
  _impl->document = nullptr;
  _impl->parsed = false;
  if (!text && size) return E_INVALIDARG;
  const char* begin = text ? text : "";
  const char* end = begin + size;
  DepthCheck check(kMaxDepth);
  // Neither pass throws: the SAX pass reports errors to the handler, the second is told not to.
  if (!nlohmann::json::sax_parse(begin, end, &check, nlohmann::json::input_format_t::json, true))
    return E_FAIL;
  nlohmann::json doc = nlohmann::json::parse(begin, end, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return E_FAIL;
  _impl->document = std::move(doc);
  _impl->parsed = true;
  return S_OK;
}

HRESULT VRMSysJSON::GetString(std::initializer_list<const char*> path, QENString& value) const
{
  if (!_impl->parsed) return E_FAIL;
  const nlohmann::json* at = &_impl->document;
  for (const char* name : path) {
    if (!name || !at->is_object()) return E_FAIL;
    const auto it = at->find(name);
    if (it == at->end()) return E_FAIL;
    at = &*it;
  }
  if (!at->is_string()) {
    value = QENString();
    return S_FALSE;
  }
  value = QENString(at->get_ref<const std::string&>());
  return S_OK;
}
