/*
 * Takes the access word from the file or the terminal and checks it against the settings' hash. A
 * refusal goes through the prompter only when services have one, and a Ctrl-C during the read
 * throws RunStopped.
 */
#include "cli/EngineeringAccess.h"

#include "cli/PasswordReader.h"
#include "config/Secrets.h"
#include "config/clsSettings.h"
#include "core/Prompter.h"
#include "core/Services.h"

bool CheckEngineeringAccess(const QString& accessFile, const clsSettings& settings) {
    const std::optional<QString> word = ReadPassword(accessFile, QStringLiteral("Access word: "));
    if (word && IsAccessWord(*word, settings.EngineeringAccessHash()))
        return true;
    if (Prompter* prompter = services().prompter)
        prompter->message(QStringLiteral("Engineering Access"),
                          QStringLiteral("Invalid access word"), MsgButtons::Ok, MsgIcon::Warning);
    return false;
}
