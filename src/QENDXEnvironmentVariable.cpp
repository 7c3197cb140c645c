// The process-wide environment cache behind QENDXEnvironmentVariable.
//
// The cache is an immutable hash trie (16 children per level, by 4 bits of the name's hash; a leaf
// holds the names of one full hash). A write builds a new root by copying the nodes on one path
// (a few dozen pointers whatever the size of the cache) and publishes it; old versions stay alive
// as long as a thread's memo or a running lookup holds them (shared ownership). Writers hold the
// platform's environment lock alone, so that a cache update and the environment change it mirrors
// are one step for every other reader and writer of the environment.
#include "QENDXEnvironmentVariable.h"

#include <array>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "QENEnvironment.h"

namespace
{

// The UTF-8 bytes of s, without the terminating zero that ToUTF8 adds.
std::string Utf8Bytes(const QENDXUnicodeString& s)
{
  const auto bytes = s.ToUTF8();
  return std::string(reinterpret_cast<const char*>(bytes.data()),
                     bytes.empty() ? 0 : bytes.size() - 1);
}

// A name that getenv/setenv would read as another variable ("A=B" sets A) or cut short.
bool IsUsableName(const std::string& name)
{
  return !name.empty() && name.find('=') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Decimal number at the start of text: optional "-" (signed types), digits, anything after
// ignored; no digit, a leading blank or "+", or a value out of range give 0.
template <class T>
T ReadNumber(const std::string& text)
{
  T value{};
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)ptr;
  return ec == std::errc() ? value : T{};
}

// One cached variable, immutable once published: its name, and its non-empty value (bytes and the
// same decoded once, so that lookups hand out a plain copy), or no value.
struct Entry
{
  QENDXUnicodeString name;
  std::size_t hash = 0;
  bool hasValue = false;
  std::string bytes;
  QENDXUnicodeString text;
};
using EntryPtr = std::shared_ptr<const Entry>;

struct Node;
using NodePtr = std::shared_ptr<const Node>;

// A leaf (entries not empty: names sharing one full hash) or a branch (children by 4 hash bits).
struct Node
{
  std::vector<EntryPtr> entries;
  std::array<NodePtr, 16> children{};
  bool IsLeaf() const noexcept { return !entries.empty(); }
};

constexpr unsigned kBitsPerLevel = 4;

unsigned Slot(std::size_t hash, unsigned depth) noexcept
{
  return static_cast<unsigned>(hash >> (depth * kBitsPerLevel)) & 15u;
}

std::size_t HashOf(std::string_view name) noexcept { return std::hash<std::string_view>()(name); }

std::string_view View(const QENDXUnicodeString& s) noexcept
{
  return static_cast<std::string_view>(s);
}

// node with entry added, or replacing the entry of the same name. Hashes that differ differ in
// some 4-bit slot, so the depth stays below the hash's width.
NodePtr Insert(const NodePtr& node, unsigned depth, const EntryPtr& entry)
{
  if (!node) {
    auto leaf = std::make_shared<Node>();
    leaf->entries.push_back(entry);
    return leaf;
  }
  if (node->IsLeaf()) {
    if (node->entries.front()->hash == entry->hash) {
      auto leaf = std::make_shared<Node>(*node);
      for (EntryPtr& e : leaf->entries)
        if (View(e->name) == View(entry->name)) {
          e = entry;
          return leaf;
        }
      leaf->entries.push_back(entry);
      return leaf;
    }
    auto branch = std::make_shared<Node>();
    branch->children[Slot(node->entries.front()->hash, depth)] = node;
    NodePtr& child = branch->children[Slot(entry->hash, depth)];
    child = Insert(child, depth + 1, entry);
    return branch;
  }
  auto branch = std::make_shared<Node>(*node);
  NodePtr& child = branch->children[Slot(entry->hash, depth)];
  child = Insert(child, depth + 1, entry);
  return branch;
}

// node without the entry of name (node itself when it holds none; null when nothing is left).
NodePtr Erase(const NodePtr& node, unsigned depth, std::string_view name, std::size_t hash)
{
  if (!node) return node;
  if (node->IsLeaf()) {
    if (node->entries.front()->hash != hash) return node;
    auto leaf = std::make_shared<Node>();
    for (const EntryPtr& e : node->entries)
      if (View(e->name) != name) leaf->entries.push_back(e);
    if (leaf->entries.size() == node->entries.size()) return node;
    return leaf->entries.empty() ? NodePtr() : NodePtr(std::move(leaf));
  }
  const NodePtr& child = node->children[Slot(hash, depth)];
  NodePtr replaced = Erase(child, depth + 1, name, hash);
  if (replaced == child) return node;
  auto branch = std::make_shared<Node>(*node);
  branch->children[Slot(hash, depth)] = std::move(replaced);
  for (const NodePtr& c : branch->children)
    if (c) return branch;
  return NodePtr();
}

const Entry* Find(const Node* node, std::string_view name, std::size_t hash) noexcept
{
  for (unsigned depth = 0; node; ++depth) {
    if (node->IsLeaf()) {
      for (const EntryPtr& e : node->entries)
        if (View(e->name) == name) return e.get();
      return nullptr;
    }
    node = node->children[Slot(hash, depth)].get();
  }
  return nullptr;
}

template <class Visit>
void ForEach(const Node* node, Visit& visit)
{
  if (!node) return;
  for (const EntryPtr& e : node->entries) visit(*e);
  for (const NodePtr& c : node->children) ForEach(c.get(), visit);
}

// The published cache. root changes only under the environment lock (held alone) and under
// rootMutex; generation is bumped after each change, so that a thread whose memo holds an older
// generation loads the root again.
struct CacheState
{
  std::mutex rootMutex;
  NodePtr root;
  std::atomic<std::uint64_t> generation{1};

