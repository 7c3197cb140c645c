// The current tenant's data and the translator's start-up arguments, as the platform keeps them.
//
// On this host a translator (or a test) records them itself at start-up:
//   QENTenantData tenant;
//   tenant.ServerAddress = "https://plm.example.com";
//   VRMSysSetCurrentTenantData(&tenant);
//   VRMSysTSSetArg("Url", "https://plm.example.com");
// A start-up argument that was not recorded is read from the environment variable
// "QENTSArg_<name>" (QENTSArg_Url for "Url"), for a translator started from a shell.
//
// Threads: every function may be called from any thread (one process-wide lock).
#pragma once

#include "KorvaneExport.h"
#include "QENString.h"
#include "QENTypes.h"

struct QENTenantData
{
  QENString ServerAddress; // base URL of the tenant's PLM server, e.g. "https://host:port"
  QENString Name;
};

// S_OK and the recorded data; E_FAIL when no tenant was recorded (data unchanged).
KORVANE_API HRESULT VRMSysGetCurrentTenantData(QENTenantData& data);
// Records the tenant's data; null forgets it.
KORVANE_API void VRMSysSetCurrentTenantData(const QENTenantData* data);

// S_OK and the argument's value (recorded, else from QENTSArg_<name>); E_FAIL when it has none
// (value unchanged); E_INVALIDARG for a null or empty name.
KORVANE_API HRESULT VRMSysTSGetArg(const char* name, QENString& value);
// Records a start-up argument; a null value forgets it.
KORVANE_API void VRMSysTSSetArg(const char* name, const char* value);
