#pragma once
// Which engine files still wait to be swapped in at the next restart. Entry thread, after the
// installation has ended.
#include <string>
#include <vector>

namespace install {

// The targets below the suite's engine folder that wait for the next restart, this run's and
// those of earlier runs the system has not carried out yet: the destinations of the pending
// renames in the session manager's PendingFileRenameOperations, where every deferral is
// registered. Each target once, in the order found; empty when nothing waits for a restart.
std::vector<std::wstring> PendingEngineReplacements(const std::wstring& suiteFolder);

// The strings of the session manager's PendingFileRenameOperations as stored (pairs of source
// and destination; a deletion's destination is empty); empty when there is no such value.
std::vector<std::wstring> ReadPendingRenames();

// The sources of the rename pairs in such a value, without the "\??\" prefix.
std::vector<std::wstring> PendingRenameSources(const std::vector<std::wstring>& multiSz);

// The destinations of the rename pairs in a PendingFileRenameOperations value (REG_MULTI_SZ:
// source, destination, source, ...), without the "!" replace mark and the "\??\" prefix;
// deletions (empty destinations) are left out.
std::vector<std::wstring> PendingRenameTargets(const std::vector<std::wstring>& multiSz);

}  // namespace install
