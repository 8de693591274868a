#pragma once
// Test images of the skin tests (make-fixtures.sh draws them).
#define IDB_FX_STRIP4 9001
#define IDB_FX_NINE 9002
#define IDB_FX_ALPHA 9003
#define IDB_FX_MISSING 9099
