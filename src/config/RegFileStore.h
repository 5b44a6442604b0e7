#pragma once

#include "config/RegBackend.h"

// The per-user store that stands in for the registry where there is none: one JSON file
// (registry.json in the program's per-user configuration folder) holding keys in creation
// order, each with its typed values. Every change rewrites the file in one step, readable by
// its owner only; a missing or corrupt file reads as empty, and a file that is no regular
// file or is too large reads as empty and is left alone.
class RegFileStore : public RegBackend {
public:
    explicit RegFileStore(const QString& filePath);

    // The default store file; setDefaultDirectory redirects it (tests, --settings-dir).
    static QString defaultFilePath();
    static void setDefaultDirectory(const QString& dir);

    QString filePath() const { return m_path; }

    // A store holds a few dozen values; a file larger than this is not one.
    static constexpr qint64 MaxFileBytes = 4 * 1024 * 1024;

    bool createKey(RegRoot root, const QString& path, RegKeyInfo* info) override;
    QList<RegRawValue> values(RegRoot root, const QString& path) override;
    QStringList subKeys(RegRoot root, const QString& path) override;
    std::optional<uint32_t> valueType(RegRoot root, const QString& path,
                                      const QString& name) override;
    bool setValue(RegRoot root, const QString& path, const RegRawValue& value) override;
    bool deleteValue(RegRoot root, const QString& path, const QString& name) override;
    bool deleteKey(RegRoot root, const QString& parent, const QString& child,
                   bool recursive) override;
    bool canDeleteTree() const override { return true; }
    QString expandEnvironment(const QString& text) override;

private:
    struct Key {
        RegRoot root = 0;
        QString path;
        QList<RegRawValue> values;
    };
    // usable: false when the file is there but refused (no regular file, too large), so
    // that a change does not replace it.
    QList<Key> load(bool* usable = nullptr) const;
    bool save(const QList<Key>& keys) const;

    QString m_path;
};
