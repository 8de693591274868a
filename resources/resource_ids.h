#pragma once
// Ids of the program's "FILE" resources, shared by the resource script and the code.
#define IDR_TEXTS 502
#define IDR_ACTIONS 503
#define IDR_TIMES 506
#define IDR_HANDOVER_ARCHIVE 507
#define IDR_BD_ARCHIVE 511
#define IDR_AVIRA_ARCHIVE 513
