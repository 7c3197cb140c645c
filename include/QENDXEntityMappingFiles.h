// Test hook of the entity-mapping file lookup. The data-setup file list (component
// "DX_DataSetupServices") and the directories of QENStartupPath are read once per process; this
// makes the next lookup read them again.
#pragma once

#include "KorvaneExport.h"

KORVANE_API void QENDXForgetEntityMappingFilesForTest();
