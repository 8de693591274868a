#pragma once
// Ids of the program's "FILE" resources, shared by the resource script and the code.
#define IDR_TEXTS 502
#define IDR_ACTIONS 503
#define IDR_TIMES 506
#define IDR_HANDOVER_ARCHIVE 507
#define IDR_BD_ARCHIVE 511
#define IDR_AVIRA_ARCHIVE 513
// A delta release (scripts/pack --delta-from): its manifest and the 7z archives of its patches,
// one per engine. A full release has none of them; a delta keeps 511 and 513 empty, so that an
// installer that knows no deltas finds nothing to place in it.
#define IDR_DELTA_MANIFEST 520
#define IDR_BD_DELTA 521
#define IDR_AVIRA_DELTA 523
