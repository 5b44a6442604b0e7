// Feeds arbitrary file contents to the settings file reader and to the per-user store reader.
// The reader must take anything without undefined behaviour, keep the waits it accepts
// bounded, and write back a file that reads back to the same file.
//
// The readers are compiled into this target directly so that the fuzzer's coverage
// instrumentation reaches them.
#include "config/FileHandler.cpp"
#include "config/RegFileStore.cpp"

#include "config/clsSettings.h"
#include "core/Prompter.h"
#include "core/Services.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

// Answers every question No and every message OK; chooses no file.
class QuietPrompter : public Prompter {
public:
    MsgResult message(const QString&, const QString&, MsgButtons buttons, MsgIcon) override {
        return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::No;
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&, bool) override {
        return std::nullopt;
    }
    QString openFileName(const FileDialogRequest&) override { return {}; }
    QString saveFileName(const FileDialogRequest&) override { return {}; }
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(bytes) == bytes.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void settingsFile(const QTemporaryDir& dir, const QByteArray& data) {
    QuietPrompter prompter;
    clsSettings settings;
    services().prompter = &prompter;
    services().settings = &settings;
    settings.setAppPath(dir.path());
    const QString ini = dir.filePath(QStringLiteral("VUZedurivez.INI"));
    writeFile(ini, data);
    if (ReadINIParams(settings) != 0)
        return;
    check(settings.TpdrTelemWait() <= 3600.0f && settings.DelayBetweenCmds() <= 3600.0f);

    // What the program writes, it reads back to the same file.
    check(WriteINIParams(settings));
    const QByteArray written = readFile(ini);
    clsSettings again;
    again.setAppPath(dir.path());
    services().settings = &again;
    check(ReadINIParams(again) == 0);
    check(WriteINIParams(again));
    check(readFile(ini) == written);
    services() = Services{};
}

void storeFile(const QTemporaryDir& dir, const QByteArray& data) {
    const QString path = dir.filePath(QStringLiteral("registry.json"));
    writeFile(path, data);
    RegFileStore store(path);
    const QString key = QStringLiteral("Software\\Vendrakos Marine\\VUZedurivez");
    for (const RegRawValue& value : store.values(RegRootKey::CurrentUser, key))
        (void)store.valueType(RegRootKey::CurrentUser, key, value.name);
    (void)store.subKeys(RegRootKey::CurrentUser, QStringLiteral("Software"));
    RegRawValue value;
    value.name = QStringLiteral("Engineering");
    value.type = 1;
    value.data = QByteArray("E\0\0\0", 4);
    if (store.setValue(RegRootKey::CurrentUser, key, value)) {
        const QList<RegRawValue> values = store.values(RegRootKey::CurrentUser, key);
        bool found = false;
        for (const RegRawValue& v : values)
            found = found || (v.name == value.name && v.data == value.data);
        check(found);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    check(dir.isValid());
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    settingsFile(dir, bytes);
    storeFile(dir, bytes);
    return 0;
}
