#include "CrashStates.h"

#include <QStringList>

#include <algorithm>

namespace reliability {

namespace {

bool NamesOnly(FsOp::Kind kind) {
    return kind == FsOp::Kind::Link || kind == FsOp::Kind::Rename || kind == FsOp::Kind::Unlink;
}

// Whether a flush makes an earlier operation durable.
bool Covers(const FsOp& flush, const FsOp& op) {
    switch (flush.kind) {
    case FsOp::Kind::FlushAll: return true;
    case FsOp::Kind::FlushFolder: return NamesOnly(op.kind);
    case FsOp::Kind::FlushFile:
        return op.file == flush.file && (op.kind == FsOp::Kind::Write || op.kind == FsOp::Kind::Truncate ||
                                         op.kind == FsOp::Kind::Chmod);
    case FsOp::Kind::FlushData:
        return op.file == flush.file && (op.kind == FsOp::Kind::Write || op.kind == FsOp::Kind::Truncate);
    default: return false;
    }
}

QString Numbers(const std::vector<int>& ops) {
    QStringList list;
    for (const int op : ops) list.append(QString::number(op + 1));
    return list.isEmpty() ? QStringLiteral("none") : list.join(QLatin1String(", "));
}

}  // namespace

bool ForEachCrashState(const SaveRecording& recording, int maxUnflushed,
                       const std::function<void(const CrashState&)>& visit, CrashCounts& counts,
                       QString& error) {
    const std::vector<FsOp>& ops = recording.ops;
    const int count = static_cast<int>(ops.size());
    counts = CrashCounts{};
    // The operation after which each one is durable (count + 1: never).
    std::vector<int> durableAfter(ops.size(), count + 1);
    for (int i = 0; i < count; ++i) {
        if (IsFlush(ops[i])) continue;
        for (int j = i + 1; j < count; ++j) {
            if (IsFlush(ops[j]) && Covers(ops[j], ops[i])) {
                durableAfter[i] = j + 1;
                break;
            }
        }
    }

    for (int point = 0; point <= count; ++point) {
        ++counts.points;
        std::vector<int> durable;
        std::vector<int> unflushed;
        for (int i = 0; i < point; ++i) {
            if (IsFlush(ops[i])) continue;
            (durableAfter[i] <= point ? durable : unflushed).push_back(i);
        }
        const int open = static_cast<int>(unflushed.size());
        counts.mostUnflushed = std::max(counts.mostUnflushed, open);
        if (open > maxUnflushed) {
            error = QStringLiteral(
                        "%1 operations are unflushed after operation %2 (%3); more than %4 are "
                        "not enumerated")
                        .arg(open)
                        .arg(point)
                        .arg(ops[point - 1].what)
                        .arg(maxUnflushed);
            return false;
        }
        for (unsigned long long subset = 0; subset < (1ULL << open); ++subset) {
            CrashState state;
            state.point = point;
            std::vector<bool> applied(ops.size(), false);
            for (const int i : durable) applied[i] = true;
            for (int k = 0; k < open; ++k) {
                const bool reached = (subset >> k) & 1U;
                applied[unflushed[k]] = reached;
                (reached ? state.reached : state.lost).push_back(unflushed[k]);
            }
            FolderState folder = recording.start;
            for (int i = 0; i < point; ++i)
                if (applied[i]) Apply(ops[i], folder);
            state.files = FilesOf(folder);
            ++counts.states;
            visit(state);
        }
    }
    return true;
}

QString Describe(const SaveRecording& recording, const CrashState& state) {
    const int count = static_cast<int>(recording.ops.size());
    const QString where = state.point == 0
                              ? QStringLiteral("power cut before the first of %1 operations").arg(count)
                              : QStringLiteral("power cut after operation %1 of %2 (%3)")
                                    .arg(state.point)
                                    .arg(count)
                                    .arg(recording.ops[state.point - 1].what);
    return QStringLiteral("%1; unflushed that reached the disk: %2; lost: %3")
        .arg(where, Numbers(state.reached), Numbers(state.lost));
}

}  // namespace reliability
