// The Windows registry behind RegOp. Built on Windows only.
#include <QtGlobal>

#ifdef Q_OS_WIN
#include "config/RegBackend.h"

#include <windows.h>

namespace {
// The RegRoot value is itself the predefined root handle, cast back to HKEY.
HKEY rootHandle(RegRoot root) {
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(root));
}
std::wstring wide(const QString& s) {
    return s.toStdWString();
}

// Opens (creating when missing) the key; the caller closes it.
HKEY openKey(RegRoot root, const QString& path, REGSAM access) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    // RegCreateKeyExW is used even for reads, so reading a missing path leaves that key created.
    if (RegCreateKeyExW(rootHandle(root), wide(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        access, nullptr, &key, &disposition) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// Each method opens the key by path, does one registry operation and closes the key again, so no
// handle outlives a call.
class RegWinBackend : public RegBackend {
public:
    bool createKey(RegRoot root, const QString& path, RegKeyInfo* info) override {
        HKEY key = openKey(root, path, KEY_READ);
        if (!key)
            return false;
        // info may be null when only the key's existence matters.
        if (info) {
            DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
            RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values,
                             &maxName, &maxData, nullptr, nullptr);
            *info =
                RegKeyInfo{int(subKeys), int(values), int(maxSubKey), int(maxName), int(maxData)};
        }
        RegCloseKey(key);
        return true;
    }

    QList<RegRawValue> values(RegRoot root, const QString& path) override {
        QList<RegRawValue> out;
        HKEY key = openKey(root, path, KEY_READ);
        if (!key)
            return out;
        // The longest name (in characters, without its terminator) and the largest data size (in
        // bytes) size the buffers once for all values.
        DWORD count = 0, maxName = 0, maxData = 0;
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         &maxName, &maxData, nullptr, nullptr);
        std::wstring name(maxName + 1, L'\0');
        QByteArray data(int(maxData) + 2, '\0');
        for (DWORD i = 0; i < count; ++i) {
            // Both lengths are in-out: the call overwrites them with the actual sizes, so they are
            // reset to the full buffer sizes before every value.
            DWORD nameLen = maxName + 1, dataLen = DWORD(data.size()), type = 0;
            // A value that fails to read is skipped, for example one that grew since the sizes
            // were taken and so gives ERROR_MORE_DATA; the result can therefore hold fewer than
            // count entries.
            if (RegEnumValueW(key, i, name.data(), &nameLen, nullptr, &type,
                              reinterpret_cast<LPBYTE>(data.data()), &dataLen) != ERROR_SUCCESS)
                continue;
            // Only the first dataLen bytes are kept, so bytes left in the reused buffer by a
            // longer earlier value are not included.
            out.append(RegRawValue{QString::fromWCharArray(name.c_str(), int(nameLen)), type,
                                   data.left(int(dataLen))});
        }
        RegCloseKey(key);
        return out;
    }

    QStringList subKeys(RegRoot root, const QString& path) override {
        QStringList out;
        HKEY key = openKey(root, path, KEY_READ);
        if (!key)
            return out;
        DWORD count = 0, maxLen = 0;
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &maxLen, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr);
        std::wstring name(maxLen + 1, L'\0');
        for (DWORD i = 0; i < count; ++i) {
            DWORD len = maxLen + 1;
            // A failed entry still adds an empty name, so positions in the list match the key's
            // enumeration indices.
            if (RegEnumKeyExW(key, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr) ==
                ERROR_SUCCESS)
                out.append(QString::fromWCharArray(name.c_str(), int(len)));
            else
                out.append(QString());
        }
        RegCloseKey(key);
        return out;
    }

    std::optional<uint32_t> valueType(RegRoot root, const QString& path,
                                      const QString& name) override {
        HKEY key = openKey(root, path, KEY_READ);
        if (!key)
            return std::nullopt;
        DWORD type = 0;
        // Null data and size pointers ask for the type only; a missing value gives nullopt.
        const LONG rc = RegQueryValueExW(key, wide(name).c_str(), nullptr, &type, nullptr, nullptr);
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS)
            return std::nullopt;
        return type;
    }

    bool setValue(RegRoot root, const QString& path, const RegRawValue& value) override {
        HKEY key = openKey(root, path, KEY_READ | KEY_WRITE);
        if (!key)
            return false;
        // The bytes are stored exactly as given, under value.type, with no conversion here.
        const LONG rc = RegSetValueExW(key, wide(value.name).c_str(), 0, value.type,
                                       reinterpret_cast<const BYTE*>(value.data.constData()),
                                       DWORD(value.data.size()));
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }

    bool deleteValue(RegRoot root, const QString& path, const QString& name) override {
        HKEY key = openKey(root, path, KEY_ALL_ACCESS);
        if (!key)
            return false;
        const LONG rc = RegDeleteValueW(key, wide(name).c_str());
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }

    bool deleteKey(RegRoot root, const QString& parent, const QString& child,
                   bool recursive) override {
        HKEY key = openKey(root, parent, KEY_ALL_ACCESS);
        if (!key)
            return false;
        // rc starts as a failure code, so a missing Shlwapi.dll or SHDeleteKeyW makes the call
        // return false.
        LONG rc = ERROR_ACCESS_DENIED;
        if (recursive) {
            using ShDeleteKey = LONG(WINAPI*)(HKEY, LPCWSTR);
            // SHDeleteKeyW removes child together with all its subkeys; it is looked up at run
            // time, not linked.
            if (HMODULE shlwapi = LoadLibraryW(L"Shlwapi.dll")) {
                if (auto fn = reinterpret_cast<ShDeleteKey>(
                        reinterpret_cast<void*>(GetProcAddress(shlwapi, "SHDeleteKeyW"))))
                    rc = fn(key, wide(child).c_str());
                FreeLibrary(shlwapi);
            }
        } else {
            // RegDeleteKeyW fails on a key that still has subkeys.
            rc = RegDeleteKeyW(key, wide(child).c_str());
        }
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }

    // This checks only that Shlwapi.dll loads, not that SHDeleteKeyW is in it, so deleteKey can
    // still fail after this returns true.
    bool canDeleteTree() const override {
        HMODULE shlwapi = LoadLibraryW(L"Shlwapi.dll");
        if (!shlwapi)
            return false;
        FreeLibrary(shlwapi);
        return true;
    }

    QString expandEnvironment(const QString& text) override {
        // The buffer holds 1025 wide characters; a return of 0 means the call failed, and the text
        // then comes back unchanged.
        wchar_t buffer[1025] = {};
        const DWORD n = ExpandEnvironmentStringsW(wide(text).c_str(), buffer, 1025);
        if (n == 0)
            return text;
        return QString::fromWCharArray(buffer);
    }
};
} // namespace

std::shared_ptr<RegBackend> MakeWindowsRegBackend() {
    return std::make_shared<RegWinBackend>();
}
#endif
