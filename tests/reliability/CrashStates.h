// Every state of a folder that a power cut during a recorded save could
// leave on the disk.
//
// The model: the folder as it was before the save is on the disk. An
// operation is durable once a flush that covers it has returned: a file's
// writes and truncations by fsync or fdatasync of that file, its mode by
// fsync; the folder's names (new names, renames, removals) by fsync of the
// folder; everything by sync. Until then it may or may not have reached the
// disk, in any combination, whatever the order it was issued in. A power cut
// after the first k operations therefore leaves the durable ones plus any
// subset of the unflushed ones, applied in the order they were issued; an
// operation whose source is then missing (a rename of a name that never
// reached the disk) has no effect. Writes come a page at a time (SaveTrace.h),
// so a write cut in parts is among the states.
#pragma once

#include "SaveTrace.h"

#include <QString>

#include <functional>
#include <vector>

namespace reliability {

struct CrashState {
    int point = 0;             // operations issued before the cut
    std::vector<int> reached;  // the unflushed ones among them that reached the disk
    std::vector<int> lost;     // the unflushed ones that did not
    FolderFiles files;
};

struct CrashCounts {
    qint64 states = 0;      // states visited, one per crash point and subset
    int points = 0;         // crash points: before the first operation to after the last
    int mostUnflushed = 0;  // the most operations unflushed at one point
};

// Visits every state; the number of states doubles with each unflushed
// operation, so a point with more than `maxUnflushed` of them is refused
// with a message rather than checked in part.
bool ForEachCrashState(const SaveRecording& recording, int maxUnflushed,
                       const std::function<void(const CrashState&)>& visit, CrashCounts& counts,
                       QString& error);

// "power cut after operation 5 of 9 (rename a to b); reached the disk: 4, 5; lost: 3".
QString Describe(const SaveRecording& recording, const CrashState& state);

}  // namespace reliability
