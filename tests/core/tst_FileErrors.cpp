/*
 * Checks that FileErrorNumber maps file failures to the program's numeric error codes from three
 * sources: a raw errno, a std::error_code in the generic category, and a QFileDevice::FileError
 * paired with errno. When a path is supplied, ENOENT is split by whether the parent folder exists.
 */
#include "core/FileErrors.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

class TestFileErrors : public QObject {
    Q_OBJECT
private slots:
    void fromErrno_data();
    void fromErrno();
    void missingFolderIsMissingPath();
    void fromQtError_data();
    void fromQtError();
    void fromErrorCode();
};

void TestFileErrors::fromErrno_data() {
    QTest::addColumn<int>("err");
    QTest::addColumn<int>("number");
    // Several errno values share a number: EACCES and EROFS both give 70, and EMFILE and ENFILE
    // both give 67. Unlisted values such as EISDIR and EBUSY fall back to 75.
    QTest::newRow("ENOENT") << ENOENT << 53;
    QTest::newRow("ENOTDIR") << ENOTDIR << 76;
    QTest::newRow("EACCES") << EACCES << 70;
    QTest::newRow("EROFS") << EROFS << 70;
    QTest::newRow("ENOSPC") << ENOSPC << 61;
    QTest::newRow("EIO") << EIO << 57;
    QTest::newRow("EEXIST") << EEXIST << 58;
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << 64;
    QTest::newRow("EMFILE") << EMFILE << 67;
    QTest::newRow("ENFILE") << ENFILE << 67;
    QTest::newRow("EISDIR other") << EISDIR << 75;
    QTest::newRow("EBUSY other") << EBUSY << 75;
}

void TestFileErrors::fromErrno() {
    QFETCH(int, err);
    QFETCH(int, number);
    QCOMPARE(FileErrorNumber(err), number);
    QCOMPARE(FileErrorNumber(std::error_code(err, std::generic_category())), number);
    // errno decides over Qt's coarser classification.
    QCOMPARE(FileErrorNumber(QFileDevice::OpenError, err), number);
}

void TestFileErrors::missingFolderIsMissingPath() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // With a path, ENOENT gives 53 when the folder exists and 76 when the folder itself is
    // missing.
    QCOMPARE(FileErrorNumber(ENOENT, dir.filePath("absent.ini")), 53);
    QCOMPARE(FileErrorNumber(ENOENT, dir.filePath("no-folder/absent.ini")), 76);

    // What a real failed open gives.
    QFile file(dir.filePath("no-folder/absent.ini"));
    // errno is cleared so that the value read afterwards comes from this failed open.
    errno = 0;
    QVERIFY(!file.open(QIODevice::ReadOnly));
    QCOMPARE(FileErrorNumber(errno, file.fileName()), 76);
}

void TestFileErrors::fromQtError_data() {
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("number");
    // With errno 0, the Qt error alone decides: NoError gives 0, and open or rename errors give
    // the fallback 75.
    QTest::newRow("none") << int(QFileDevice::NoError) << 0;
    QTest::newRow("permissions") << int(QFileDevice::PermissionsError) << 70;
    QTest::newRow("resource") << int(QFileDevice::ResourceError) << 61;
    QTest::newRow("read") << int(QFileDevice::ReadError) << 57;
    QTest::newRow("write") << int(QFileDevice::WriteError) << 57;
    QTest::newRow("open") << int(QFileDevice::OpenError) << 75;
    QTest::newRow("rename") << int(QFileDevice::RenameError) << 75;
}

void TestFileErrors::fromQtError() {
    QFETCH(int, error);
    QFETCH(int, number);
    QCOMPARE(FileErrorNumber(QFileDevice::FileError(error), 0), number);
}

void TestFileErrors::fromErrorCode() {
    // A default error_code gives 0. A code outside the generic category, such as io_errc::stream,
    // gives 75.
    QCOMPARE(FileErrorNumber(std::error_code()), 0);
    QCOMPARE(FileErrorNumber(std::make_error_code(std::errc::no_space_on_device)), 61);
    QCOMPARE(FileErrorNumber(std::make_error_code(std::io_errc::stream)), 75);
}

VUZ_TEST_GUILESS_MAIN(TestFileErrors)
#include "tst_FileErrors.moc"
