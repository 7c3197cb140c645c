/*
 * Writes output into a QENILockBytes2 container at a running position; the container is opened and
 * referenced on construction, then closed, terminated and released on destruction.
 */
#include "QENILockBytes2OutputWriter.h"

QEN_IMPLEMENT_CLASS(QENILockBytes2OutputWriter, QENIXMLPPOutputSource)

QENILockBytes2OutputWriter::QENILockBytes2OutputWriter(QENILockBytes2* const& container)
{
  if (container && container->Open(1, 0, 0, 0) >= 0) {
    _container = container;
    _container->AddRef();
  }
}

QENILockBytes2OutputWriter::~QENILockBytes2OutputWriter()
{
  if (!_container) return;
  _container->Close(0);
  _container->Terminate();
  _container->Release();
}

HRESULT QENILockBytes2OutputWriter::Write(const void* bytes, QENULONG32 count)
{
  if (!_container) return E_FAIL;
  QENULONG32 written = 0;
  const HRESULT hr = _container->WriteAt(_position, bytes, count, &written);
  if (FAILED(hr)) return hr;
  // Advances by the count reported as written, so the next call continues there.
  _position += written;
  return hr;
}
