// QENDXPerfos: up to 30 CPU-and-elapsed timers lent to translators, and the process's working
// set. A process-wide singleton with an owner: GetInstance(owner) creates it on first use and
// records owner; only DeleteInstance with the same owner deletes it.
//
//   QENDXPerfos* perfos = QENDXPerfos::GetInstance(this);
//   unsigned int slot;
//   perfos->ReserveTimer(slot);
//   perfos->RestartTimer(slot);              // starts (or restarts) the slot's timer
//   float cpu, elapsed;                      // seconds
//   perfos->GetTimes(slot, cpu, elapsed);
//   perfos->ReleaseTimer(slot);
//   QENDXPerfos::DeleteInstance(this);
//
// Slots: free -> ReserveTimer -> reserved -> RestartTimer -> running; ReleaseTimer frees a reserved
// or running slot. Slot numbers 30 and above, and free slots, give E_FAIL. Every slot keeps its
// own state, so no timer identifier can be taken for a free slot.
//
// Working set on this host: the resident set (VmRSS) and its peak (VmHWM) of /proc/self/status,
// in kibibytes.
//
// Threads: one translation thread at a time.
#pragma once

#include <cstdint>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"

class KORVANE_API QENDXPerfos : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENDXPerfos)

public:
  static constexpr unsigned int kSlots = 30;
  static constexpr std::uint32_t kFreeSlot = 1010;
  static constexpr std::uint32_t kReservedSlot = 0xFFFFFFFFu;

  static QENDXPerfos* GetInstance(const void* owner);
  static void DeleteInstance(const void* owner);

  HRESULT ReserveTimer(std::uint32_t& slot);
  HRESULT RestartTimer(std::uint32_t slot);
  HRESULT GetTimes(std::uint32_t slot, float& cpu, float& elapsed) const;
  HRESULT ReleaseTimer(std::uint32_t slot);
  // Current and peak working set in KiB; E_FAIL when the system does not answer.
  HRESULT GetMemoryUsage(std::uint32_t& current, std::uint32_t& peak) const;

private:
  enum class SlotState : std::uint8_t
  {
    Free,
    Reserved,
    Running
  };
  QENDXPerfos();
  ~QENDXPerfos() override;
  bool InUse(std::uint32_t slot) const noexcept
  {
    return slot < kSlots && _states[slot] != SlotState::Free;
  }

  long _process = 0; // the current process, taken at construction
  std::uint32_t _slots[kSlots];
  SlotState _states[kSlots];
  static QENDXPerfos* _Instance; // NOLINT(bugprone-reserved-identifier)
  static const void* _OwnerID;   // NOLINT(bugprone-reserved-identifier)
};
