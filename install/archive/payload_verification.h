#pragma once
// The checks an installation makes of its payload, made without writing anything: the
// archive library, the payload source's signature, and every carried archive decoded and
// checked against its CRCs in the library's test mode. Entry thread, before any worker.
#include <string>

namespace install {

// payloadSource: the file whose resources hold the archives (its signature is checked as an
// installation checks it); empty: this program's own resources. Returns the worker code an
// installation would end its unpacking with: 0, kResultNoArchiveLibrary,
// kResultBadSignature, kResultSourceNotLoadable or kResultExtractionFailed. The archive
// library is unloaded again before it returns.
int VerifyPayload(const std::wstring& payloadSource);

}  // namespace install
