// The process-wide collector of failed sub-elements.
#include "QENDXSubElementErr.h"

#include <utility>

// Gathers failure messages and numeric identifiers in two separate lists owned by one object,
// created at the first request and again after a deletion.
QENDXSubElementErr* QENDXSubElementErr::_StaticObject = nullptr;

QENDXSubElementErr::QENDXSubElementErr()
    : messages(new QENListValQENUnicodeString()), identifiers(new QENRawCollint())
{}

QENDXSubElementErr::~QENDXSubElementErr()
{
  delete messages;
  delete identifiers;
}

void QENDXSubElementErr::AppendMsgErr(QENUnicodeString message)
{
  if (messages) messages->Append(std::move(message));
}

void QENDXSubElementErr::AppendNumId(int identifier)
{
  if (identifiers) identifiers->Append(identifier);
}

QENDXSubElementErr* QENDXSubElementErr::GetStaticObject()
{
  if (!_StaticObject) _StaticObject = new QENDXSubElementErr();
  return _StaticObject;
}

void QENDXSubElementErr::DeleteStaticObject()
{
  // Deleting null does nothing, so repeated calls are allowed.
  delete _StaticObject;
  // Otherwise GetStaticObject would return the deleted object.
  _StaticObject = nullptr;
}
