// The performance-timer slots on the platform timers, and the working-set figures.
#include "QENDXPerfos.h"

#include <unistd.h>

#include "QENProcessMemory.h"
#include "QENTime.h"

QEN_IMPLEMENT_CLASS(QENDXPerfos, QENBaseUnknown)

QENDXPerfos* QENDXPerfos::_Instance = nullptr;
// The owner given by the call that created the instance; DeleteInstance obeys no other.
const void* QENDXPerfos::_OwnerID = nullptr;

QENDXPerfos::QENDXPerfos() : _process(static_cast<long>(::getpid()))
{
  for (unsigned int i = 0; i < kSlots; ++i) {
    _slots[i] = kFreeSlot;
    _states[i] = SlotState::Free;
  }
}

QENDXPerfos::~QENDXPerfos()
{
  for (unsigned int i = 0; i < kSlots; ++i) {
    // Only a running slot holds a platform timer; a reserved one holds a marker value that must
    // not be passed to QENReleaseTimes.
    if (_states[i] == SlotState::Running) QENReleaseTimes(_slots[i]);
    _slots[i] = kFreeSlot;
    _states[i] = SlotState::Free;
  }
}

// Later callers share the instance and their owner value is ignored, so they cannot delete it
// unless they pass the creator's value.
QENDXPerfos* QENDXPerfos::GetInstance(const void* owner)
{
  if (!_Instance) {
    _Instance = new QENDXPerfos();
    _OwnerID = owner;
  }
  return _Instance;
}

void QENDXPerfos::DeleteInstance(const void* owner)
{
  if (!_Instance || owner != _OwnerID) return;
  QENDXPerfos* instance = _Instance;
  _Instance = nullptr;
  _OwnerID = nullptr;
  instance->Release();
}

// Takes the lowest free slot. A slot goes from Free to Reserved here, to Running in RestartTimer
// and back to Free in ReleaseTimer; when none is free, slot is left unchanged.
HRESULT QENDXPerfos::ReserveTimer(std::uint32_t& slot)
{
  for (unsigned int i = 0; i < kSlots; ++i) {
    if (_states[i] != SlotState::Free) continue;
    _states[i] = SlotState::Reserved;
    _slots[i] = kReservedSlot;
    slot = i;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT QENDXPerfos::RestartTimer(std::uint32_t slot)
{
  if (!InUse(slot)) return E_FAIL;
  // A reserved slot gets a new timer; a running one restarts its own.
  _slots[slot] = QENResetTimes(_states[slot] == SlotState::Running ? _slots[slot] : QEN_NEW_TIMER);
  _states[slot] = SlotState::Running;
  return S_OK;
}

// A slot that is reserved but not yet started has no times and fails. The platform counts in
// milliseconds, so 1500 becomes 1.5 seconds.
HRESULT QENDXPerfos::GetTimes(std::uint32_t slot, float& cpu, float& elapsed) const
{
  if (!InUse(slot) || _states[slot] != SlotState::Running) return E_FAIL;
  int cpuMs = 0, elapsedMs = 0;
  if (QENGetTimes(_slots[slot], &cpuMs, &elapsedMs) < 0) return E_FAIL;
  cpu = static_cast<float>(cpuMs) / 1000.0f;
  elapsed = static_cast<float>(elapsedMs) / 1000.0f;
  return S_OK;
}

HRESULT QENDXPerfos::ReleaseTimer(std::uint32_t slot)
{
  if (!InUse(slot)) return E_FAIL;
  if (_states[slot] == SlotState::Running) QENReleaseTimes(_slots[slot]);
  _slots[slot] = kFreeSlot;
  _states[slot] = SlotState::Free;
  return S_OK;
}

HRESULT QENDXPerfos::GetMemoryUsage(std::uint32_t& current, std::uint32_t& peak) const
{
  std::uint64_t resident = 0, highWater = 0;
  // Both figures are read before either output is written, so a failure leaves the caller's values
  // alone.
  if (QENGetProcessResidentSize(&resident) != S_OK ||
      QENGetProcessPeakResidentSize(&highWater) != S_OK)
    return E_FAIL;
  const auto kib = [](std::uint64_t bytes) {
    // Bytes to KiB: 8388608 >> 10 is 8192. A figure too large for 32 bits is capped at the
    // maximum, as a plain cast would wrap to a small number.
    const std::uint64_t k = bytes >> 10;
    return k > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(k);
  };
  current = kib(resident);
  peak = kib(highWater);
  return S_OK;
}
