#pragma once

#include <QString>

class clsSettings;

// The engineering access word for the console's engineering commands: the first line of
// accessFile when one is named, otherwise asked for on the terminal without echo. True when
// it matches the stored hash; otherwise the refusal is shown as a message.
bool CheckEngineeringAccess(const QString& accessFile, const clsSettings& settings);
