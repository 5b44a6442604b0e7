#pragma once

#include <QString>
#include <optional>

// The download password: the first line of passwordFile when one is named, otherwise one line
// from standard input, asked for without echo when standard input is a terminal. nullopt
// when there is none to read.
std::optional<QString> ReadDownloadPassword(const QString& passwordFile);
// The same for any password, asked for on the terminal with prompt.
std::optional<QString> ReadPassword(const QString& passwordFile, const QString& prompt);
