/*
 * Builds the program's version line, registry key, company, revision and supported-products text
 * from the build's VUZ_ title, company and version values. Each function stands alone and returns
 * a new string.
 */
#include "tasks/AppIdentity.h"

namespace AppIdentity {

namespace {
// The transponder types this program knows, in the order the about window lists them.
const char* const kProducts[] = {
    "Type 5120 KTX (Directional)",
    "Type 5121 KTX (Omni)",
    "Type 5130 Super Beaconet (Directional)",
    "Type 5133 Super Beaconet (Omni)",
    "Type 5131 RMV (Omni)",
    "Type 5137 RMV (Directional)",
    "Type 5138 RMV (Super-Directional)",
};

// Pads on the left with zeros to at least two characters and never cuts a longer number: 7 gives
// "07", 123 gives "123".
QString TwoDigits(int n) {
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}
} // namespace

// Only the minor number is padded: title "X", major 1, minor 5 gives "X V1.05".
QString VersionText(const QString& title, int major, int minor) {
    return title + " V" + QString::number(major) + "." + TwoDigits(minor);
}

QString VersionText() {
    return VersionText(VUZ_TITLE, VUZ_VERSION_MAJOR, VUZ_VERSION_MINOR);
}

QString RegistryKey() {
    return QString("Software\\") + VUZ_COMPANY + "\\" + VUZ_TITLE;
}

QString Company() {
    return VUZ_COMPANY;
}

int Revision() {
    return VUZ_VERSION_REVISION;
}

// Appends the revision padded the same way: "X V1.05" with revision 3 gives "X V1.05.03".
QString FullVersion(const QString& versionText, int revision) {
    return versionText + "." + TwoDigits(revision);
}

// Lists the products in kProducts order, each indented five spaces and ending in CRLF. The heading
// is followed by a blank line, and one more CRLF closes the text.
QString ProductsSupportedText() {
    const QString crlf = "\r\n";
    QString text = "Ths software supports the following products:     " + crlf + crlf;
    for (const char* product : kProducts)
        text += "     " + QString(product) + crlf;
    return text + crlf;
}

} // namespace AppIdentity
