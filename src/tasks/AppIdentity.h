#pragma once

#include <QString>

// The program's name, version and company as the windows show them.
namespace AppIdentity {

// "<title> V<major>.<minor as two digits>", e.g. "VUZedurivez V1.00".
QString VersionText(const QString& title, int major, int minor);
// The version text of this build.
QString VersionText();
// The per-user key that keeps the operator mode: "Software\<company>\<title>".
QString RegistryKey();
QString Company();
int Revision();

// The about window's full version: the version text, ".", the revision as at least two digits.
QString FullVersion(const QString& versionText, int revision);

// The text of the "Products supported" message.
QString ProductsSupportedText();

} // namespace AppIdentity
