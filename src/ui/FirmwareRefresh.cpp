/*
 * Reads the firmware version through the command sequence and shares it with both general
 * parameter objects. The first read asks for nine characters, and a second read with ten
 * characters follows when the version comes back as kFirmwarePending. When the version is known,
 * any group the firmware cannot enable is then marked as unread. Returns the send failure's code
 * or the decoded result of the last read.
 */
#include "ui/FirmwareRefresh.h"

#include "link/CommandSequence.h"
#include "ui/ProgramObjects.h"

namespace {
// The firmware code that asks for the version to be read again with ten characters.
constexpr int16_t kFirmwarePending = 454;
} // namespace

int16_t RefreshFirmware(CommandSequence& seq, ProgramObjects& objects) {
    clsFirmware& fw = objects.firmware;
    auto assign = [&](int16_t length) {
        const Encoded command = fw.ReadEncode(length);
        const StepReply reply = seq.Send(fw, command);
        if (!reply.ok())
            return reply.code;
        return seq.Decoded(fw, fw.ReadDecode(reply.bytes, command.replyLength));
    };
    int16_t code = assign(9);
    if (code == 0 && fw.FWVersion() == kFirmwarePending)
        code = assign(10);
    const int16_t version = fw.FWVersion();
    objects.general.setFWVersion(version);
    objects.generalEdit.setFWVersion(version);
    if (version != 0) {
        if (!objects.depth.EnableOK(version, clsDepth::OnOffParam))
            objects.depth.setHasBeenRead(false);
        if (!objects.multiTAT.EnableOK(version))
            objects.multiTAT.setHasBeenRead(false);
        if (!objects.general.EnableOK(version, 2) || !objects.general.EnableOK(version, 3))
            objects.general.setHasBeenRead(false);
    }
    return code;
}
