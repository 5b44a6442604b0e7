/*
 * Reads the unit's firmware on a window's own sequence, then makes the parameter groups agree with
 * it: the general copies take the version, and groups the firmware lacks are marked unread.
 */
#include "tasks/FirmwareRefresh.h"

#include "link/CommandSequence.h"
#include "records/Recording.h"
#include "tasks/ProgramObjects.h"

void ForgetUnsupportedReads(ProgramObjects& objects) {
    const int16_t version = objects.firmware.FWVersion();
    objects.general.setFWVersion(version);
    objects.generalEdit.setFWVersion(version);
    // Version 0 means no firmware was identified, so the groups keep their read flags.
    if (version != 0) {
        // Every later record names the firmware the unit answered with.
        recording::SetFirmware(objects.firmware.Caption());
        if (!objects.depth.EnableOK(version, clsDepth::OnOffParam))
            objects.depth.setHasBeenRead(false);
        if (!objects.multiTAT.EnableOK(version))
            objects.multiTAT.setHasBeenRead(false);
        if (!objects.general.EnableOK(version, 2) || !objects.general.EnableOK(version, 3))
            objects.general.setHasBeenRead(false);
    }
}

Result RefreshFirmware(CommandSequence& seq, ProgramObjects& objects) {
    clsFirmware& fw = objects.firmware;
    auto assign = [&](int16_t length) {
        const Encoded command = fw.ReadEncode(length);
        const StepReply reply = seq.Send(fw, command);
        if (!reply.ok())
            return reply.code;
        return seq.Decoded(fw, fw.ReadDecode(reply.bytes, command.replyLength));
    };
    Result code = assign(9);
    // When the nine-character answer reports PendingCode, the firmware is asked again with ten
    // characters.
    if (code == Result::Ok && fw.FWVersion() == clsFirmware::PendingCode)
        code = assign(10);
    // Runs whether or not the read succeeded.
    ForgetUnsupportedReads(objects);
    return code;
}
