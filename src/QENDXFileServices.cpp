// File-name checks, output-name registry, path splitting and tokens, temporary names and the two
// string encodings of QENDXFileServices.
#include "QENDXFileServices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "QENDXEnvironmentVariable.h"
#include "QENDXUnicodeString.h"
#include "QENFile.h"
#include "QENUuid.h"
#include "internal/QENPathJoin.h"

QENListValQENUnicodeString QENDXFileServices::_ResolvedValidFileNames;
QENRawCollint QENDXFileServices::_ResolvedValidFileNameCounters;

namespace
{

constexpr char kSeparator = '/';

// Bytes of the UTF-8 sequence that starts with lead (a platform string's storage is valid UTF-8).
std::size_t SequenceLength(unsigned char lead) noexcept
{
  return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Code points of a string, decoded from its valid UTF-8 storage.
std::u32string ToCodePoints(const QENUnicodeString& s)
{
  std::u32string cps;
  const std::string_view d = s.View();
  cps.reserve(s.GetLengthInChar());
  for (std::size_t i = 0; i < d.size();) {
    const auto lead = static_cast<unsigned char>(d[i]);
    const std::size_t len = std::min(SequenceLength(lead), d.size() - i);
    char32_t cp = len == 1 ? lead : lead & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(d[i + k]) & 0x3F);
    cps.push_back(cp);
    i += len;
  }
  return cps;
}

QENUnicodeString FromCodePoints(const std::u32string& cps)
{
  QENUnicodeString out;
  for (const char32_t cp : cps) out.Append(QENUnicodeChar(cp));
  return out;
}

// floor(sqrt(n)) without floating-point rounding.
std::size_t ISqrt(std::size_t n)
{
  std::size_t r = 0;
  std::size_t bit = std::size_t{1} << (sizeof(std::size_t) * 8 - 2);
  while (bit > n) bit >>= 2;
  while (bit != 0) {
    if (n >= r + bit) {
      n -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return r;
}

// The two sides of the grid that DYNAMIC_REARRANGE uses for n characters: the long side
// ceil(sqrt(n)), and the short side floor(sqrt(n)), one longer when the grid would be too small.
// Encoding writes into short x long (rows x columns), decoding into long x short.
struct GridSides
{
  std::size_t longSide;
  std::size_t shortSide;
};

GridSides RearrangeGrid(std::size_t n)
{
  const std::size_t root = ISqrt(n);
  const std::size_t longSide = root * root == n ? root : root + 1;
  const std::size_t shortSide = root * longSide < n ? root + 1 : root;
  return {longSide, shortSide};
}

// Writes cps row by row into a rows x cols grid of blanks and reads it column by column.
QENUnicodeString Transpose(const std::u32string& cps, std::size_t rows, std::size_t cols)
{
  std::u32string grid(rows * cols, U' ');
  std::copy(cps.begin(),
            cps.begin() + static_cast<std::ptrdiff_t>(std::min(cps.size(), grid.size())),
            grid.begin());
  std::u32string read;
  read.reserve(grid.size());
  for (std::size_t c = 0; c < cols; ++c)
    for (std::size_t r = 0; r < rows; ++r) read.push_back(grid[r * cols + c]);
  return FromCodePoints(read);
}

bool IsAbsolutePath(const QENUnicodeString& p)
{
  return !p.IsEmpty() && p.View().front() == kSeparator;
}

// The platform splitter with a result code: E_INVALIDARG for an empty path.
HRESULT Split(const QENUnicodeString& path, QENUnicodeString& dir, QENUnicodeString& name)
{
  if (path.IsEmpty()) return E_INVALIDARG;
  QENSplitPath(path, dir, name);
  return S_OK;
}

bool EqualsIgnoringASCIICase(std::string_view a, std::string_view b)
{
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Character sets

bool QENDXFileServices::IsSpecialCharacter(char32_t c)
{
  switch (c) {
  case U'"':
  case U'*':
  case U'/':
  case U':':
  case U'<':
  case U'>':
  case U'?':
  case U'\\':
  case U'|': return true;
  default: return false;
  }
}

bool QENDXFileServices::IsUnicodeCharacter(char32_t c) { return c >= 128; }

// ------------------------------------------------------------------------------------------------
// Name checks

int QENDXFileServices::CheckFileName(const QENUnicodeString* path, char** out, int mode)
{
  if (!path || path->IsEmpty()) return -1;
  // A NUL anywhere would cut the name short for every system call: such a name is invalid.
  if (path->View().find('\0') != std::string_view::npos) return QENDX_E_INVALIDFILENAME;
  QENUnicodeString real;
  if (FAILED(QENGetRealPath(*path, real)) || real.IsEmpty()) return -1;

  const std::u32string cps = ToCodePoints(real);
  // The name part starts after the last separator; it holds no separator itself.
  const std::size_t lastSeparator = cps.rfind(static_cast<char32_t>(kSeparator));
  const auto name =
      cps.begin() +
      static_cast<std::ptrdiff_t>(lastSeparator == std::u32string::npos ? 0 : lastSeparator + 1);
  const bool invalid = std::any_of(name, cps.end(), [](char32_t c) { return c < 32 || c > 255; }) ||
                       std::any_of(mode == 1 ? cps.begin() : name, cps.end(),
                                   [](char32_t c) { return IsSpecialCharacter(c); });
  if (invalid) return QENDX_E_INVALIDFILENAME;

  if (out) {
    const std::size_t n = real.GetLengthInByte();
    char* buffer = static_cast<char*>(std::calloc(n + 1, 1));
    if (!buffer) return -1;
    std::memcpy(buffer, real.ConvertToChar(), n);
    *out = buffer;
  }
  return 0;
}

int QENDXFileServices::IsAValidFileName(const QENUnicodeString& name)
{
  char* copy = nullptr;
  const int rc = CheckFileName(&name, &copy, 0);
  std::free(copy);
  return rc == 0 ? 1 : 0;
}

HRESULT QENDXFileServices::IsAReadableFile(const QENUnicodeString& path)
{
  if (path.IsEmpty()) return E_FAIL;
  return _QENFileAccess(path.ConvertToChar(), QEN_R_OK) == 0 ? S_OK : E_FAIL;
}

HRESULT QENDXFileServices::IsAWritableFile(const QENUnicodeString& path)
{
  if (path.IsEmpty()) return E_FAIL;
  if (_QENFileAccess(path.ConvertToChar(), QEN_W_OK) == 0) return S_OK;
  if (_QENFileAccess(path.ConvertToChar(), QEN_F_OK) == 0) return E_FAIL;
  QENUnicodeString dir, name;
  QENSplitPath(path, dir, name);
  // A bare name lives in the current directory.
  if (dir.IsEmpty()) dir = ".";
  return IsAValidDirectory(dir) == 0 ? S_OK : E_FAIL;
}

int QENDXFileServices::IsAValidDirectory(QENUnicodeString& path)
{
  if (path.IsEmpty()) return 4;
  QENUnicodeString real;
  if (SUCCEEDED(QENGetRealPath(path, real)) && !real.IsEmpty()) path = real;
  std::error_code ec;
  const std::filesystem::file_status st =
      std::filesystem::status(std::filesystem::path(path.Bytes()), ec);
  if (ec || !std::filesystem::exists(st)) return 3;
  if (!std::filesystem::is_directory(st)) return 1;
  return _QENFileAccess(path.ConvertToChar(), QEN_W_OK) == 0 ? 0 : 2;
}

// ------------------------------------------------------------------------------------------------
// Output names

HRESULT QENDXFileServices::GetValidSaveFilePath(const QENUnicodeString& name, bool asciiOnly,
                                                QENUnicodeString& out)
{
  // Works on the UTF-8 bytes: the forbidden characters are ASCII, which never occur inside the
  // encoding of another character; with asciiOnly each multi-byte sequence becomes one "_".
  std::string bytes;
  bytes.reserve(name.GetLengthInByte());
  for (const char b : name.View()) {
    const auto c = static_cast<unsigned char>(b);
    if (c < 0x80)
      bytes.push_back(IsSpecialCharacter(c) ? '_' : b);
    else if (!asciiOnly)
      bytes.push_back(b);
    else if ((c & 0xC0) != 0x80)
      bytes.push_back('_'); // lead byte of a non-ASCII character
  }
  out = QENUnicodeString(std::string_view(bytes));
  return S_OK;
}

namespace
{

std::uint32_t KeyHash(std::string_view key)
{
  const std::uint64_t h = std::hash<std::string_view>()(key);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// The registry key of a name: upper case, ".", the extension as given.
QENUnicodeString RegistryKey(const QENUnicodeString& name, const QENUnicodeString& extension)
{
  QENUnicodeString key(name);
  key.ToUpper();
  key.Append(".");
  key.Append(extension);
  return key;
}

// Beside the registry's lists, for constant-time lookups: an open-addressing table of the keys'
// positions. Each slot is 0 (empty) or a 32-bit hash of the key (high half) and the key's 1-based
// position in the lists (low half); the table is a power of two in size and at most half full.
std::vector<std::uint64_t> g_resolvedNameIndex;
std::uint32_t g_resolvedNameIndexCount = 0;

} // namespace

// Position (1-based) of key in the registry, 0 when absent.
static int LocateResolvedName(const std::vector<std::uint64_t>& index,
                              const QENListValQENUnicodeString& keys, std::string_view key,
                              std::uint32_t hash)
{
  if (index.empty()) return 0;
  const std::size_t mask = index.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = index[i];
    if (slot == 0) return 0;
    const int position = static_cast<int>(slot & 0xFFFFFFFFu);
    if (static_cast<std::uint32_t>(slot >> 32) == hash && keys[position].View() == key)
      return position;
  }
}

static void IndexResolvedName(std::vector<std::uint64_t>& index, std::uint32_t& count,
                              std::uint32_t hash, int position)
{
  const auto place = [](std::vector<std::uint64_t>& table, std::uint64_t slot) {
    const std::size_t mask = table.size() - 1;
    std::size_t i = static_cast<std::uint32_t>(slot >> 32) & mask;
    while (table[i] != 0) i = (i + 1) & mask;
    table[i] = slot;
  };
  if ((static_cast<std::size_t>(count) + 1) * 2 > index.size()) {
    std::vector<std::uint64_t> grown(index.empty() ? 64 : index.size() * 2, 0);
    for (const std::uint64_t slot : index)
      if (slot != 0) place(grown, slot);
    index.swap(grown);
  }
  place(index, (static_cast<std::uint64_t>(hash) << 32) | static_cast<std::uint32_t>(position));
  ++count;
}

HRESULT QENDXFileServices::GetResolvedValidSaveFileName(const QENUnicodeString& name,
                                                        const QENUnicodeString& extension,
                                                        bool asciiOnly, QENUnicodeString& out)
{
  QENUnicodeString clean;
  GetValidSaveFilePath(name, asciiOnly, clean);
  const auto append = [](QENUnicodeString&& key, std::uint32_t hash) {
    _ResolvedValidFileNames.Append(std::move(key));
    _ResolvedValidFileNameCounters.Append(1);
    IndexResolvedName(g_resolvedNameIndex, g_resolvedNameIndexCount, hash,
                      _ResolvedValidFileNames.Size());
  };

  QENUnicodeString key = RegistryKey(clean, extension);
  const std::uint32_t hash = KeyHash(key.View());
  const int position =
      LocateResolvedName(g_resolvedNameIndex, _ResolvedValidFileNames, key.View(), hash);
  if (position == 0 || _ResolvedValidFileNames.Size() != _ResolvedValidFileNameCounters.Size()) {
    append(std::move(key), hash);
    out = clean;
    return S_OK;
  }

  int n = _ResolvedValidFileNameCounters[position];
  QENUnicodeString result, resultKey;
  std::uint32_t resultHash = 0;
  // Step past numbered names that were handed out in the meantime ("Part_1" asked for before the
  // second "Part"), so that no name is handed out twice.
  for (;; ++n) {
    QENUnicodeString number;
    number.BuildFromNum(n);
    result = clean;
    result.Append("_");
    result.Append(number);
    resultKey = RegistryKey(result, extension);
    resultHash = KeyHash(resultKey.View());
    if (LocateResolvedName(g_resolvedNameIndex, _ResolvedValidFileNames, resultKey.View(),
                           resultHash) == 0)
      break;
  }
  _ResolvedValidFileNameCounters[position] = n + 1;
  append(std::move(resultKey), resultHash);
  out = result;
  return S_OK;
}

void QENDXFileServices::ReleaseResolvedValidFileNamesData()
{
  _ResolvedValidFileNames.RemoveAll();
  _ResolvedValidFileNameCounters.RemoveAll();
  std::vector<std::uint64_t>().swap(g_resolvedNameIndex);
  g_resolvedNameIndexCount = 0;
}

QENUnicodeString QENDXFileServices::TransformToValidFileName(const QENUnicodeString& name)
{
  std::string s(name.View());
  for (char& c : s) {
    switch (c) {
    case '\\': c = '('; break;
    case '/': c = ')'; break;
    case ':': c = ';'; break;
    case '*': c = '+'; break;
    case '?': c = '!'; break;
    case '"': c = '\''; break;
    case '<': c = '['; break;
    case '>': c = ']'; break;
    case '|': c = '_'; break;
    default: break;
    }
  }
  return QENUnicodeString(std::string_view(s));
}

// ------------------------------------------------------------------------------------------------
// Path parts

HRESULT QENDXFileServices::GetFileName(const QENUnicodeString& path, QENUnicodeString& out)
{
  QENUnicodeString dir, name;
  const HRESULT hr = Split(path, dir, name);
  if (FAILED(hr)) return hr;
  if (name.IsEmpty()) return E_FAIL;
  out = name;
  return S_OK;
}

HRESULT QENDXFileServices::GetFileExtension(const QENUnicodeString& name, QENUnicodeString& out)
{
  const std::size_t dot = name.View().rfind('.');
  if (dot == std::string_view::npos || dot == 0) return E_INVALIDARG;
  out = QENUnicodeString(name.View().substr(dot)); // never empty: it holds the dot
  return S_OK;
}

HRESULT QENDXFileServices::SplitPath(const QENUnicodeString& path, QENUnicodeString& dir,
                                     QENUnicodeString& name, QENUnicodeString& extension)
{
  const HRESULT hr = Split(path, dir, name);
  if (FAILED(hr)) return hr;
  extension.Clear();
  if (SUCCEEDED(GetFileExtension(name, extension)))
    name = QENUnicodeString(
        name.View().substr(0, name.GetLengthInByte() - extension.GetLengthInByte()));
  return dir.IsEmpty() && name.IsEmpty() && extension.IsEmpty() ? S_FALSE : S_OK;
}

HRESULT QENDXFileServices::SplitFilePath(const QENUnicodeString& path, QENUnicodeString& dir,
                                         QENUnicodeString& name, QENUnicodeString& extension)
{
  QENUnicodeString directory, file;
  const HRESULT splitResult = Split(path, directory, file);
  if (FAILED(splitResult)) return splitResult;

  const std::string_view f = file.View();
  const std::size_t dot = f.rfind('.');
  if (dot == std::string_view::npos) {
    name = file;
  } else {
    std::string_view base = f.substr(0, dot);
    std::string_view ext = f.substr(dot + 1);
    std::string versioned;
    if (!ext.empty() && ext.front() >= '0' && ext.front() <= '9') {
      const std::size_t dot2 = base.rfind('.');
      if (dot2 != std::string_view::npos && dot2 != 0) {
        const std::string_view kind = base.substr(dot2 + 1);
        if (EqualsIgnoringASCIICase(kind, "asm") || EqualsIgnoringASCIICase(kind, "prt")) {
          versioned.assign(kind).append(".").append(ext);
          ext = versioned;
          base = base.substr(0, dot2);
        }
      }
    }
    name = QENUnicodeString(base);
    extension = QENUnicodeString(ext);
  }

  dir = directory;
  const int check = IsAValidDirectory(dir);
  return check == 0 || check == 2 ? S_OK : splitResult;
}

HRESULT QENDXFileServices::TokenizePath(const QENUnicodeString& path,
                                        QENListValQENUnicodeString& list)
{
  list.RemoveAll();
  std::vector<QENUnicodeString> reversed;
  QENUnicodeString remaining = path;
  while (!remaining.IsEmpty()) {
    QENUnicodeString dir, name;
    const HRESULT hr = Split(remaining, dir, name);
    if (FAILED(hr)) return hr;
    if (!name.IsEmpty() && name.View() != ".") reversed.push_back(name);
    if (dir.GetLengthInByte() >= remaining.GetLengthInByte()) break; // no longer shrinks: a root
    remaining = dir;
  }
  if (!remaining.IsEmpty() &&
      remaining.View().find_first_not_of(kSeparator) == std::string_view::npos)
    reversed.push_back(QENUnicodeString("/"));
  for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) list.Append(std::move(*it));
  return S_OK;
}

namespace
{

// The elements of a tokenised absolute path with ".." resolved lexically (an element and the ".."
// after it go; a ".." at the root stays at the root). "." is already left out by TokenizePath.
void NormaliseTokens(QENListValQENUnicodeString& tokens)
{
  std::vector<QENUnicodeString> kept;
  for (int i = 1; i <= tokens.Size(); ++i) {
    const QENUnicodeString& t = tokens[i];
    if (t.View() == "..") {
      if (!kept.empty() && kept.back().View() != "/") kept.pop_back();
      continue;
    }
    kept.push_back(t);
  }
  tokens.RemoveAll();
  for (QENUnicodeString& t : kept) tokens.Append(std::move(t));
}

} // namespace

HRESULT QENDXFileServices::GetRelativePath(const QENUnicodeString& from, const QENUnicodeString& to,
                                           QENUnicodeString& out)
{
  out.Clear();
  if (!IsAbsolutePath(from)) return QENDX_E_NOTABSOLUTE;
  if (!IsAbsolutePath(to)) {
    out = to;
    return S_FALSE;
  }
  QENListValQENUnicodeString fromTokens, toTokens;
  HRESULT hr = TokenizePath(from, fromTokens);
  if (FAILED(hr)) return hr;
  hr = TokenizePath(to, toTokens);
  if (FAILED(hr)) return hr;
  if (fromTokens.IsEmpty() || toTokens.IsEmpty()) return E_UNEXPECTED;
  NormaliseTokens(fromTokens);
  NormaliseTokens(toTokens);

  // The same path: ".".
  if (fromTokens.Size() == toTokens.Size()) {
    int i = 1;
    while (i <= fromTokens.Size() && fromTokens[i] == toTokens[i]) ++i;
    if (i > fromTokens.Size()) {
      out = QENUnicodeString(".");
      return S_OK;
    }
  }
  // Elements shared with the directory of from (its last element is the file; the root alone is a
  // directory): the file's own name is no directory to stay in.
  const int directoryElements = std::max(1, fromTokens.Size() - 1);
  int n = 0;
  while (n < directoryElements && n < toTokens.Size() && fromTokens[n + 1] == toTokens[n + 1]) ++n;
  if (n == 0) {
    out = to;
    return S_FALSE;
  }
  QENUnicodeString result;
  for (int i = n + 1; i <= directoryElements && i < fromTokens.Size(); ++i)
    result = qen::internal::JoinPath(result, QENUnicodeString(".."));
  for (int i = n + 1; i <= toTokens.Size(); ++i)
    result = qen::internal::JoinPath(result, toTokens[i]);
  out = result.IsEmpty() ? QENUnicodeString(".") : result;
  return S_OK;
}

// ------------------------------------------------------------------------------------------------
// Temporary names, stamps, unique names

HRESULT QENDXFileServices::NewTemporaryFile(const QENUnicodeString& model, QENUnicodeString& out,
                                            const QENUnicodeString& extension)
{
  QENUnicodeString modelDir, name, modelExt;
  const HRESULT split = SplitFilePath(model, modelDir, name, modelExt);
  if (FAILED(split)) return split;

  QENDXUnicodeString fromEnv;
  QENUnicodeString dir;
  if (QENDXEnvironmentVariable::GetValue(QENDXUnicodeString("QENTemp"), fromEnv)) {
    // Taken as it is: whether the directory exists or can be written is the creator's concern.
    dir = fromEnv.AsQENUnicodeString();
  } else if (FAILED(QENGetTempDirectory(dir))) {
    return E_FAIL;
  }
  if (dir.IsEmpty()) return E_FAIL;

  const QENUnicodeString ext =
      extension.IsEmpty() || extension.View() == " " ? modelExt : extension;
  const QENUnicodeString stamp = GetTimeStamp();
  QENUnicodeString counter;
  for (int attempt = 0; attempt < 16; ++attempt) {
    const QENUnicodeString candidate = qen::internal::JoinPath(
        dir, name + QENUnicodeString("_") + stamp + counter + QENUnicodeString(".") + ext);
    if (_QENFileAccess(candidate.ConvertToChar(), QEN_F_OK) != 0) {
      out = candidate;
      return S_OK;
    }
    counter.BuildFromNum(attempt);
  }
  return E_FAIL;
}

QENUnicodeString QENDXFileServices::GetTimeStamp()
{
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string s = std::to_string(local.tm_year + 1900) + "-" +
                        std::to_string(local.tm_mon + 1) + "-" + std::to_string(local.tm_mday) +
                        "-" + std::to_string(local.tm_hour) + "-" + std::to_string(local.tm_min) +
                        "-" + std::to_string(local.tm_sec);
  return QENUnicodeString(std::string_view(s));
}

HRESULT QENDXFileServices::GetUniqueName(QENUnicodeString& out)
{
  // A failing random generator is reported rather than handing out a nil "unique" name.
  QENUuid id;
  const HRESULT hr = QENUuid::Create(id);
  if (FAILED(hr)) return hr;
  out = id.ToString();
  return S_OK;
}

// ------------------------------------------------------------------------------------------------
// String encodings

HRESULT QENDXFileServices::EncodeString(const QENUnicodeString& text, QENUnicodeString& out,
                                        const QENUnicodeString& mode)
{
  if (mode.View() == "UTF-8") {
    // Each byte becomes the character of the same value.
    QENUnicodeString encoded;
    for (const unsigned char b : text.View()) encoded.Append(QENUnicodeChar(char32_t{b}));
    out = std::move(encoded);
    return S_OK;
  }
  if (mode.View() == "DYNAMIC_REARRANGE") {
    const std::u32string cps = ToCodePoints(text);
    const GridSides grid = RearrangeGrid(cps.size());
    out = Transpose(cps, grid.shortSide, grid.longSide);
    return S_OK;
  }
  return E_FAIL;
}

HRESULT QENDXFileServices::DecodeString(const QENUnicodeString& text, QENUnicodeString& out,
                                        const QENUnicodeString& mode)
{
  if (mode.View() == "UTF-8") {
    // Each character up to U+00FF is one byte of the encoded form; a larger one keeps its own
    // UTF-8 bytes.
    const std::string_view d = text.View();
    std::string bytes;
    bytes.reserve(d.size());
    for (std::size_t i = 0; i < d.size();) {
      const auto lead = static_cast<unsigned char>(d[i]);
      const std::size_t len = std::min(SequenceLength(lead), d.size() - i);
      if (len == 2 && lead <= 0xC3) // U+0080..U+00FF
        bytes.push_back(static_cast<char>(((lead & 0x03) << 6) | (d[i + 1] & 0x3F)));
      else
        bytes.append(d.substr(i, len));
      i += len;
    }
    out = QENUnicodeString(std::string_view(bytes));
    return S_OK;
  }
  if (mode.View() == "DYNAMIC_REARRANGE") {
    const std::u32string cps = ToCodePoints(text);
    // The grid grows by a column only for a text that no encoding produced: widened rather than
    // losing text.
    const GridSides grid = RearrangeGrid(cps.size());
    out = Transpose(cps, grid.longSide, grid.shortSide);
    return S_OK;
  }
  return E_FAIL;
}
