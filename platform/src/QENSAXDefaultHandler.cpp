// QENSAXDefaultHandler: the do-nothing content handler.
#include "QENSAXDefaultHandler.h"

QENSAXDefaultHandler::~QENSAXDefaultHandler() = default;