  NodePtr Root()
  {
    std::lock_guard<std::mutex> lock(rootMutex);
    return root;
  }
  // Caller holds the environment lock alone.
  void Publish(NodePtr next)
  {
    {
      std::lock_guard<std::mutex> lock(rootMutex);
      root.swap(next);
    }
    generation.fetch_add(1, std::memory_order_release);
    // next (the old root) is released here, outside rootMutex.
  }
};

// Never destroyed: unload callbacks and other static destructors may still read variables.
CacheState& State()
{
  static auto* state = new CacheState;
  return *state;
}

// What one thread read last: the snapshot of a generation, and the entry of the last name looked
// up in it, so that reading one variable again and again costs one atomic load and a byte
// comparison of the name. Written only by its own thread.
struct ThreadMemo
{
  std::uint64_t generation = 0;
  NodePtr root;
  std::string lastName;
  const Entry* lastEntry = nullptr;
};

// The memo lives on the heap behind a trivially destructible pointer, so that a lookup made after
// the thread's own thread_local objects are gone (an unload callback at exit) finds no memo and
// takes the slow path instead of using a destroyed object.
thread_local ThreadMemo* tMemo = nullptr;
thread_local bool tMemoGone = false;
struct MemoOwner
{
  MemoOwner() = default;
  MemoOwner(const MemoOwner&) = delete;
  MemoOwner& operator=(const MemoOwner&) = delete;
  ~MemoOwner()
  {
    delete tMemo;
    tMemo = nullptr;
    tMemoGone = true;
  }
};
thread_local MemoOwner tMemoOwner;

ThreadMemo* Memo()
{
  if (tMemo || tMemoGone) return tMemo;
  static_cast<void>(&tMemoOwner); // registers the owner's destructor for this thread
  tMemo = new ThreadMemo;
  return tMemo;
}

// A new entry for name holding value (no value when empty).
EntryPtr MakeEntry(const QENDXUnicodeString& name, std::size_t hash, std::string value)
{
  auto entry = std::make_shared<Entry>();
  entry->name = name;
  entry->hash = hash;
  if (!value.empty()) {
    entry->hasValue = true;
    entry->bytes = std::move(value);
    entry->text = QENDXUnicodeString::FromUTF8(entry->bytes.data(), entry->bytes.size());
  }
  return entry;
}

// name's entry in root, or null.
EntryPtr FindShared(const NodePtr& root, const QENDXUnicodeString& name, std::size_t hash)
{
  const Node* node = root.get();
  for (unsigned depth = 0; node && !node->IsLeaf(); ++depth)
    node = node->children[Slot(hash, depth)].get();
  if (node)
    for (const EntryPtr& e : node->entries)
      if (View(e->name) == View(name)) return e; // shared: outlives a later publish
  return EntryPtr();
}

// name's entry in the published cache, filled from the environment when missing. The caller holds
// the write scope.
EntryPtr LockedEntry(const QENEnvironmentWriteScope& env, const QENDXUnicodeString& name,
                     std::size_t hash)
{
  CacheState& state = State();
  NodePtr root = state.Root();
  if (EntryPtr found = FindShared(root, name, hash)) return found;
  const std::string bytes = Utf8Bytes(name);
  std::string value;
  if (!IsUsableName(bytes) || !env.Read(bytes.c_str(), value)) value.clear();
  EntryPtr entry = MakeEntry(name, hash, std::move(value));
  state.Publish(Insert(root, 0, entry));
  return entry;
}

// Runs read(entry) on name's entry: from the thread's memo when no write happened since it was
// filled, else from the published snapshot, else (first lookup) filled under the write scope.
template <class Read>
auto WithEntry(const QENDXUnicodeString& name, Read read)
{
  CacheState& state = State();
  const std::string_view key = View(name);
  const std::uint64_t generation = state.generation.load(std::memory_order_acquire);
  if (ThreadMemo* memo = Memo()) {
    if (memo->generation != generation) {
      memo->root = state.Root();
      memo->generation = generation;
      memo->lastEntry = nullptr;
    }
    if (memo->lastEntry && std::string_view(memo->lastName) == key) return read(*memo->lastEntry);
    if (const Entry* e = Find(memo->root.get(), key, HashOf(key))) {
      memo->lastName.assign(key);
      memo->lastEntry = e;
      return read(*e);
    }
  } else if (const NodePtr root = state.Root()) {
    if (const Entry* e = Find(root.get(), key, HashOf(key))) return read(*e);
  }
  EntryPtr entry;
  {
    const QENEnvironmentWriteScope env;
    entry = LockedEntry(env, name, HashOf(key));
  }
  return read(*entry);
}

// A reader for WithEntry: when the entry holds a value, stores convert(entry) in out and gives
// true; otherwise leaves out alone and gives false.
template <class T, class Convert>
auto StoreInto(T& out, Convert convert)
{
  return [&out, convert](const Entry& entry) {
    if (!entry.hasValue) return false;
    out = convert(entry);
    return true;
  };
}

template <class T>
auto StoreNumberInto(T& out)
{
  return StoreInto(out, [](const Entry& entry) { return ReadNumber<T>(entry.bytes); });
}

} // namespace

