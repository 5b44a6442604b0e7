#pragma once

#include "config/RegBackend.h"
#include "config/RegValue.h"

#include <QList>
#include <QPair>
#include <memory>

// Reads and writes the values of one registry key. The key stays open between calls and
// its values are cached; the cache is reloaded after every change. With the default
// options every failure is silent: a read gives an empty value, a write does nothing.
class RegOp {
public:
    // Option bits.
    enum : int {
        NumbersAsText = 1,     // write numeric values as text
        ListsAsArrays = 2,     // return multi-string values as lists
        ExpandEnvironment = 4, // expand %NAME% in expandable-string values when reading
        ShowErrors = 8,        // show "Registry Error" messages
    };

    RegOp();
    explicit RegOp(std::shared_ptr<RegBackend> backend);
    ~RegOp();
    RegOp(const RegOp&) = delete;
    RegOp& operator=(const RegOp&) = delete;

    void setRoot(RegRoot root);
    void setKey(const QString& path);
    void setOptions(int bits);
    QString Key() const { return m_path; }
    RegRoot Root() const { return m_root; }
    int Options() const { return m_options; }

    RegValue Value(const QString& name);
    void setValue(const QString& name, const RegValue& value);

    // Row 0 the value names, row 1 the values, one column per value; empty without values.
    struct ValueTable {
        QStringList names;
        QList<RegValue> values;
        bool isEmpty() const { return names.isEmpty(); }
    };
    ValueTable AllValues();
    QStringList AllKeys();
    bool DeleteValue(const QString& name);
    bool DeleteKey();
    int ValueCount() const { return m_info.values; }
    int KeyCount() const { return m_info.subKeys; }

    // Access masks, kept as the original class keeps them: a change of the needed mask
    // closes and reopens the key.
    static constexpr uint32_t KeyRead = 0x20019;
    static constexpr uint32_t KeyReadWrite = 0x2001F;
    static constexpr uint32_t KeyAllAccess = 0xF003F;

private:
    bool OpenKey();
    void CloseKey();
    bool EnsureKeyOpen();
    bool LoadValueCache();
    void Refresh();
    void ReportRegistryError(const QString& text);
    bool HasEnvironmentReference(const QString& text) const;
    RegValue decode(const RegRawValue& raw);
    int cacheIndex(const QString& name) const;

    std::shared_ptr<RegBackend> m_backend;
    RegRoot m_root = RegRootKey::CurrentUser;
    QString m_path;
    int m_options = 0;
    bool m_open = false;
    bool m_ntFamily = true;
    uint32_t m_openAccess = 0;
    uint32_t m_neededAccess = 0;
    RegKeyInfo m_info;
    QList<QPair<QString, RegValue>> m_cache;
};
