/*
 * Finds the unit's turn-around time and blocking period. When the caller allows it and both were
 * read OK, they come from the general settings the program already holds. Otherwise, if the
 * firmware has the blocking parameter, one quiet read of the group holding both is made into a
 * fresh clsGeneral.
 */
#include "testbench/UnitTiming.h"

#include "link/CommandSequence.h"
#include "params/GeneralFields.h"
#include "params/clsGeneral.h"
#include "tasks/ProgramObjects.h"

namespace {
// The general parameters of the unit's timing, from the general settings' table, and the read
// group that holds both.
const int16_t kGeneralTat = GeneralFields().Find(QStringLiteral("tat"))->param;
const int16_t kGeneralBlock = GeneralFields().Find(QStringLiteral("block"))->param;
constexpr int16_t kGeneralTatGroup = 2;

// There is no timing unless both values read OK and the block is above zero. The negated test also
// rejects a NaN block.
std::optional<UnitTiming> TimingOf(const clsGeneral& general) {
    if (!general.ReadOK(kGeneralTat) || !general.ReadOK(kGeneralBlock) || !(general.Block() > 0))
        return std::nullopt;
    return UnitTiming{general.TAT(), general.Block()};
}

bool ReadBoth(const clsGeneral& general) {
    return general.HasBeenRead() && general.ReadOK(kGeneralTat) && general.ReadOK(kGeneralBlock);
}

} // namespace

std::optional<UnitTiming> UnitTimingOf(CommandSequence& seq, const ProgramObjects& objects,
                                       TimingFrom from) {
    if (from != TimingFrom::Unit && ReadBoth(objects.general))
        return TimingOf(objects.general);
    const int16_t fw = objects.firmware.FWVersion();
    // Known stops here. A firmware version of 0, or one without the blocking parameter, is never
    // read.
    if (from == TimingFrom::Known || fw == 0 || !objects.general.EnableOK(fw, kGeneralBlock))
        return std::nullopt;
    clsGeneral read;
    read.setFWVersion(fw);
    std::optional<UnitTiming> timing;
    // The reply is decoded only when it is OK. The decode's notices are taken and dropped, so this
    // read shows nothing to the user.
    seq.Guarded("ReadParamsErrorHandler", [&] {
        const StepReply reply = seq.Send(read, read.ReadEncode(kGeneralTatGroup),
                                         ExchangeOptions{.displayErrMsg = false});
        if (reply.ok()) {
            read.ReadDecode(reply.bytes, kGeneralTatGroup, false);
            timing = TimingOf(read);
        }
        read.TakeNotices();
    });
    return timing;
}
