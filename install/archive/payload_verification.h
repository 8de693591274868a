#pragma once
// The checks an installation makes of its payload, made without writing anything: the
// archive library, the payload source's signature, and every carried archive decoded and
// checked against its CRCs in the library's test mode. Entry thread, before any worker.
#include <windows.h>

namespace install {

// module: the release whose archives are tested (a silent run's payload source, opened and
// checked by CPayloadSource, or this program). Returns the worker code an installation would
// end its unpacking with: 0, kResultNoArchiveLibrary or kResultExtractionFailed. The archive
// library is unloaded again before it returns.
int VerifyPayload(HMODULE module);

}  // namespace install
