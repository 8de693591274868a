#pragma once
// The last step of a switch, also taken by the recovery when a run died after the journal was
// removed: the outgoing folder and outgoing.txt become previous\ and previous.txt. The set
// they replace is first renamed to retired\ and retired.txt and deleted only once its
// successor is in place and recorded, so a crash at any point leaves one set to return to.
// Each step can be taken again. The staged leftovers in new\ go.
#include "install/switch/staging_area.h"

namespace install {

// Until the restart has run a rename registered from the previous folder (a rollback's held
// file), previous\ stays where it is and the outgoing set waits under its own name.
void KeepOutgoingAsPrevious(const StagingArea& area);

// Whether a rename registered for the next restart takes its file from previous\.
bool PreviousSetWaitsForRestart(const StagingArea& area);

// Deletes retired\ and retired.txt: what a crash after the last rename can leave.
void RemoveRetiredSet(const StagingArea& area);

}  // namespace install
