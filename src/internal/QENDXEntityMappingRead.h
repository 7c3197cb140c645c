// Reading an entity-mapping file with the platform's SAX2 reader: the handler is installed as the
// reader's content handler and the file parsed; a parse failure's message goes to the motor trace.
#pragma once

#include "QENBaseUnknown.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

namespace qendx
{

// handler: the object to install (queried for QENISAXContentHandler). Gives the parse result, or
// the return of handlerErrorKey (parameters: handlerErrorParameter when not empty) when the object
// cannot act as a content handler.
HRESULT ReadMappingFile(QENBaseUnknown* handler, const QENUnicodeString& path,
                        const char* handlerErrorKey, const QENUnicodeString& handlerErrorParameter);

// The same on bytes in memory (fuzzing); name stands for the document in messages.
HRESULT ReadMappingBuffer(QENBaseUnknown* handler, const char* data, std::size_t size,
                          const char* name);

} // namespace qendx