QENDXEnvironmentVariable::~QENDXEnvironmentVariable() = default;

// ------------------------------------------------------------------------------------------------
// Reading

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, QENDXUnicodeString& out)
{
  return WithEntry(name, StoreInto(
                             out, [](const Entry& entry) -> const auto& { return entry.text; }));
}

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, QENUnicodeString& out)
{
  return WithEntry(name, StoreInto(
                             out, [](const Entry& entry) -> const auto& {
                               return entry.text.AsQENUnicodeString();
                             }));
}

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, bool& out)
{
  return WithEntry(name, StoreInto(out, [](const Entry& entry) { return entry.text.AsBoolean(); }));
}

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, short& out)
{
  return WithEntry(name, StoreNumberInto(out));
}

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, int& out)
{
  return WithEntry(name, StoreNumberInto(out));
}

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, unsigned long long& out)
{
  return WithEntry(name, StoreNumberInto(out));
}

bool QENDXEnvironmentVariable::GetValue(const QENDXUnicodeString& name, double& out)
{
  // Fixed and scientific notation, "inf" and "nan"; no leading blank or "+".
  return WithEntry(name, StoreNumberInto(out));
}

bool QENDXEnvironmentVariable::HasBeenSet(const QENDXUnicodeString& name)
{
  return WithEntry(name, [](const Entry& entry) { return entry.hasValue; });
}

