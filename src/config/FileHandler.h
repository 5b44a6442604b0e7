#pragma once

#include <QString>
#include <cstdint>

class clsSettings;

// The settings file VUZedurivez.INI beside the program, and the small path helpers that go
// with it. The settings object is services().settings unless one is passed.

// The settings file's full path: AppPath + "/VUZedurivez.INI".
QString IniFilePath(const clsSettings& settings);

// Reads the settings file at start-up. 0 settings read (or the operator chose to go on
// without a file); 3 the operator declined to go on without one; 4 a fault was reported.
int16_t ReadINIParams();
int16_t ReadINIParams(clsSettings& settings);

// Writes every persisted setting to IniFilePath(). The file is replaced in one step: a
// failed write leaves the previous file intact, is reported, and returns false.
bool WriteINIParams();
bool WriteINIParams(clsSettings& settings);

// Asks for an alternative settings file (PKB*.INI); its trimmed full path, or empty text.
QString ChooseIniFile();

// The value part of a setting line: the text after the last "=", trimmed.
QString IniLineValue(const QString& line);

// The file-name part of a path: the text after the last "\" or "/"; empty when the path is
// empty or ends in a separator; the whole trimmed text when it has no separator.
QString FileNameFromPath(const QString& path);
