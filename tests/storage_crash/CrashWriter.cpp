// Plays frames over the storage until it is killed. It prints "start <n>" once it has loaded (n is
// the first frame it will write), then each frame number once that frame's flush has returned, so
// the test that kills it at a random instant knows the least that must have survived.

#include "CrashLayout.h"
#include "CrashProcess.h"
#include "engine/storage/Storage.h"

#include <cstdio>
#include <string>

namespace {

// Each bill leaves the wallet before it lands in a room, as in a payment, so a commit torn between
// the files, or between the sets of one frame, breaks the sum.
void PayBills(engine::PreferenceStore& preferences, engine::SaveFile& paidRoom, engine::SaveFile& feeRoom,
              int bills) {
    for (int bill = 0; bill < bills; ++bill) {
        const int32_t money = preferences.GetInt(crash::kMoneyKey, crash::kTotalMoney);
        if (money < 3) {
            preferences.SetInt(crash::kMoneyKey, crash::kTotalMoney);
            paidRoom.SetInt(crash::kPaidKey, 0);
            feeRoom.SetInt(crash::kFeeKey, 0);
            continue;
        }
        preferences.SetInt(crash::kMoneyKey, money - 3);
        paidRoom.SetInt(crash::kPaidKey, paidRoom.GetInt(crash::kPaidKey, 0) + 2);
        feeRoom.SetInt(crash::kFeeKey, feeRoom.GetInt(crash::kFeeKey, 0) + 1);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    engine::Storage storage(argv[1]);
    engine::PreferenceStore& preferences = storage.Preferences();
    engine::SaveFile paidRoom = storage.SaveFiles().Open(crash::kFirstRoom);
    engine::SaveFile feeRoom = storage.SaveFiles().Open(crash::kSecondRoom);

    int32_t frame = preferences.GetInt(crash::kFrameKey, 0);
    if (!crash::Report("start " + std::to_string(frame + 1) + "\n"))
        return 1;
    for (;;) {
        ++frame;
        preferences.SetInt(crash::kFrameKey, frame);
        if (frame % 3 == 0)
            preferences.SetFloat(crash::kVolumeKey, static_cast<float>(frame % 100) / 100.0f);
        else
            PayBills(preferences, paidRoom, feeRoom, 1 + frame % 4);
        if (!storage.Flush() || !crash::Report(std::to_string(frame) + "\n"))
            return 1;
    }
}