// ------------------------------------------------------------------------------------------------
// Writing

bool QENDXEnvironmentVariable::SetValue(const QENDXUnicodeString& name,
                                        const QENDXUnicodeString& value)
{
  const std::string nameBytes = Utf8Bytes(name);
  if (!IsUsableName(nameBytes)) return false;
  const std::string valueBytes = Utf8Bytes(value);
  if (valueBytes.find('\0') != std::string::npos) return false; // would be stored cut

  const std::size_t hash = HashOf(View(name));
  const QENEnvironmentWriteScope env;
  CacheState& state = State();
  NodePtr root = state.Root();
  const EntryPtr current = FindShared(root, name, hash);
  if (current && current->hasValue && valueBytes == current->bytes) return true;
  if (env.Set(nameBytes.c_str(), valueBytes.empty() ? nullptr : valueBytes.c_str()) == -1)
    return false;
  // The entry holds what the environment now holds: the bytes just set (one scan of the
  // environment per write, the C library's own).
  state.Publish(Insert(root, 0, MakeEntry(name, hash, valueBytes)));
  return true;
}

bool QENDXEnvironmentVariable::SetValue(const QENDXUnicodeString& name,
                                        const QENUnicodeString& value)
{
  return SetValue(name, QENDXUnicodeString(value));
}

bool QENDXEnvironmentVariable::SetValue(const QENDXUnicodeString& name, const char* value)
{
  return SetValue(name, QENDXUnicodeString(value ? value : ""));
}

bool QENDXEnvironmentVariable::SetValue(const QENDXUnicodeString& name, int value)
{
  return SetValue(name, QENDXUnicodeString(std::to_string(value).c_str()));
}

bool QENDXEnvironmentVariable::SetValue(const QENDXUnicodeString& name, bool value)
{
  return SetValue(name, QENDXUnicodeString(value ? "1" : "0"));
}

bool QENDXEnvironmentVariable::UnsetValue(const QENDXUnicodeString& name)
{
  return SetValue(name, QENDXUnicodeString());
}

// ------------------------------------------------------------------------------------------------
// Forgetting and listing

void QENDXEnvironmentVariable::ForgetAbout(const QENDXUnicodeString& name)
{
  const QENEnvironmentWriteScope env;
  CacheState& state = State();
  const NodePtr root = state.Root();
  NodePtr next = Erase(root, 0, View(name), HashOf(View(name)));
  if (next != root) state.Publish(std::move(next));
}

void QENDXEnvironmentVariable::ForgetAll()
{
  const QENEnvironmentWriteScope env;
  State().Publish(NodePtr());
}

std::set<QENDXEnvVarView<QENDXUnicodeString>>
QENDXEnvironmentVariable::GetCachedEnvironmentVariables()
{
  std::set<QENDXEnvVarView<QENDXUnicodeString>> views;
  const NodePtr root = State().Root();
  auto visit = [&views](const Entry& entry) {
    QENDXEnvVarView<QENDXUnicodeString> view;
    view.Name = entry.name;
    view.HasValue = entry.hasValue;
    if (entry.hasValue) view.Value = entry.text;
    views.insert(std::move(view));
  };
  ForEach(root.get(), visit);
  return views;
}
