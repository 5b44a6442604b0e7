#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

// Predefined root keys.
using RegRoot = uint32_t;
namespace RegRootKey {
inline constexpr RegRoot ClassesRoot = 0x80000000u;
inline constexpr RegRoot CurrentUser = 0x80000001u;
inline constexpr RegRoot LocalMachine = 0x80000002u;
inline constexpr RegRoot Users = 0x80000003u;
} // namespace RegRootKey

// Value types of the store.
namespace RegType {
inline constexpr uint32_t None = 0;
inline constexpr uint32_t Sz = 1;
inline constexpr uint32_t ExpandSz = 2;
inline constexpr uint32_t Binary = 3;
inline constexpr uint32_t Dword = 4;
inline constexpr uint32_t MultiSz = 7;
} // namespace RegType

// One stored value: its name, type and data as the registry holds them (texts in UTF-16LE
// with their terminating NULs, numbers as 4 little-endian bytes).
struct RegRawValue {
    QString name;
    uint32_t type = RegType::None;
    QByteArray data;
};

// Counts and longest lengths of an open key, in characters (names) and bytes (data).
struct RegKeyInfo {
    int subKeys = 0;
    int values = 0;
    int maxSubKeyLen = 0;
    int maxValueNameLen = 0;
    int maxValueLen = 0;
};

// Where the keys live: the Windows registry, or a per-user file of our own elsewhere.
// Paths use "\" between components and are compared ignoring case.
class RegBackend {
public:
    virtual ~RegBackend() = default;
    // Creates the key (and its parents) when missing; false when it cannot.
    virtual bool createKey(RegRoot root, const QString& path, RegKeyInfo* info) = 0;
    virtual QList<RegRawValue> values(RegRoot root, const QString& path) = 0;
    virtual QStringList subKeys(RegRoot root, const QString& path) = 0;
    virtual std::optional<uint32_t> valueType(RegRoot root, const QString& path,
                                              const QString& name) = 0;
    virtual bool setValue(RegRoot root, const QString& path, const RegRawValue& value) = 0;
    virtual bool deleteValue(RegRoot root, const QString& path, const QString& name) = 0;
    // Deletes child under parent; with its sub-keys when recursive, else only if it has none.
    virtual bool deleteKey(RegRoot root, const QString& parent, const QString& child,
                           bool recursive) = 0;
    // Whether a recursive delete is available.
    virtual bool canDeleteTree() const = 0;
    // Expands %NAME% references from the environment.
    virtual QString expandEnvironment(const QString& text) = 0;
};

// The backend a RegOp uses when given none: the registry on Windows, the per-user store
// file elsewhere.
std::shared_ptr<RegBackend> DefaultRegBackend();
