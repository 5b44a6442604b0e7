#pragma once

// The test classes of one folder and label share one program (tests/CMakeLists.txt); each
// class still runs in a process of its own, named on the command line:
//
//     tests_ui_unit tst_about [QTest options]
//
// A test file ends with the registration that stands where QTEST_MAIN would:
//
//     VUZ_TEST_MAIN(TstAbout)          // as QTEST_MAIN: the application its libraries call for
//     VUZ_TEST_GUILESS_MAIN(TstAbout)  // as QTEST_GUILESS_MAIN: a QCoreApplication
//     VUZ_TEST_APPLESS_MAIN(TstAbout)  // as QTEST_APPLESS_MAIN: no application object
//
// The name a class is run by is its file's name without the extension (tst_about).

#include <QtTest>

#if defined(QT_WIDGETS_LIB)
#include <QApplication>
#define VUZ_TEST_APPLICATION QApplication
#elif defined(QT_GUI_LIB)
#include <QGuiApplication>
#define VUZ_TEST_APPLICATION QGuiApplication
#else
#define VUZ_TEST_APPLICATION QCoreApplication
#endif

namespace VuzTest {
using RunFunction = int (*)(int argc, char** argv);

// Enters a test class into the program's list under its file's name; the program's main()
// runs the one asked for.
struct Registration {
    Registration(const char* sourceFile, RunFunction run);
};
} // namespace VuzTest

// The application is made as QTEST_MAIN makes it, so a class sees the same application type,
// attributes and source path as it would as a program of its own.
#define VUZ_TEST_APP_SETUP(Application)                                                            \
    Application app(argc, argv);                                                                   \
    app.setAttribute(Qt::AA_Use96Dpi, true);

#define VUZ_TEST_REGISTER(TestObject, ...)                                                         \
    namespace {                                                                                    \
    int vuzRunTestClass(int argc, char** argv) {                                                   \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }                                                                                              \
    const VuzTest::Registration vuzTestClassRegistration(__FILE__, vuzRunTestClass);               \
    }

#define VUZ_TEST_MAIN(TestObject)                                                                  \
    VUZ_TEST_REGISTER(TestObject, VUZ_TEST_APP_SETUP(VUZ_TEST_APPLICATION))
#define VUZ_TEST_GUILESS_MAIN(TestObject)                                                          \
    VUZ_TEST_REGISTER(TestObject, VUZ_TEST_APP_SETUP(QCoreApplication))
#define VUZ_TEST_APPLESS_MAIN(TestObject) VUZ_TEST_REGISTER(TestObject)
