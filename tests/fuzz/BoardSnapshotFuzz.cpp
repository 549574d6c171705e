// A board snapshot as the PvP server sends it for a resynchronisation.
#include "FuzzSupport.h"

#include "battle/rules/GameSnapshot.h"
#include "battle/rules/SnapshotManager.h"
#include "board/rules/BoardResolver.h"
#include "board/rules/BoardSnapshot.h"
#include "json/Json.h"

#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    board::BoardSnapshot snapshot;
    if (!json::Read(fuzz::AsText(data, size), snapshot)) return 0;
    battle::SnapshotManager history;
    history.AddGameSnapshot(std::make_shared<battle::GameSnapshot>());
    board::BoardResolver resolver(history);
    if (resolver.LoadSnapshot(snapshot).Ok()) {
        // Every cell of an accepted board answers within the element range.
        for (int x = 0; x < board::BoardModel::k_columnCount; ++x) {
            for (int y = 0; y < board::BoardModel::k_rowCount; ++y) {
                if (resolver.GetOrbTypeAt({x, y}) > board::ElementType::Count) fuzz::Finding("a loaded cell is out of range");
            }
        }
    }
    return 0;
}
