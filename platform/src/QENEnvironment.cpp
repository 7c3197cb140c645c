// Process environment access on POSIX (getenv/setenv/unsetenv) behind one reader-writer lock.
#include "QENEnvironment.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <shared_mutex>

#include <pthread.h>
#include <string>

namespace
{

// The environment lock: a reader-writer lock that prefers writers, so that a stream of readers
// (catalog lookups on many threads) cannot hold off a thread that sets variables. Never destroyed:
// unload callbacks and other static destructors may still read the environment.
class EnvLock
{
public:
  EnvLock()
  {
    pthread_rwlockattr_t attr;
    pthread_rwlockattr_init(&attr);
#if defined(__GLIBC__)
    // The default kind in glibc favours readers. With this kind, a thread that holds the read lock
    // must not take it again: if a writer is waiting in between, both block.
    pthread_rwlockattr_setkind_np(&attr, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
#endif
    pthread_rwlock_init(&_lock, &attr);
    pthread_rwlockattr_destroy(&attr);
  }
  EnvLock(const EnvLock&) = delete;
  EnvLock& operator=(const EnvLock&) = delete;
  // These four names are the ones std::unique_lock and std::shared_lock call, which lets the
  // standard guards work on this class.
  void lock() { pthread_rwlock_wrlock(&_lock); }
  void unlock() { pthread_rwlock_unlock(&_lock); }
  void lock_shared() { pthread_rwlock_rdlock(&_lock); }
  void unlock_shared() { pthread_rwlock_unlock(&_lock); }

private:
  pthread_rwlock_t _lock;
};

EnvLock& EnvironmentLock()
{
  static auto* lock = new EnvLock;
  return *lock;
}

// A name containing '=' could not be told apart from its value in the environment's "name=value"
// strings.
bool UsableName(const char* name) { return name && *name && !std::strchr(name, '='); }

// Takes no lock itself; the caller must hold it, shared or exclusive.
const char* GetUnlocked(const char* name) { return UsableName(name) ? std::getenv(name) : nullptr; }

int SetUnlocked(const char* name, const char* value)
{
  if (!UsableName(name)) return -1;
  // A null value removes the variable, and removing one that is not set also gives 0. An empty
  // string is different: it sets the variable to an empty value.
  if (!value) return ::unsetenv(name) == 0 ? 0 : -1;
  return ::setenv(name, value, 1) == 0 ? 0 : -1;
}

} // namespace

const char* QENGetEnv(const char* name)
{
  std::shared_lock lock(EnvironmentLock());
  // The pointer leads into the environment itself and the lock ends with this call, so a later
  // change of the variable can invalidate it. QENReadEnv and QENGetEnvValue copy while still
  // locked.
  return GetUnlocked(name);
}

bool QENReadEnv(const char* name, std::string& value)
{
  std::shared_lock lock(EnvironmentLock());
  const char* v = GetUnlocked(name);
  // When the variable is missing, value keeps what the caller had in it.
  if (!v) return false;
  value.assign(v);
  return true;
}

HRESULT QENGetEnvValue(const char* name, char** value)
{
  if (!value) return E_FAIL;
  *value = nullptr;
  std::shared_lock lock(EnvironmentLock());
  const char* v = GetUnlocked(name);
  if (!v) return E_FAIL;
  *value = ::strdup(v);
  // The copy comes from strdup, so the caller owns it and releases it with free.
  return *value ? S_OK : E_OUTOFMEMORY;
}

int QENPutEnv(const char* assignment)
{
  if (!assignment) return -1;
  const char* eq = std::strchr(assignment, '=');
  if (!eq || eq == assignment) return -1;
  const std::string name(assignment, static_cast<std::size_t>(eq - assignment));
  // Splits at the first '=': "A=1=2" sets A to "1=2", while "A=" passes null and so removes A.
  // QENSetEnv takes the lock, so it must not be held here.
  return QENSetEnv(name.c_str(), eq[1] == '\0' ? nullptr : eq + 1);
}

int QENSetEnv(const char* name, const char* value)
{
  std::unique_lock lock(EnvironmentLock());
  return SetUnlocked(name, value);
}

// Holds the write lock for the scope's whole life, so several reads and changes appear to the
// other functions here as one step. Inside the scope, use its own Read and Set, which do not lock;
// the free functions would request the lock this thread already holds.
QENEnvironmentWriteScope::QENEnvironmentWriteScope() { EnvironmentLock().lock(); }

QENEnvironmentWriteScope::~QENEnvironmentWriteScope() { EnvironmentLock().unlock(); }

bool QENEnvironmentWriteScope::Read(const char* name, std::string& value) const
{
  const char* v = GetUnlocked(name);
  if (!v) return false;
  value.assign(v);
  return true;
}

int QENEnvironmentWriteScope::Set(const char* name, const char* value) const
{
  return SetUnlocked(name, value);
}
